#include "ui/win32/Timer.h"

#include <map>

#include "ui/win32/SystemError.h"
#include "ui/win32/Window.h"

namespace ui::win32 {

namespace {

// The message-only window that owns every timer of the thread; ids map to their timers.
class TimerWindow : public Window {
 public:
  static TimerWindow& Get() {
    static TimerWindow w;
    if (!w.Hwnd()) {
      WindowClass cls;
      cls.name = "VimraTimerWindow";
      CreateArgs args;
      args.style = 0;
      args.parent = HWND_MESSAGE;
      w.CreateWnd(cls, args);
    }
    return w;
  }
  std::map<UINT_PTR, Win32Timer*> timers;
  UINT_PTR nextId = 1;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg != WM_TIMER) return Default(msg, wp, lp);
    auto it = timers.find(wp);
    if (it != timers.end()) it->second->Tick();  // Tick runs the handler inside the error guard
    return 0;
  }
};

}  // namespace

Win32Timer::~Win32Timer() {
  Stop();
  if (id_) TimerWindow::Get().timers.erase(id_);
}

HWND Win32Timer::OwnerWindow() { return TimerWindow::Get().Hwnd(); }

void Win32Timer::Stop() {
  if (running_) KillTimer(runningOn_, id_);
  running_ = false;
}

void Win32Timer::Restart() {
  if (!IsLoaded()) return;
  if (!id_) {
    TimerWindow& w = TimerWindow::Get();
    id_ = w.nextId++;
    w.timers[id_] = this;
  }
  // The old period stops first: a refused new one leaves the timer stopped.
  Stop();
  if (!Enabled() || Interval() <= 0) return;
  const HWND owner = OwnerWindow();
  SetLastError(ERROR_SUCCESS);
  running_ = SetTimer(owner, id_, static_cast<UINT>(Interval()), nullptr) != 0;
  if (!running_) {
    const DWORD error = GetLastError();
    throw Exception(SystemErrorText(static_cast<long>(error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY)));
  }
  runningOn_ = owner;
}

}  // namespace ui::win32
