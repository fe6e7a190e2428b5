// The application object of the GUI thread: COM and the common controls set up, the
// application's own hidden window (owner of message boxes, answers session messages), the
// title, icon and executable path, and the message loop.
#pragma once

#include <string>

#include "ui/win32/Window.h"

namespace ui::win32 {

class Win32Application : public Application {
 public:
  explicit Win32Application(HINSTANCE instance);
  ~Win32Application() override;

  std::string Title() const override { return title_; }
  void SetTitle(const std::string& title) override;
  std::string ExeName() const override;
  Handle Icon() const override { return ToHandle(icon_); }
  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  void ShowErrorBox(const std::string& text) override;
  void Terminate() override { PostQuitMessage(0); }

  void SetMainForm(Form* form) { mainForm_ = form; }
  Form* MainForm() const { return mainForm_; }
  HWND AppWindow() const { return window_.Hwnd(); }
  HINSTANCE InstanceHandle() const { return instance_; }
  // Shows the main form (when not yet visible) and handles messages until Terminate; returns the
  // exit code the quit message carried.
  int Run();

 private:
  class HiddenWindow : public Window {
   public:
    explicit HiddenWindow(Win32Application& app) : app_(app) {}
    void Make(const std::string& title);

   protected:
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

   private:
    Win32Application& app_;
  };

  HINSTANCE instance_;
  bool oleStarted_ = false;
  std::string title_;
  HICON icon_ = nullptr;
  Form* mainForm_ = nullptr;
  HiddenWindow window_{*this};
};

}  // namespace ui::win32
