// The reference for the idle CPU figures: a bare Win32 program that makes, ten times a second,
// the window-system calls of one capture tick while a chat tab is active — it reads the
// foreground window (class, 36 bytes of title, client area), greys the Close item of its own
// system menu, shows and raises its own window, moves a child window of its own into place
// (where the chat would be) and sets its own width and height. No tabs, no controls, nothing else.
#include <windows.h>

namespace {

constexpr int kChatWidth = 600, kChatHeight = 500;  // the captured chat's size
constexpr int kExtraWidth = 10, kExtraHeight = 155;   // what the main window adds around it
HWND g_main, g_chat;

// One tick, call for call.
void Tick() {
  HWND h = GetForegroundWindow();
  if (!IsWindow(h)) return;
  char cls[37] = "", title[37] = "";
  GetClassNameA(h, cls, 36);
  GetWindowTextA(h, title, 36);
  RECT client;
  GetClientRect(h, &client);

  EnableMenuItem(GetSystemMenu(g_main, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  ShowWindow(g_main, IsIconic(g_main) ? SW_RESTORE : SW_SHOW);
  SetWindowPos(g_main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RECT outer;
  GetWindowRect(g_chat, &outer);
  MoveWindow(g_chat, 0, 0, outer.right - outer.left, outer.bottom - outer.top, TRUE);
  RECT r;
  GetWindowRect(g_main, &r);
  SetWindowPos(g_main, nullptr, 0, 0, kChatWidth + kExtraWidth, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(g_main, &r);
  SetWindowPos(g_main, nullptr, 0, 0, r.right - r.left, kChatHeight + kExtraHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      Tick();
      return 0;
    case WM_DESTROY:
      if (window == g_main) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA c = {};
  c.lpfnWndProc = Proc;
  c.hInstance = instance;
  c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  c.lpszClassName = "BarePoller";
  if (!RegisterClassA(&c)) return 1;
  g_main = CreateWindowExA(0, c.lpszClassName, "bare poller", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                           CW_USEDEFAULT, 625, 425, nullptr, nullptr, instance, nullptr);
  if (!g_main) return 1;
  g_chat = CreateWindowExA(0, c.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, kChatWidth,
                           kChatHeight, g_main, nullptr, instance, nullptr);
  ShowWindow(g_main, show);
  UpdateWindow(g_main);
  SetTimer(g_main, 1, 100, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
