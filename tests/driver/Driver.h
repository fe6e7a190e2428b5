// The toolkit of the tests that run under Wine: start and end processes, find and inspect the
// windows of any process, wait for conditions, drive message boxes, read the icons in the
// notification area of Wine's desktop, and take screenshots.
//
// Texts are code page 936 (GBK) bytes, as the program under test sees them.
//
// What Wine 8 does and this file works around (measured in the test prefix):
//  - GetSystemMenu() returns NULL for a window of another process, and GetTitleBarInfo() reports
//    the close button as 0 even when the Close item is greyed. CloseItemState() therefore asks the
//    window's own thread: a WH_GETMESSAGE hook from vimra_window_probe.dll runs GetMenuState()
//    there and leaves the answer in a window property. Menus are kept per process as well
//    (GetMenuStringA on another process's menu fails with ERROR_INVALID_MENU_HANDLE), so
//    OpenMenuTexts() asks the same hook.
//  - The notification area is part of explorer's taskbar (class Shell_TrayWnd, at the bottom of
//    the desktop). Icons are painted into it; there is no window per icon. For each icon explorer
//    makes one tooltips_class32 window holding one tool: its rectangle is the icon's place in
//    the taskbar and its text the icon's tip. When the icon is deleted the tooltip window stays,
//    with an empty rectangle. TrayIcons() reads these tools.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace driver {

// ---------------------------------------------------------------------------------------------
// Paths. The build folder is the one the test was built in (VIMRA_BINARY_DIR).

// "/tmp/b/x.exe" -> "Z:\tmp\b\x.exe" (Wine maps Z: to the root); other paths unchanged.
std::string WindowsPath(const std::string& path);
// A file of the build folder, e.g. BuildPath("app/Vimra.exe"), as a Windows path.
std::string BuildPath(const std::string& relative);
// <build>\screenshots, created when missing.
std::string ScreenshotDir();

// ---------------------------------------------------------------------------------------------
// Processes.

// A started process; it is ended (TerminateProcess) when the object goes while it still runs.
class Process {
 public:
  Process() = default;
  // Starts `exe` (a Windows or Unix path) with the command-line arguments `args`; `workDir`
  // empty = the folder of the executable. Throws std::runtime_error when it cannot start.
  explicit Process(const std::string& exe, const std::string& args = "",
                   const std::string& workDir = "");
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD Id() const { return id_; }
  HANDLE Handle() const { return handle_; }
  bool Running() const;
  bool Wait(int timeoutMs);  // true once the process has ended
  DWORD ExitCode() const;    // STILL_ACTIVE while it runs
  void Kill(UINT exitCode = 1);

 private:
  HANDLE handle_ = nullptr;
  DWORD id_ = 0;
};

// Runs a console program to its end and returns what it wrote to standard output; its exit
// code goes to *exitCode (STILL_ACTIVE if it had to be ended after timeoutMs).
std::string RunAndCapture(const std::string& exe, const std::string& args, int timeoutMs,
                          DWORD* exitCode = nullptr);

// ---------------------------------------------------------------------------------------------
// Waiting. Polls every 20 ms until `condition` holds or timeoutMs has passed; meanwhile the
// messages of the calling thread are dispatched (a window of this thread, such as the owner of a
// message box shown by another thread, keeps answering). Returns the last value of `condition`.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs);
// Dispatches this thread's messages for `ms` milliseconds.
void Pump(int ms);

// ---------------------------------------------------------------------------------------------
// Windows.

// Top-level windows (visible or not) in z-order. className/title nullptr = any; title compares
// the exact bytes; processId 0 = any process.
std::vector<HWND> TopWindows(const char* className, const char* title = nullptr,
                             DWORD processId = 0);
HWND TopWindow(const char* className, const char* title = nullptr, DWORD processId = 0);
HWND WaitForTopWindow(const char* className, const char* title, DWORD processId, int timeoutMs);

// What a test asks about a window, read at one moment.
struct WindowInfo {
  bool exists = false;
  std::string className;
  std::string title;
  DWORD processId = 0;
  HWND parent = nullptr;  // GetAncestor(GA_PARENT): the desktop window for a top-level window
  HWND root = nullptr;    // GetAncestor(GA_ROOT)
  HWND getParent = nullptr;  // GetParent(): the owner of a WS_POPUP window, else the parent
  RECT rect = {};            // outer rectangle, screen coordinates
  SIZE outer = {};           // outer size
  SIZE client = {};          // client size
  bool visible = false;      // IsWindowVisible
  LONG style = 0;
  LONG exStyle = 0;
};
WindowInfo Inspect(HWND window);

// The Close item of a window's system menu.
enum class CloseItem { Enabled, Greyed, NoMenu, NoAnswer };
// Asks the window's own thread (see above); NoAnswer when it does not answer within timeoutMs
// (hung) or the window is gone.
CloseItem CloseItemState(HWND window, int timeoutMs = 3000);
const char* ToString(CloseItem state);

// The texts (GetMenuString) of the entries of the popup menu that the thread of another
// process's window has open, read on that thread as CloseItemState reads (Wine keeps menus per
// process). Empty when no menu is open or no answer came.
std::vector<std::string> OpenMenuTexts(HWND window, int timeoutMs = 3000);

// ---------------------------------------------------------------------------------------------
// Messages.

bool Post(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// SendMessageTimeout: false when the window did not answer within timeoutMs (hung or gone).
bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr,
          int timeoutMs = 5000);

// ---------------------------------------------------------------------------------------------
// The user's input.

// A real left click at a screen point, as the user's mouse gives it: the pointer moves there, then
// the button goes down and up (SendInput, absolute coordinates on the virtual desktop). The system
// handles it as the user's: the window under the point gets it, comes to the front and may take
// the focus. False when the input was not taken.
bool RealClick(POINT screen);
// The middle of a window, in screen coordinates.
POINT MiddleOf(HWND window);
// The window that the keyboard's input goes to now, of whichever process: the focus of the
// thread in front (GetGUIThreadInfo); null when there is none.
HWND KeyboardFocus();

// ---------------------------------------------------------------------------------------------
// Message boxes (dialogs of class "#32770").

// A visible top-level message box of a process with exactly this caption (nullptr: any caption).
// Returns nullptr when there is none.
HWND FindMessageBox(DWORD processId, const char* caption = nullptr);
HWND WaitForMessageBox(DWORD processId, const char* caption, int timeoutMs);
std::string MessageBoxText(HWND box);          // the text (static control 0xFFFF)
std::vector<int> MessageBoxButtons(HWND box);  // ids of its visible buttons (IDOK, IDYES...)
bool MessageBoxHasIcon(HWND box);              // shows an icon (a static control with SS_ICON)
// Presses button `id` of the dialog as a click does (BM_CLICK, posted). False when the dialog
// has no such button.
bool PressButton(HWND dialog, int id);

// ---------------------------------------------------------------------------------------------
// Notification area of Wine's desktop.

struct TrayIcon {
  std::string tip;  // the icon's tip, GBK
  RECT rect = {};   // where it shows, screen coordinates
};
// The icons shown now, right to left as explorer places them.
std::vector<TrayIcon> TrayIcons();

// ---------------------------------------------------------------------------------------------
// Screenshots.

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// The pixels of a screen rectangle (the whole desktop when `area` is empty).
Image CaptureScreen(RECT area = {});
// Saves the whole desktop (window == nullptr) or the screen area of `window` as
// <ScreenshotDir>\<name>.png. Returns the file's Windows path, "" when it could not be written.
std::string Screenshot(const std::string& name, HWND window = nullptr);

}  // namespace driver
