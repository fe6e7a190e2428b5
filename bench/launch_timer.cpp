// Start-up timer: starts a program, polls every 10 ms for a visible top-level window of its
// process and prints the milliseconds from CreateProcess to that window, with the window's
// class. Then ends the program:
//   launch_timer.exe PROGRAM          WM_CLOSE to the window found
//   launch_timer.exe PROGRAM tray     Vimra's way out: its tray menu (the message a right click
//                                     on the icon sends), then the menu's key E (Exit)
// Either way the program is terminated if it is still running 15 s later (noted on stderr).
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct Search {
  DWORD processId;
  const char* className;  // nullptr: any visible window with an area
  HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != s->processId) return TRUE;
  if (s->className) {
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    if (std::strcmp(cls, s->className) != 0) return TRUE;
  } else {
    RECT r;
    if (!IsWindowVisible(window) || !GetWindowRect(window, &r) || r.right <= r.left ||
        r.bottom <= r.top)
      return TRUE;
  }
  s->found = window;
  return FALSE;
}

HWND Find(DWORD processId, const char* className) {
  Search s = {processId, className, nullptr};
  EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

void Key(BYTE vk) {
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

// Exit through the tray menu, as a user does; true once the process has ended.
bool ExitThroughTray(const PROCESS_INFORMATION& pi) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    HWND main = Find(pi.dwProcessId, "VimraForm");
    if (!main) return false;
    PostMessageA(main, WM_USER + 100, 100, WM_RBUTTONUP);
    for (int i = 0; i < 250 && !Find(pi.dwProcessId, "#32768"); ++i) Sleep(20);
    Sleep(200);
    Key('E');
    if (WaitForSingleObject(pi.hProcess, 5000) == WAIT_OBJECT_0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: launch_timer PROGRAM [tray]\n");
    return 2;
  }
  const bool tray = argc > 2 && std::strcmp(argv[2], "tray") == 0;
  char commandLine[MAX_PATH + 3];
  std::snprintf(commandLine, sizeof commandLine, "\"%s\"", argv[1]);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(argv[1], commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &pi)) {
    std::fprintf(stderr, "launch_timer: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  HWND window = nullptr;
  for (;;) {
    window = Find(pi.dwProcessId, nullptr);
    QueryPerformanceCounter(&now);
    if (window || now.QuadPart - start.QuadPart > 30 * frequency.QuadPart) break;
    if (WaitForSingleObject(pi.hProcess, 10) == WAIT_OBJECT_0) break;
  }
  const double ms = 1000.0 * (now.QuadPart - start.QuadPart) / frequency.QuadPart;
  char cls[64] = "-";
  if (window) GetClassNameA(window, cls, sizeof cls);
  std::printf("%.1f %s\n", window ? ms : -1.0, cls);
  std::fflush(stdout);

  bool ended = tray ? ExitThroughTray(pi)
                    : window && PostMessageA(window, WM_CLOSE, 0, 0) &&
                          WaitForSingleObject(pi.hProcess, 15000) == WAIT_OBJECT_0;
  if (!ended) {
    std::fprintf(stderr, "launch_timer: %s did not end by itself: terminated\n", argv[1]);
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return window ? 0 : 1;
}
