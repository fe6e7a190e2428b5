// Timers: SetTimer on a hidden message-only window of the GUI thread; each period calls Tick.
// A timer that the system refuses to start raises the system's text for the error.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include "ui/Components.h"

namespace ui::win32 {

class Win32Timer : public Timer {
 public:
  ~Win32Timer() override;
  bool Running() const { return running_; }

 protected:
  void Restart() override;
  // The window the system timer is set on: the thread's timer window, which passes its periods
  // on to Tick. (Tests give one the system refuses timers on.)
  virtual HWND OwnerWindow();

 private:
  void Stop();
  UINT_PTR id_ = 0;
  bool running_ = false;
  HWND runningOn_ = nullptr;  // where the running period was set
};

}  // namespace ui::win32
