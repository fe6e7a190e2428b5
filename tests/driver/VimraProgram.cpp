#include "VimraProgram.h"

#include <commctrl.h>

namespace driver {

namespace {

constexpr UINT kTrayNotify = WM_USER + 100;
constexpr UINT kTrayIconId = 100;

// A visible menu window of the process, or null.
HWND OpenMenu(DWORD processId) {
  for (HWND menu : TopWindows("#32768", nullptr, processId))
    if (IsWindowVisible(menu)) return menu;
  return nullptr;
}

HWND WaitForMenu(DWORD processId, int timeoutMs) {
  HWND menu = nullptr;
  WaitFor([&] { return (menu = OpenMenu(processId)) != nullptr; }, timeoutMs);
  return menu;
}

}  // namespace

std::vector<BarTool> BarTools(DWORD processId) {
  std::vector<BarTool> tools;
  HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return tools;
  constexpr SIZE_T kText = 512, kChars = 256;
  auto* remote = static_cast<char*>(VirtualAllocEx(
      process, nullptr, kText + kChars * sizeof(wchar_t), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  for (HWND tip : remote ? TopWindows(TOOLTIPS_CLASSA, nullptr, processId) : std::vector<HWND>()) {
    LRESULT count = 0;
    if (!Send(tip, TTM_GETTOOLCOUNT, 0, 0, &count, 2000)) continue;
    for (LRESULT i = 0; i < count; ++i) {
      TTTOOLINFOW info = {};
      info.cbSize = sizeof info;
      info.lpszText = reinterpret_cast<LPWSTR>(remote + kText);
      const wchar_t empty = 0;
      LRESULT found = 0;
      SIZE_T done = 0;
      if (!WriteProcessMemory(process, remote, &info, sizeof info, &done) ||
          !WriteProcessMemory(process, remote + kText, &empty, sizeof empty, &done) ||
          !Send(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote),
                &found, 2000) ||
          !found || !ReadProcessMemory(process, remote, &info, sizeof info, &done))
        continue;
      wchar_t text[kChars] = {};
      ReadProcessMemory(process, remote + kText, text, sizeof text - sizeof(wchar_t), &done);
      char gbk[kChars * 2] = "";
      WideCharToMultiByte(CP_ACP, 0, text, -1, gbk, sizeof gbk, nullptr, nullptr);
      tools.push_back({info.hwnd, info.rect, gbk});
    }
  }
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return tools;
}

bool HasTrayTip(const std::string& tip) {
  for (const TrayIcon& icon : TrayIcons())
    if (icon.tip == tip) return true;
  return false;
}

void Key(WORD virtualKey) {
  keybd_event(static_cast<BYTE>(virtualKey), 0, 0, 0);
  keybd_event(static_cast<BYTE>(virtualKey), 0, KEYEVENTF_KEYUP, 0);
}

void PostClick(HWND window, POINT client) {
  const LPARAM at = MAKELPARAM(client.x, client.y);
  Post(window, WM_MOUSEMOVE, 0, at);
  Post(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Post(window, WM_LBUTTONUP, 0, at);
}

// ---------------------------------------------------------------------------------------------
VimraProgram::VimraProgram(const std::string& relativeExe) : process_(BuildPath(relativeExe)) {
  main_ = WaitForTopWindow("VimraForm", nullptr, process_.Id(), 15000);
  if (main_) WaitFor([this] { return IsWindowVisible(main_) != FALSE; }, 10000);
}

VimraProgram::~VimraProgram() {
  if (process_.Running() && !Exit()) process_.Kill();
}

bool VimraProgram::Answers(int timeoutMs) const {
  return main_ && Send(main_, WM_NULL, 0, 0, nullptr, timeoutMs);
}

bool VimraProgram::ClickItem(const std::string& hint, bool arrow) {
  for (const BarTool& tool : BarTools(Id())) {
    if (tool.text != hint) continue;
    POINT p = {(tool.rect.left + tool.rect.right) / 2, (tool.rect.top + tool.rect.bottom) / 2};
    if (arrow) p.x = tool.rect.right - 4;
    PostClick(tool.window, p);
    return true;
  }
  return false;
}

bool VimraProgram::ChooseFromDropDown(const std::string& hint, int index) {
  // A real click would bring the window to the front first; the menu reads the keyboard only
  // while it is there.
  SetForegroundWindow(main_);
  if (!ClickItem(hint, true) || !WaitForMenu(Id(), 3000)) return false;
  Pump(200);  // the menu takes the keyboard once it tracks
  for (int i = 0; i <= index; ++i) Key(VK_DOWN);
  Key(VK_RETURN);
  return WaitFor([this] { return OpenMenu(Id()) == nullptr; }, 3000);
}

HWND VimraProgram::OpenTrayMenu() {
  Post(main_, kTrayNotify, kTrayIconId, WM_RBUTTONUP);
  return WaitForMenu(Id(), 5000);
}

bool VimraProgram::Exit() {
  for (int attempt = 0; attempt < 3 && process_.Running(); ++attempt) {
    if (OpenTrayMenu()) {
      Pump(200);
      Key('E');
    }
    process_.Wait(5000);
  }
  return !process_.Running();
}

}  // namespace driver
