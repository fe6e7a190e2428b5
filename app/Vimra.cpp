// The program's main block: the application object, the main form, the message loop.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>

#include "forms/Main.h"
#include "forms/WinSystemCalls.h"
#include "online/GetWebAddressThread.h"
#include "online/HttpClient.h"
#include "online/WinVersionCheckEnv.h"
#include "ui/win32/Application.h"
#include "ui/win32/Factory.h"

namespace {

std::atomic<TfrmMain*> g_mainForm{nullptr};

// How long a failure may take to give the chats back before the process ends.
constexpr unsigned kFailureReleaseMs = 3000;

// A failure that ends the process, on whichever thread: the capture stops, the tray icon goes,
// the chats whose messenger answers go back to the desktop (trying for a few seconds in all), and
// the process ends at once, before our windows take any chat down with them.
[[noreturn]] void EndAfterFailure(UINT exitCode) {
  if (TfrmMain* form = g_mainForm.load()) form->LeaveAfterFailure(kFailureReleaseMs);
  ::TerminateProcess(::GetCurrentProcess(), exitCode);
  std::abort();  // not reached
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  EndAfterFailure(exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 3);
}

void OnTerminate() { EndAfterFailure(3); }

void StartVersionCheck(const std::string& webAddress) {
  online::HttpLimits limits;
#ifdef VIMRA_REQUEST_DEADLINE_MS
  limits.total = std::chrono::milliseconds(VIMRA_REQUEST_DEADLINE_MS);  // the test build's
#endif
  online::TGetWebAddressThread::Start(webAddress, online::MakeWindowsVersionCheckEnv(limits));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ui::win32::Win32Application app(instance);
  winapi::WinSystemCalls sys;
  ui::win32::Win32Factory factory;

  // In place before the form exists, and so before its first tick.
  ::SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);

  std::unique_ptr<TfrmMain> frmMain;
  try {
    frmMain = std::make_unique<TfrmMain>(sys, factory, StartVersionCheck);
  } catch (const std::exception& e) {
    app.HandleException(e);  // the window could not be made: nothing to run
    return 1;
  }
  g_mainForm.store(frmMain.get());  // before the message loop runs the first tick

  app.SetMainForm(&frmMain->Form());
  int code = app.Run();

  frmMain->Destroy();  // FormDestroy first, then the components and windows
  g_mainForm.store(nullptr);
  return code;
}
