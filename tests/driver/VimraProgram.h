// The tests' handle on a running build of the program (app/Vimra.exe or app/VimraLoopback.exe):
// its main window, the bar items it shows (found through the tools of its tool tips, whose texts
// are the items' hints), its drop-down menus and the way out through the tray menu.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Driver.h"

namespace driver {

// A tool of one of a process's tool tips: the hint of a bar item and the item's place in the
// tool's window (client coordinates). Texts are GBK.
struct BarTool {
  HWND window = nullptr;
  RECT rect = {};
  std::string text;
};
// Reads the tools of every tool tip window of a process (their texts live in its memory).
std::vector<BarTool> BarTools(DWORD processId);

// Whether an icon with exactly this tip shows in the notification area.
bool HasTrayTip(const std::string& tip);

// Presses and releases a key for whichever window has the keyboard.
void Key(WORD virtualKey);
// Posts a left click at a client point of a window.
void PostClick(HWND window, POINT client);

class VimraProgram {
 public:
  // Starts <build>/<relativeExe> and waits until its main window (class VimraForm) is visible.
  explicit VimraProgram(const std::string& relativeExe = "app/Vimra.exe");
  // Leaves through the tray menu; the process is ended when that does not work.
  ~VimraProgram();
  VimraProgram(const VimraProgram&) = delete;
  VimraProgram& operator=(const VimraProgram&) = delete;

  Process& GetProcess() { return process_; }
  DWORD Id() const { return process_.Id(); }
  HWND Main() const { return main_; }
  // The main window answers a message within timeoutMs.
  bool Answers(int timeoutMs = 1000) const;

  // Clicks the bar item whose hint is `hint`; arrow: the drop-down part of a split button.
  bool ClickItem(const std::string& hint, bool arrow = false);
  // Opens the drop-down menu of the bar item `hint` and chooses its entry `index` (0 = first)
  // with the keyboard. False when the item or its menu did not show.
  bool ChooseFromDropDown(const std::string& hint, int index);
  // Opens the tray menu as a right click on the icon does; returns the menu window.
  HWND OpenTrayMenu();
  // Chooses "退出" in the tray menu and waits for the process to end.
  bool Exit();

 private:
  Process process_;
  HWND main_ = nullptr;
};

}  // namespace driver
