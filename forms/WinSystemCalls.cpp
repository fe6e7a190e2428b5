#include "forms/WinSystemCalls.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/dmMain.h"
#include "forms/ScreenPlace.h"
#include "ui/win32/SystemError.h"

namespace winapi {

namespace {

HWND W(Handle h) { return reinterpret_cast<HWND>(h); }
Handle H(const void* p) { return reinterpret_cast<Handle>(p); }

// The record is passed to the shell as NOTIFYICONDATAA in its first layout.
static_assert(sizeof(TrayIconData) == NOTIFYICONDATAA_V1_SIZE, "first NOTIFYICONDATAA layout");
static_assert(offsetof(TrayIconData, hWnd) == offsetof(NOTIFYICONDATAA, hWnd), "layout");
static_assert(offsetof(TrayIconData, uID) == offsetof(NOTIFYICONDATAA, uID), "layout");
static_assert(offsetof(TrayIconData, uFlags) == offsetof(NOTIFYICONDATAA, uFlags), "layout");
static_assert(offsetof(TrayIconData, uCallbackMessage) == offsetof(NOTIFYICONDATAA, uCallbackMessage), "layout");
static_assert(offsetof(TrayIconData, hIcon) == offsetof(NOTIFYICONDATAA, hIcon), "layout");
static_assert(offsetof(TrayIconData, szTip) == offsetof(NOTIFYICONDATAA, szTip), "layout");

constexpr UINT kAnswerProbeMs = 50;

ui::Rect FromRECT(const RECT& r) { return ui::Rect{r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoA(monitor, &info)) {
    auto* monitors = reinterpret_cast<std::vector<MonitorArea>*>(list);
    MonitorArea area{FromRECT(info.rcMonitor), FromRECT(info.rcWork)};
    // The primary monitor first: workspace coordinates and ties go by it.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
      monitors->insert(monitors->begin(), area);
    else
      monitors->push_back(area);
  }
  return TRUE;
}

std::vector<MonitorArea> Monitors() {
  std::vector<MonitorArea> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

// Where `window`, a child somewhere inside the top-level window `main`, stands on the screen when
// `main` is at its restored place. False when that cannot be read.
bool PlaceInRestoredMain(HWND window, HWND main, const std::vector<MonitorArea>& monitors, ui::Rect* place) {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(main, &wp)) return false;
  // Children keep their places in the client area while the window is an icon.
  RECT inClient = {};
  ::GetWindowRect(window, &inClient);
  ::MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&inClient), 2);
  const LONG style = ::GetWindowLongA(main, GWL_STYLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
  const LONG exStyle = ::GetWindowLongA(main, GWL_EXSTYLE);
  RECT frame = {0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(style), ::GetMenu(main) != nullptr, static_cast<DWORD>(exStyle));
  const ui::Point inset{-frame.left, -frame.top};
  // A tool window's placement is in screen coordinates, every other one's in workspace ones.
  const std::vector<MonitorArea> none;
  *place = PlaceInRestoredWindow(FromRECT(inClient), FromRECT(wp.rcNormalPosition), inset,
                                 (exStyle & WS_EX_TOOLWINDOW) ? none : monitors);
  return true;
}

}  // namespace

Handle WinSystemCalls::GetForegroundWindow() { return H(::GetForegroundWindow()); }
bool WinSystemCalls::IsWindow(Handle window) { return ::IsWindow(W(window)) != FALSE; }
int WinSystemCalls::GetClassNameA(Handle window, char* buffer, int maxCount) {
  return ::GetClassNameA(W(window), buffer, maxCount);
}
int WinSystemCalls::GetWindowTextA(Handle window, char* buffer, int maxCount) {
  return ::GetWindowTextA(W(window), buffer, maxCount);
}

bool WinSystemCalls::GetClientRect(Handle window, ui::Rect* rect) {
  RECT r{};
  BOOL ok = ::GetClientRect(W(window), &r);
  *rect = ui::Rect{r.left, r.top, r.right, r.bottom};
  return ok != FALSE;
}

