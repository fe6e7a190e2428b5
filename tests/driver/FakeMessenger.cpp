#include "FakeMessenger.h"

#include <cstring>
#include <stdexcept>

#include "tests/fixtures/FakeQQProtocol.h"

namespace driver {

FakeMessenger::FakeMessenger(const std::string& exeName)
    : process_(BuildPath("fixtures/" + exeName)) {
  control_ = WaitForTopWindow(fakeqq::kControlClass, nullptr, process_.Id(), 10000);
  if (!control_) throw std::runtime_error(exeName + " did not open its control window");
}

bool FakeMessenger::Command(unsigned command, const void* data, DWORD size, LRESULT* answer) {
  COPYDATASTRUCT copy = {command, size, const_cast<void*>(data)};
  LRESULT result = 0;
  if (!Send(control_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), &result, 5000))
    return false;
  if (answer) *answer = result;
  return true;
}

bool FakeMessenger::Command(unsigned command, int number, LRESULT* answer) {
  const std::int32_t value = number;
  return Command(command, &value, sizeof value, answer);
}

HWND FakeMessenger::Open(const std::string& title, int clientWidth, int clientHeight,
                         bool framed) {
  fakeqq::OpenRequest request = {};
  request.clientWidth = clientWidth;
  request.clientHeight = clientHeight;
  request.framed = framed ? 1 : 0;
  std::strncpy(request.title, title.c_str(), sizeof request.title - 1);
  LRESULT window = 0;
  return Command(fakeqq::kOpen, &request, sizeof request, &window) ? reinterpret_cast<HWND>(window)
                                                                   : nullptr;
}

HWND FakeMessenger::Window(int n) {
  LRESULT window = 0;
  return Command(fakeqq::kWindow, n, &window) ? reinterpret_cast<HWND>(window) : nullptr;
}

bool FakeMessenger::Exists(int n) {
  LRESULT exists = 0;
  return Command(fakeqq::kExists, n, &exists) && exists;
}

bool FakeMessenger::BringToFront(int n) {
  LRESULT done = 0;
  return Command(fakeqq::kForeground, n, &done) && done;
}

bool FakeMessenger::Close(int n) {
  LRESULT done = 0;
  return Command(fakeqq::kClose, n, &done) && done;
}

bool FakeMessenger::GreyClose(int n) {
  LRESULT done = 0;
  return Command(fakeqq::kGreyClose, n, &done) && done;
}

bool FakeMessenger::Minimize(int n) {
  LRESULT done = 0;
  return Command(fakeqq::kMinimize, n, &done) && done;
}

bool FakeMessenger::Hide(int n) {
  LRESULT done = 0;
  return Command(fakeqq::kHide, n, &done) && done;
}

bool FakeMessenger::Hang(int ms) { return Command(fakeqq::kHang, ms); }

bool FakeMessenger::ExitAbruptly(UINT exitCode) {
  Command(fakeqq::kExit, static_cast<int>(exitCode));  // the answer may not arrive
  return process_.Wait(10000);
}

}  // namespace driver
