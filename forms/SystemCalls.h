// The Windows calls the main form makes (user32, shell32, advapi32, kernel32, version), behind
// one small interface so that the form's code runs natively against a fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Components.h"

namespace winapi {

using ui::Handle;

constexpr unsigned kWM_USER = 0x0400;
constexpr unsigned kWM_QUERYENDSESSION = 0x0011;
constexpr unsigned kWM_ENDSESSION = 0x0016;
constexpr unsigned kWM_LBUTTONDOWN = 0x0201;
constexpr unsigned kWM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned kWM_RBUTTONUP = 0x0205;
constexpr unsigned kWM_SYSCOMMAND = 0x0112;
constexpr unsigned kWM_MOUSEACTIVATE = 0x0021;
constexpr int kMA_NOACTIVATE = 3;
constexpr unsigned kSC_CLOSE = 0xF060;
constexpr unsigned kSC_MINIMIZE = 0xF020;
constexpr unsigned kSC_RESTORE = 0xF120;
constexpr unsigned kMF_BYCOMMAND = 0x0000;
constexpr unsigned kMF_GRAYED = 0x0001;
constexpr unsigned kNIM_ADD = 0;
constexpr unsigned kNIM_MODIFY = 1;
constexpr unsigned kNIM_DELETE = 2;
constexpr unsigned kNIF_MESSAGE = 1;
constexpr unsigned kNIF_ICON = 2;
constexpr unsigned kNIF_TIP = 4;
constexpr int kMB_OK = 0x00;
constexpr int kMB_ICONINFORMATION = 0x40;
constexpr int kSW_SHOWMAXIMIZED = 3;
constexpr int kSW_SHOW = 5;
constexpr Handle kHKEY_LOCAL_MACHINE = 0x80000002u;
constexpr unsigned kKEY_ALL_ACCESS = 0xF003F;
constexpr unsigned kREG_SZ = 1;
constexpr int kSW_RESTORE = 9;

// The notification-area icon record in its first layout with 8-bit characters (64-byte tip).
// Field for field the layout of NOTIFYICONDATAA up to its first tip, as the target lays it out.
struct TrayIconData {
  std::uint32_t cbSize = 0;
  Handle hWnd = 0;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  Handle hIcon = 0;
  char szTip[64] = {};
};

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // user32
  virtual Handle GetForegroundWindow() = 0;
  virtual bool IsWindow(Handle window) = 0;
  virtual int GetClassNameA(Handle window, char* buffer, int maxCount) = 0;
  virtual int GetWindowTextA(Handle window, char* buffer, int maxCount) = 0;
  virtual bool GetClientRect(Handle window, ui::Rect* rect) = 0;
  virtual bool GetWindowRect(Handle window, ui::Rect* rect) = 0;  // outer rectangle, screen
  virtual Handle GetAncestorParent(Handle window) = 0;              // GetAncestor(GA_PARENT)
  virtual Handle SetParent(Handle child, Handle newParent) = 0;
  // Moves and sizes a window of another thread (SWP_ASYNCWINDOWPOS); the Z order stays and nothing
  // is activated. The request is queued to that thread only while the two threads have input
  // queues of their own; a chat inside our page shares ours, and then the call waits for its
  // thread like any move: ask Answers first.
  virtual void MoveWindowAsync(Handle window, int x, int y, int width, int height) = 0;
  virtual Handle GetSystemMenu(Handle window, bool revert) = 0;
  virtual int EnableMenuItem(Handle menu, unsigned item, unsigned flags) = 0;
  // Posts WM_SYSCOMMAND with SC_CLOSE to another process's window: the caller never waits on it.
  virtual void PostCloseCommand(Handle window) = 0;
  // Makes a window that belongs to another process a top-level window again: no parent, shown or
  // hidden as it was, its size kept, where the user can see it: where it is now on the screen, or
  // where our main window's restored place puts it while that window is minimised, and moved
  // inside the work area of the nearest monitor when that place is not wholly on the screens.
  // False when the system refused to take it out of our page.
  virtual bool ReleaseToDesktop(Handle window) = 0;
  virtual bool GetCursorPos(ui::Point* point) = 0;
  virtual bool SetForegroundWindow(Handle window) = 0;
  virtual int MessageBoxA(Handle owner, const std::string& text, const std::string& caption, int flags) = 0;
  virtual unsigned RegisterWindowMessageA(const std::string& name) = 0;

  // shell32
  virtual bool Shell_NotifyIconA(unsigned message, const TrayIconData& data) = 0;
  virtual void ShellExecuteA(Handle owner, const std::string& operation, const std::string& file, int show) = 0;

  // kernel32, version
  virtual std::string GetModuleFileNameA() = 0;  // of the program's own module
  virtual std::string GetFileVersionString(const std::string& path) = 0;
  virtual std::u16string AnsiToUtf16(const std::string& text) = 0;
  virtual std::string SysErrorMessage(long code) = 0;

  // advapi32
  virtual long RegCreateKeyExA(Handle root, const std::string& subKey, unsigned access, Handle* key) = 0;
  virtual long RegSetValueExA(Handle key, const std::string& valueName, unsigned type, const std::string& data) = 0;
  virtual long RegCloseKey(Handle key) = 0;

  // user32: show state of another process's window, without waiting on its thread.
  virtual bool IsIconic(Handle window) = 0;
  virtual bool ShowWindowAsync(Handle window, int command) = 0;
  // Whether the thread of another process's window answers now: not hung in the system's eyes,
  // and answering a WM_NULL within a short bound (50 ms). False for a window that is gone.
  virtual bool Answers(Handle window) = 0;
  // Whether the foreground window, or the active window or the keyboard focus of our GUI thread's
  // input, is the window or inside it: hiding it moves the focus. Asks nothing of its thread.
  virtual bool HoldsInput(Handle window) = 0;
  // The threads, other than ours, of the foreground window and of our GUI thread's active and
  // focus windows: a change of the activation reaches them. Asks nothing of them.
  virtual std::vector<std::uint32_t> InputThreads() = 0;
  // The thread that owns a window (0 when it is gone).
  virtual std::uint32_t ThreadOf(Handle window) = 0;
  // The system joins the input of a thread that owns a window inside ours with our GUI thread's:
  // while that thread does not read its input, input to our windows waits behind it.
  // SeparateInput takes the window's thread out of that join (false when it was not joined or
  // could not be taken out); JoinInput joins it again.
  virtual bool SeparateInput(Handle window) = 0;
  virtual void JoinInput(Handle window) = 0;
  // Milliseconds from a fixed moment, steadily rising.
  virtual std::uint64_t TickCount() = 0;
  // Waits `ms` milliseconds; messages that other threads send to this thread are handled
  // meanwhile, posted ones wait.
  virtual void Wait(unsigned ms) = 0;
  // Ends the process at once with this exit code; the system takes its windows down.
  virtual void EndProcess(unsigned exitCode) = 0;
};

}  // namespace winapi