bool WinSystemCalls::GetWindowRect(Handle window, ui::Rect* rect) {
  RECT r{};
  BOOL ok = ::GetWindowRect(W(window), &r);
  *rect = ui::Rect{r.left, r.top, r.right, r.bottom};
  return ok != FALSE;
}

Handle WinSystemCalls::GetAncestorParent(Handle window) { return H(::GetAncestor(W(window), GA_PARENT)); }
Handle WinSystemCalls::SetParent(Handle child, Handle newParent) { return H(::SetParent(W(child), W(newParent))); }

void WinSystemCalls::MoveWindowAsync(Handle window, int x, int y, int width, int height) {
  ::SetWindowPos(W(window), nullptr, x, y, width, height, SWP_ASYNCWINDOWPOS | SWP_NOZORDER | SWP_NOACTIVATE);
}

Handle WinSystemCalls::GetSystemMenu(Handle window, bool revert) {
  return H(::GetSystemMenu(W(window), revert ? TRUE : FALSE));
}

int WinSystemCalls::EnableMenuItem(Handle menu, unsigned item, unsigned flags) {
  return ::EnableMenuItem(reinterpret_cast<HMENU>(menu), item, flags);
}

void WinSystemCalls::PostCloseCommand(Handle window) { ::PostMessageA(W(window), WM_SYSCOMMAND, SC_CLOSE, 0); }

bool WinSystemCalls::ReleaseToDesktop(Handle window) {
  HWND h = W(window);
  RECT r{};
  ::GetWindowRect(h, &r);  // screen coordinates, where the user sees it now
  ui::Rect place = FromRECT(r);
  const std::vector<MonitorArea> monitors = Monitors();
  // While our window is minimised its pages stand far off the screen: the chat goes where its
  // page is when the window is restored.
  HWND main = ::GetAncestor(h, GA_ROOT);
  if (main && main != h && ::IsIconic(main)) PlaceInRestoredMain(h, main, monitors, &place);
  place = PlaceOnScreen(place, monitors);
  // Taken out hidden and shown again without being activated: a window that becomes top-level
  // while visible is shown and activated by the move, and the activation waits on the window that
  // has it, which may be a chat whose messenger does not answer. A window its messenger has hidden
  // stays hidden.
  const bool shown = (::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown) ::ShowWindow(h, SW_HIDE);
  if (!::SetParent(h, nullptr)) {
    if (shown) ::ShowWindowAsync(h, SW_SHOWNA);
    return false;
  }
  // Its own thread places it: a top-level window of another thread is ours to move only without
  // waiting on it.
  ::SetWindowPos(h, HWND_TOP, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS | (shown ? SWP_SHOWWINDOW : 0));
  return true;
}

bool WinSystemCalls::GetCursorPos(ui::Point* point) {
  POINT p{};
  BOOL ok = ::GetCursorPos(&p);
  if (ok) *point = ui::Point{p.x, p.y};
  return ok != FALSE;
}

bool WinSystemCalls::SetForegroundWindow(Handle window) { return ::SetForegroundWindow(W(window)) != FALSE; }

int WinSystemCalls::MessageBoxA(Handle owner, const std::string& text, const std::string& caption, int flags) {
  return ::MessageBoxA(W(owner), text.c_str(), caption.c_str(), static_cast<UINT>(flags));
}

unsigned WinSystemCalls::RegisterWindowMessageA(const std::string& name) {
  return ::RegisterWindowMessageA(name.c_str());
}

bool WinSystemCalls::Shell_NotifyIconA(unsigned message, const TrayIconData& data) {
  NOTIFYICONDATAA nid;
  std::memset(&nid, 0, sizeof nid);
  std::memcpy(&nid, &data, sizeof data);
  return ::Shell_NotifyIconA(message, &nid) != FALSE;
}

void WinSystemCalls::ShellExecuteA(Handle owner, const std::string& operation, const std::string& file, int show) {
  ::ShellExecuteA(W(owner), operation.c_str(), file.c_str(), nullptr, nullptr, show);
}

std::string WinSystemCalls::GetModuleFileNameA() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string WinSystemCalls::GetFileVersionString(const std::string& path) { return ::GetFileVersionString(path); }

