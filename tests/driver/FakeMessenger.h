// The tests' handle on the fake messenger (tests/fixtures/fakeqq.cpp): starts a copy of it under
// the messenger's executable name and has it open, raise, close, hang or abandon its windows.
#pragma once

#include <windows.h>

#include <string>

#include "Driver.h"

namespace driver {

class FakeMessenger {
 public:
  // Starts <build>/fixtures/<exeName> ("QQ.exe" or "TM.exe": copies of fakeqq.exe) and waits
  // for its control window. Throws std::runtime_error when it does not come up.
  explicit FakeMessenger(const std::string& exeName = "QQ.exe");

  DWORD ProcessId() const { return process_.Id(); }
  Process& GetProcess() { return process_; }

  // Opens a window of class TXGuiFoundation with this title (GBK) and client size, frameless
  // (WS_POPUP, as the real messenger) or framed (WS_OVERLAPPEDWINDOW). Windows are numbered from
  // 0 in the order opened. Returns the window (nullptr on failure).
  HWND Open(const std::string& title, int clientWidth, int clientHeight, bool framed = false);
  HWND Window(int n);         // the messenger's window n as it reports it (nullptr if none)
  bool Exists(int n);         // the messenger says window n still exists (false if no answer)
  bool BringToFront(int n);   // the messenger calls SetForegroundWindow on window n
  bool Close(int n);          // the messenger destroys window n itself
  bool GreyClose(int n);      // the messenger greys the Close item of window n's system menu
  bool Minimize(int n);       // window n minimises itself, as with its own minimise button
  bool Hide(int n);           // the messenger hides window n (to use it again later)
  // The messenger's UI thread stops answering for `ms` milliseconds (-1: for ever).
  bool Hang(int ms);
  // The messenger ends at once (TerminateProcess of itself), destroying none of its windows;
  // returns when the process has ended.
  bool ExitAbruptly(UINT exitCode = 3);

 private:
  bool Command(unsigned command, const void* data, DWORD size, LRESULT* answer);
  bool Command(unsigned command, int number, LRESULT* answer = nullptr);

  Process process_;
  HWND control_ = nullptr;
};

}  // namespace driver
