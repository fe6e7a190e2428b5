// Timers: SetTimer on a hidden message-only window of the GUI thread; each period calls Tick.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include "ui/Components.h"

namespace ui::win32 {

class Win32Timer : public Timer {
 public:
  ~Win32Timer() override;
  void Loaded() override { Restart(); }
  bool Running() const { return running_; }

 protected:
  void Restart() override;

 private:
  void Stop();
  UINT_PTR id_ = 0;
  bool running_ = false;
};

}  // namespace ui::win32