std::u16string WinSystemCalls::AnsiToUtf16(const std::string& text) {
  if (text.empty()) return std::u16string();
  int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(&out[0]), n);
  return out;
}

std::string WinSystemCalls::SysErrorMessage(long code) { return ui::win32::SystemErrorText(code); }

long WinSystemCalls::RegCreateKeyExA(Handle root, const std::string& subKey, unsigned access, Handle* key) {
  HKEY k = nullptr;
  LONG r = ::RegCreateKeyExA(reinterpret_cast<HKEY>(root), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             access, nullptr, &k, nullptr);
  *key = r == ERROR_SUCCESS ? H(k) : 0;
  return r;
}

long WinSystemCalls::RegSetValueExA(Handle key, const std::string& valueName, unsigned type, const std::string& data) {
  return ::RegSetValueExA(reinterpret_cast<HKEY>(key), valueName.c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
}

long WinSystemCalls::RegCloseKey(Handle key) { return ::RegCloseKey(reinterpret_cast<HKEY>(key)); }

bool WinSystemCalls::IsIconic(Handle window) { return ::IsIconic(W(window)) != FALSE; }

bool WinSystemCalls::ShowWindowAsync(Handle window, int command) {
  return ::ShowWindowAsync(W(window), command) != FALSE;
}

bool WinSystemCalls::Answers(Handle window) {
  HWND h = W(window);
  // IsHungAppWindow knows a thread that has not looked at its queue for about five seconds; in
  // the first seconds of a hang only the bounded probe tells.
  if (!::IsWindow(h) || ::IsHungAppWindow(h)) return false;
  DWORD_PTR result = 0;
  // SMTO_BLOCK: no message another thread sends us (a tray click, the end of the session) is
  // handled in the middle of a tick; a messenger sending to us just then counts as not
  // answering, and a later tick asks again.
  return ::SendMessageTimeoutA(h, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, kAnswerProbeMs, &result) != 0;
}

namespace {
DWORD OtherThreadOf(HWND window) {
  const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  return thread != 0 && thread != ::GetCurrentThreadId() ? thread : 0;
}
}  // namespace

bool WinSystemCalls::HoldsInput(Handle window) {
  HWND w = W(window);
  for (HWND holder : {::GetForegroundWindow(), ::GetActiveWindow(), ::GetFocus()})
    if (holder && (holder == w || ::IsChild(w, holder))) return true;
  return false;
}

std::vector<std::uint32_t> WinSystemCalls::InputThreads() {
  std::vector<std::uint32_t> threads;
  for (HWND holder : {::GetForegroundWindow(), ::GetActiveWindow(), ::GetFocus()}) {
    const DWORD thread = holder ? OtherThreadOf(holder) : 0;
    if (thread != 0 && std::find(threads.begin(), threads.end(), thread) == threads.end()) threads.push_back(thread);
  }
  return threads;
}

std::uint32_t WinSystemCalls::ThreadOf(Handle window) { return ::GetWindowThreadProcessId(W(window), nullptr); }

// The window's thread is the one taken out: it gets input of its own, and ours stays shared with
// the threads of the other chats (under Wine, taking ours out instead left the other messengers
// joined to the hung one, and giving their chats back then waited on it).
bool WinSystemCalls::SeparateInput(Handle window) {
  const DWORD thread = OtherThreadOf(W(window));
  return thread != 0 && ::AttachThreadInput(thread, ::GetCurrentThreadId(), FALSE) != FALSE;
}

void WinSystemCalls::JoinInput(Handle window) {
  if (const DWORD thread = OtherThreadOf(W(window))) ::AttachThreadInput(thread, ::GetCurrentThreadId(), TRUE);
}

std::uint64_t WinSystemCalls::TickCount() { return ::GetTickCount64(); }

void WinSystemCalls::EndProcess(unsigned exitCode) { ::TerminateProcess(::GetCurrentProcess(), exitCode); }

void WinSystemCalls::Wait(unsigned ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) return;
    // Sent messages are handled inside PeekMessage; posted ones stay in the queue.
    if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_SENDMESSAGE) ==
        WAIT_OBJECT_0) {
      MSG msg;
      ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  }
}

}  // namespace winapi
