#include "ui/win32/Application.h"

#include <commctrl.h>
#include <ole2.h>

namespace ui::win32 {

Win32Application::Win32Application(HINSTANCE instance) : instance_(instance) {
  SetApplication(this);
  oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // The default title: the executable's name without its extension.
  std::string exe = ExeName();
  std::size_t slash = exe.find_last_of("\\/");
  title_ = slash == std::string::npos ? exe : exe.substr(slash + 1);
  std::size_t dot = title_.rfind('.');
  if (dot != std::string::npos) title_.erase(dot);
  icon_ = static_cast<HICON>(LoadImageA(instance_, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                        GetSystemMetrics(SM_CYICON), 0));
  window_.Make(title_);
}

Win32Application::~Win32Application() {
  window_.DestroyWnd();
  if (icon_) DestroyIcon(icon_);
  if (oleStarted_) OleUninitialize();
  if (GetApplication() == this) SetApplication(nullptr);
}

void Win32Application::SetTitle(const std::string& title) {
  title_ = title;
  if (window_.Hwnd()) SetWindowTextA(window_.Hwnd(), title_.c_str());
}

std::string Win32Application::ExeName() const {
  char path[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameA(instance_, path, sizeof path);
  return std::string(path, n);
}

int Win32Application::MessageBox(const std::string& text, const std::string& caption, int flags) {
  return MessageBoxA(window_.Hwnd(), text.c_str(), caption.c_str(), static_cast<UINT>(flags));
}

void Win32Application::ShowErrorBox(const std::string& text) {
  MessageBoxA(window_.Hwnd(), text.c_str(), title_.c_str(), MB_ICONERROR | MB_OK);
}

int Win32Application::Run() {
  if (mainForm_ && !mainForm_->Visible()) GuardedCall([this] { mainForm_->Show(); });
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

void Win32Application::HiddenWindow::Make(const std::string& title) {
  WindowClass cls;
  cls.name = "VimraApplication";
  CreateArgs args;
  args.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // never shown
  args.text = title;
  CreateWnd(cls, args);
}

LRESULT Win32Application::HiddenWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      if (app_.mainForm_)
        app_.mainForm_->Close();
      else
        app_.Terminate();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace ui::win32
