#include "Driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "WindowProbe.h"
#include "resources/Png.h"

namespace driver {

// ---------------------------------------------------------------------------------------------
std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

std::string BuildPath(const std::string& relative) {
  return WindowsPath(std::string(VIMRA_BINARY_DIR) + "/" + relative);
}

std::string ScreenshotDir() {
  const std::string dir = BuildPath("screenshots");
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

// ---------------------------------------------------------------------------------------------
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

PROCESS_INFORMATION Start(const std::string& exe, const std::string& args,
                          const std::string& workDir, STARTUPINFOA& startup, bool inherit) {
  const std::string path = WindowsPath(exe);
  std::string commandLine = "\"" + path + "\"";
  if (!args.empty()) commandLine += " " + args;
  std::string dir = workDir.empty() ? FolderOf(path) : WindowsPath(workDir);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, inherit, 0, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &startup, &info))
    throw std::runtime_error("cannot start " + path + " (error " +
                             std::to_string(GetLastError()) + ")");
  CloseHandle(info.hThread);
  return info;
}

}  // namespace

Process::Process(const std::string& exe, const std::string& args, const std::string& workDir) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  const PROCESS_INFORMATION info = Start(exe, args, workDir, startup, FALSE);
  handle_ = info.hProcess;
  id_ = info.dwProcessId;
}

Process::~Process() {
  if (!handle_) return;
  if (Running()) Kill();
  CloseHandle(handle_);
}

Process::Process(Process&& other) noexcept : handle_(other.handle_), id_(other.id_) {
  other.handle_ = nullptr;
  other.id_ = 0;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Process gone(std::move(*this));
    handle_ = other.handle_;
    id_ = other.id_;
    other.handle_ = nullptr;
    other.id_ = 0;
  }
  return *this;
}

bool Process::Running() const {
  return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT;
}

bool Process::Wait(int timeoutMs) {
  return !handle_ || WaitForSingleObject(handle_, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (handle_) GetExitCodeProcess(handle_, &code);
  return code;
}

void Process::Kill(UINT exitCode) {
  if (!Running()) return;
  TerminateProcess(handle_, exitCode);
  WaitForSingleObject(handle_, 5000);
}

std::string RunAndCapture(const std::string& exe, const std::string& args, int timeoutMs,
                          DWORD* exitCode) {
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
    throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION info;
  try {
    info = Start(exe, args, "", startup, TRUE);
  } catch (...) {
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    throw;
  }
  CloseHandle(writeEnd);

  std::string output;
  auto drain = [&] {
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) ||
          got == 0)
        break;
      output.append(buffer, got);
    }
  };
  const bool ended = WaitFor(
      [&] {
        drain();
        return WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0;
      },
      timeoutMs);
  if (!ended) TerminateProcess(info.hProcess, STILL_ACTIVE);
  WaitForSingleObject(info.hProcess, 5000);
  drain();
  if (exitCode) {
    *exitCode = STILL_ACTIVE;
    if (ended) GetExitCodeProcess(info.hProcess, exitCode);
  }
  CloseHandle(info.hProcess);
  CloseHandle(readEnd);
  return output;
}

