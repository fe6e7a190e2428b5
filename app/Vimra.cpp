// The program's main block: the application object, the main form, the message loop.
#include <windows.h>

#include <exception>
#include <memory>

#include "forms/Main.h"
#include "forms/WinSystemCalls.h"
#include "online/GetWebAddressThread.h"
#include "online/WinVersionCheckEnv.h"
#include "ui/win32/Application.h"
#include "ui/win32/Factory.h"

namespace {

TfrmMain* g_mainForm = nullptr;

// A failure that would end the process still gives the captured chat windows back to the
// messenger before our windows go down with us.
void ReleaseChatsOnTheWayOut() {
  TfrmMain* form = g_mainForm;
  g_mainForm = nullptr;
  if (form) form->ReleaseChatWindows();
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
  ReleaseChatsOnTheWayOut();
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnTerminate() {
  ReleaseChatsOnTheWayOut();
  std::abort();
}

void StartVersionCheck(const std::string& webAddress) {
  online::TGetWebAddressThread::Start(webAddress, online::MakeWindowsVersionCheckEnv());
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ui::win32::Win32Application app(instance);
  winapi::WinSystemCalls sys;
  ui::win32::Win32Factory factory;

  std::unique_ptr<TfrmMain> frmMain;
  try {
    frmMain = std::make_unique<TfrmMain>(sys, factory, StartVersionCheck);
  } catch (const std::exception& e) {
    app.HandleException(e);  // the window could not be made: nothing to run
    return 1;
  }
  g_mainForm = frmMain.get();
  ::SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);

  app.SetMainForm(&frmMain->Form());
  int code = app.Run();

  g_mainForm = nullptr;
  frmMain->Destroy();  // FormDestroy first, then the components and windows
  return code;
}
