// Timers: SetTimer on a hidden message-only window of the GUI thread; each period calls Tick.
// A timer that the system refuses to start raises the system's text for the error.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include "ui/Components.h"

namespace ui::win32 {

class Win32Timer : public Timer {
 public:
  ~Win32Timer() override;
  // The system timer is first asked for here, once the layout's interval and switch are both
  // read; a refusal is reported, the timer stays off and the form goes on loading.
  void Loaded() override {
    loaded_ = true;
    if (!GuardedCall([this] { Restart(); })) SetEnabled(false);
  }
  bool Running() const { return running_; }

 protected:
  void Restart() override;

 private:
  void Stop();
  UINT_PTR id_ = 0;
  bool running_ = false;
  bool loaded_ = false;
};

}  // namespace ui::win32