// ---------------------------------------------------------------------------------------------
void Pump(int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(20, end - now)),
                              QS_ALLINPUT);
  }
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
  while (!condition()) {
    if (GetTickCount64() >= end) return condition();
    Pump(20);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
namespace {

std::string ClassOf(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string TextOf(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

struct TopWindowQuery {
  const char* className;
  const char* title;
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopWindow(HWND window, LPARAM data) {
  auto& query = *reinterpret_cast<TopWindowQuery*>(data);
  if (query.processId) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != query.processId) return TRUE;
  }
  if (query.className && ClassOf(window) != query.className) return TRUE;
  if (query.title && TextOf(window) != query.title) return TRUE;
  query.found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> TopWindows(const char* className, const char* title, DWORD processId) {
  TopWindowQuery query{className, title, processId, {}};
  EnumWindows(CollectTopWindow, reinterpret_cast<LPARAM>(&query));
  return query.found;
}

HWND TopWindow(const char* className, const char* title, DWORD processId) {
  const std::vector<HWND> found = TopWindows(className, title, processId);
  return found.empty() ? nullptr : found.front();
}

HWND WaitForTopWindow(const char* className, const char* title, DWORD processId, int timeoutMs) {
  HWND found = nullptr;
  WaitFor([&] { return (found = TopWindow(className, title, processId)) != nullptr; }, timeoutMs);
  return found;
}

WindowInfo Inspect(HWND window) {
  WindowInfo info;
  if (!window || !IsWindow(window)) return info;
  info.exists = true;
  info.className = ClassOf(window);
  info.title = TextOf(window);
  GetWindowThreadProcessId(window, &info.processId);
  info.parent = GetAncestor(window, GA_PARENT);
  info.root = GetAncestor(window, GA_ROOT);
  info.getParent = GetParent(window);
  GetWindowRect(window, &info.rect);
  info.outer = {info.rect.right - info.rect.left, info.rect.bottom - info.rect.top};
  RECT client = {};
  GetClientRect(window, &client);
  info.client = {client.right, client.bottom};
  info.visible = IsWindowVisible(window) != FALSE;
  info.style = GetWindowLongA(window, GWL_STYLE);
  info.exStyle = GetWindowLongA(window, GWL_EXSTYLE);
  return info;
}

// ---------------------------------------------------------------------------------------------
namespace {

CloseItem FromMenuState(UINT state) {
  if (state == static_cast<UINT>(-1)) return CloseItem::NoMenu;
  return (state & MF_GRAYED) ? CloseItem::Greyed : CloseItem::Enabled;
}

HMODULE ProbeModule() {
  static HMODULE module = LoadLibraryA(WindowsPath(VIMRA_WINDOW_PROBE_DLL).c_str());
  return module;
}

// Asks the hook of vimra_window_probe.dll on the window's thread the question `message`
// (WindowProbe.h); false when no answer came within timeoutMs (hung, or the window is gone).
bool AskProbe(HWND window, const char* message, unsigned* answer, int timeoutMs) {
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  HMODULE probe = ProbeModule();
  // Through void (*)(), the one function type GCC lets stand for any other.
  auto hook = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                          GetProcAddress(probe, kWindowProbeHook)))
                    : nullptr;
  if (!thread || !hook) return false;
  HHOOK installed = SetWindowsHookExA(WH_GETMESSAGE, hook, probe, thread);
  if (!installed) return false;

  static LONG counter = 0;
  const auto question = static_cast<UINT_PTR>(InterlockedIncrement(&counter) & 0xFFFFFF);
  UINT_PTR value = 0;
  const bool answered =
      PostMessageA(window, RegisterWindowMessageA(message), question, 0) &&
      WaitFor(
          [&] {
            value = reinterpret_cast<UINT_PTR>(GetPropA(window, kWindowProbeProperty));
            return (value >> 16) == question;
          },
          timeoutMs);
  UnhookWindowsHookEx(installed);
  *answer = static_cast<unsigned>(value & 0xFFFF);
  return answered;
}

}  // namespace

CloseItem CloseItemState(HWND window, int timeoutMs) {
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(window, &pid)) return CloseItem::NoAnswer;
  if (pid == GetCurrentProcessId()) {
    HMENU menu = GetSystemMenu(window, FALSE);
    return menu ? FromMenuState(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND)) : CloseItem::NoMenu;
  }
  unsigned answer = 0;
  if (!AskProbe(window, kWindowProbeCloseItem, &answer, timeoutMs)) return CloseItem::NoAnswer;
  switch (answer) {
    case kProbeCloseEnabled: return CloseItem::Enabled;
    case kProbeCloseGreyed: return CloseItem::Greyed;
    default: return CloseItem::NoMenu;
  }
}

