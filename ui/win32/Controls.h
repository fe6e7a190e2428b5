// The simple controls of a form: group box, label (plain or link), panel and the web browser's
// place. Each is a child window of its parent component's window at the layout's bounds, shown
// or hidden with Visible, drawn on its parent's background.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <string>

#include "ui/Components.h"
#include "ui/win32/BrowserHost.h"

namespace ui::win32 {

// The window part the controls share: made on first demand inside the parent's window.
template <class Base>
class Win32Control : public Base, public Window, public Widget {
 public:
  explicit Win32Control(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  ~Win32Control() override;
  void Loaded() override { ContainerWindow(); }
  HWND ContainerWindow() override;

 protected:
  virtual const char* WindowClassName() const = 0;
  virtual void Created() {}
  void VisibleChanged() override {
    if (Hwnd()) ShowWindow(Hwnd(), this->Visible() ? SW_SHOWNA : SW_HIDE);
  }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  virtual void Paint(HDC dc);  // default: the parent's background
  ContextPtr ctx_;
};

class Win32GroupBox : public Win32Control<GroupBox> {
 public:
  using Win32Control::Win32Control;

 protected:
  const char* WindowClassName() const override { return "VimraGroupBox"; }
  void Paint(HDC dc) override;
};

class Win32Label : public Win32Control<Label> {
 public:
  using Win32Control::Win32Control;
  ~Win32Label() override;

 protected:
  const char* WindowClassName() const override { return "VimraLabel"; }
  void Created() override;
  void Paint(HDC dc) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  COLORREF TextColor() const;
  HFONT underlined_ = nullptr;
  bool hot_ = false;
  bool down_ = false;
};

class Win32Panel : public Win32Control<Panel> {
 public:
  using Win32Control::Win32Control;

 protected:
  const char* WindowClassName() const override { return "VimraPanel"; }
  void Paint(HDC dc) override;
};

// The system's WebBrowser control, hosted in a window of the layout's place and size.
class Win32WebBrowser : public Win32Control<WebBrowser> {
 public:
  using Win32Control::Win32Control;
  ~Win32WebBrowser() override;
  // Navigate of the control's IWebBrowser2; the failure code when the control refuses or could
  // not be made. The control is made at the first navigation: until then it would show no page,
  // and making it loads the browser's libraries, which the start of the program need not wait for.
  long Navigate(const std::u16string& url, const VariantI4& optional) override;

 protected:
  const char* WindowClassName() const override { return "VimraWebBrowser"; }
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // Until the control is made, its place shows what the control shows without a page: white.
  void Paint(HDC dc) override;

 private:
  BrowserHost host_;
  bool made_ = false;
  long created_ = 0;  // the result of making the control
};

}  // namespace ui::win32
