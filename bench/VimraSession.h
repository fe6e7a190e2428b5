// What the benchmark programs share: a running Vimra.exe of the build folder, seen from outside
// through the test driver (its main window, its pages, the tray icon), and its way out.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/driver/Driver.h"

namespace bench {

inline std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

inline void Key(BYTE vk) {
  keybd_event(vk, 0, 0, 0);
  keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

class VimraSession {
 public:
  // Starts Vimra.exe and waits until its window shows and its tray icon says it is running
  // (the capture timer is on).
  VimraSession() : process_(driver::BuildPath("app/Vimra.exe")) {
    main_ = driver::WaitForTopWindow("VimraForm", nullptr, process_.Id(), 15000);
    if (!main_) return;
    driver::WaitFor([this] { return IsWindowVisible(main_) != FALSE; }, 10000);
    running_ = driver::WaitFor(
        [] {
          for (const driver::TrayIcon& icon : driver::TrayIcons())
            if (icon.tip == "砚澜Vimra 【运行】") return true;
          return false;
        },
        10000);
  }
  ~VimraSession() { Exit(); }

  bool Ready() const { return main_ && running_; }
  driver::Process& Process() { return process_; }
  HWND Main() const { return main_; }
  HWND Pages() const { return FindWindowExA(main_, nullptr, "VimraPageControl", nullptr); }
  int PageCount() const {
    int n = 0;
    for (HWND h = FindWindowExA(Pages(), nullptr, "VimraPage", nullptr); h;
         h = FindWindowExA(Pages(), h, "VimraPage", nullptr))
      ++n;
    return n;
  }
  static bool Captured(HWND chat) { return ClassOf(GetAncestor(chat, GA_PARENT)) == "VimraPage"; }

  // The way a user leaves: the tray menu (as a right click on the icon opens it), then E(xit).
  // Terminates the process only when that does not end it.
  void Exit() {
    for (int attempt = 0; attempt < 3 && process_.Running(); ++attempt) {
      driver::Post(main_, WM_USER + 100, 100, WM_RBUTTONUP);
      if (driver::WaitForTopWindow("#32768", nullptr, process_.Id(), 5000)) {
        driver::Pump(200);
        Key('E');
      }
      process_.Wait(5000);
    }
    if (process_.Running()) {
      std::fprintf(stderr, "Vimra.exe did not leave through its tray menu: terminated\n");
      process_.Kill();
    }
  }

 private:
  driver::Process process_;
  HWND main_ = nullptr;
  bool running_ = false;
};

}  // namespace bench