std::vector<std::string> OpenMenuTexts(HWND window, int timeoutMs) {
  std::vector<std::string> texts;
  unsigned atom = 0;
  if (!AskProbe(window, kWindowProbeMenuTexts, &atom, timeoutMs) || !atom) return texts;
  char joined[256] = "";
  GlobalGetAtomNameA(static_cast<ATOM>(atom), joined, sizeof joined);
  GlobalDeleteAtom(static_cast<ATOM>(atom));
  for (const char* p = joined; *p == '\n';) {
    const char* end = std::strchr(p + 1, '\n');
    if (!end) end = p + std::strlen(p);
    texts.emplace_back(p + 1, end);
    p = end;
  }
  return texts;
}

const char* ToString(CloseItem state) {
  switch (state) {
    case CloseItem::Enabled: return "Enabled";
    case CloseItem::Greyed: return "Greyed";
    case CloseItem::NoMenu: return "NoMenu";
    case CloseItem::NoAnswer: return "NoAnswer";
  }
  return "?";
}

// ---------------------------------------------------------------------------------------------
bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(window, message, wParam, lParam) != FALSE;
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
          int timeoutMs) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL,
                           static_cast<UINT>(timeoutMs), &answer))
    return false;
  if (result) *result = static_cast<LRESULT>(answer);
  return true;
}

// ---------------------------------------------------------------------------------------------
bool RealClick(POINT screen) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2);
  const int height = std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 2);
  INPUT input[3] = {};
  for (INPUT& i : input) {
    i.type = INPUT_MOUSE;
    // 0..65535 spans the virtual desktop from its first pixel to its last one.
    i.mi.dx = MulDiv(screen.x - left, 65535, width - 1);
    i.mi.dy = MulDiv(screen.y - top, 65535, height - 1);
    i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | MOUSEEVENTF_MOVE;
  }
  input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
  input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
  // The pointer arrives first, as a hand moves it there before it presses.
  if (SendInput(1, &input[0], sizeof(INPUT)) != 1) return false;
  Pump(50);
  return SendInput(2, &input[1], sizeof(INPUT)) == 2;
}

POINT MiddleOf(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND KeyboardFocus() {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(0, &info) ? info.hwndFocus : nullptr;
}

// ---------------------------------------------------------------------------------------------
HWND FindMessageBox(DWORD processId, const char* caption) {
  for (HWND box : TopWindows("#32770", caption, processId))
    if (IsWindowVisible(box)) return box;
  return nullptr;
}

HWND WaitForMessageBox(DWORD processId, const char* caption, int timeoutMs) {
  HWND box = nullptr;
  WaitFor([&] { return (box = FindMessageBox(processId, caption)) != nullptr; }, timeoutMs);
  return box;
}

std::string MessageBoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? TextOf(text) : std::string();
}

namespace {

template <typename Visit>
void ForEachChild(HWND parent, Visit visit) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    visit(child);
}

}  // namespace

std::vector<int> MessageBoxButtons(HWND box) {
  std::vector<int> ids;
  ForEachChild(box, [&](HWND child) {
    if (IsWindowVisible(child) && ClassOf(child) == "Button") ids.push_back(GetDlgCtrlID(child));
  });
  return ids;
}

bool MessageBoxHasIcon(HWND box) {
  bool icon = false;
  ForEachChild(box, [&](HWND child) {
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    LRESULT shown = 0;
    if (IsWindowVisible(child) && ClassOf(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
        Send(child, STM_GETICON, 0, 0, &shown, 2000) && shown)
      icon = true;  // (Wine keeps an empty icon control in a box without an icon)
  });
  return icon;
}

bool PressButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button && PostMessageA(button, BM_CLICK, 0, 0);
}

// ---------------------------------------------------------------------------------------------
namespace {

// Memory in another process, released on destruction.
class RemoteBuffer {
 public:
  RemoteBuffer(DWORD processId, SIZE_T size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                             processId)) {
    if (process_)
      address_ = static_cast<char*>(
          VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
  ~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  char* Address() const { return address_; }
  bool Write(SIZE_T offset, const void* data, SIZE_T size) {
    return WriteProcessMemory(process_, address_ + offset, data, size, nullptr) != FALSE;
  }
  bool Read(SIZE_T offset, void* data, SIZE_T size) {
    return ReadProcessMemory(process_, address_ + offset, data, size, nullptr) != FALSE;
  }

 private:
  HANDLE process_;
  char* address_ = nullptr;
};

}  // namespace

std::vector<TrayIcon> TrayIcons() {
  std::vector<TrayIcon> icons;
  HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
  if (!taskbar) return icons;
  DWORD explorer = 0;
  GetWindowThreadProcessId(taskbar, &explorer);
  constexpr SIZE_T kTextOffset = 512, kTextChars = 256;
  RemoteBuffer remote(explorer, kTextOffset + kTextChars * sizeof(wchar_t));
  if (!remote.Address()) return icons;

  for (HWND tooltip : TopWindows(TOOLTIPS_CLASSA, nullptr, explorer)) {
    LRESULT tools = 0;
    if (!Send(tooltip, TTM_GETTOOLCOUNT, 0, 0, &tools, 2000)) continue;
    for (LRESULT i = 0; i < tools; ++i) {
      TTTOOLINFOW tool = {};
      tool.cbSize = sizeof tool;
      tool.lpszText = reinterpret_cast<LPWSTR>(remote.Address() + kTextOffset);
      const wchar_t empty = 0;
      LRESULT found = 0;
      if (!remote.Write(0, &tool, sizeof tool) || !remote.Write(kTextOffset, &empty, sizeof empty) ||
          !Send(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(remote.Address()), &found, 2000) ||
          !found || !remote.Read(0, &tool, sizeof tool))
        continue;
      if (tool.hwnd != taskbar || IsRectEmpty(&tool.rect)) continue;  // a deleted icon
      wchar_t text[kTextChars] = {};
      remote.Read(kTextOffset, text, sizeof text - sizeof(wchar_t));
      char tip[kTextChars * 2] = "";
      WideCharToMultiByte(CP_ACP, 0, text, -1, tip, sizeof tip, nullptr, nullptr);
      TrayIcon icon;
      icon.tip = tip;
      icon.rect = tool.rect;
      MapWindowPoints(taskbar, nullptr, reinterpret_cast<POINT*>(&icon.rect), 2);
      icons.push_back(icon);
    }
  }
  std::sort(icons.begin(), icons.end(),
            [](const TrayIcon& a, const TrayIcon& b) { return a.rect.left > b.rect.left; });
  return icons;
}

// ---------------------------------------------------------------------------------------------
Image CaptureScreen(RECT area) {
  if (IsRectEmpty(&area)) GetWindowRect(GetDesktopWindow(), &area);
  Image image;
  image.width = area.right - area.left;
  image.height = area.bottom - area.top;
  if (image.width <= 0 || image.height <= 0) return Image();

  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = image.width;
  format.bmiHeader.biHeight = -image.height;  // rows top to bottom
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, image.width, image.height, screen, area.left, area.top,
           SRCCOPY | CAPTUREBLT);
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    image.pixels.assign(source, source + static_cast<size_t>(image.width) * image.height);
    for (std::uint32_t& p : image.pixels) p |= 0xFF000000u;
    SelectObject(memory, old);
  } else {
    image = Image();
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

std::string Screenshot(const std::string& name, HWND window) {
  RECT area = {};
  if (window) {
    RECT desktop;
    GetWindowRect(window, &area);
    GetWindowRect(GetDesktopWindow(), &desktop);
    IntersectRect(&area, &area, &desktop);
    if (IsRectEmpty(&area)) return "";
  }
  const Image image = CaptureScreen(area);
  if (image.pixels.empty()) return "";
  const std::string path = ScreenshotDir() + "\\" + name + ".png";
  return resources::WritePng(path, image.width, image.height, image.pixels.data()) ? path : "";
}

}  // namespace driver
