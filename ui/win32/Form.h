// The form: a top-level window with caption, icon, system menu, minimise box and sizeable frame,
// created hidden; it lays out the docks, the aligned controls (alClient fills the space between
// the docks) and routes its messages: WM_CLOSE to the close query, the rest first to OnMessage.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <string>
#include <vector>

#include "ui/Components.h"
#include "ui/Layout.h"

namespace ui::win32 {

enum class Align { None, Top, Bottom, Left, Right, Client };
// The Align value of a control's layout (alNone when missing).
Align AlignOf(const LayoutObject* layout);

class Win32Form : public Form, public Window, public Widget {
 public:
  Win32Form(ContextPtr ctx, const LayoutObject& root);
  ~Win32Form() override;

  void Loaded() override { WindowHandle(); }

  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  int Width() const override;
  int Height() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  bool Visible() const override { return Hwnd() && IsWindowVisible(Hwnd()); }
  void Show() override;
  void Hide() override;
  void Restore() override;
  void Minimize() override;
  void Conceal() override;
  bool Concealed() const override { return concealed_; }
  Handle WindowHandle() override;
  HWND ContainerWindow() override { return reinterpret_cast<HWND>(WindowHandle()); }

  HFONT Font() const { return font_; }
  // The docks of the bar manager (either may be null) and the controls with an alignment.
  void SetDocks(Window* top, Window* bottom);
  void AddAligned(Window* control, Align align);
  void RemoveAligned(Window* control);
  // Places the docks and aligned controls in the client area.
  void Relayout();

 protected:
  void CloseAllowed() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CentreOnDesktop();
  RECT OuterRect() const;
  void Resize(int w, int h);
  ContextPtr ctx_;
  std::string caption_;
  int width_;
  int height_;
  DWORD style_;
  HFONT font_ = nullptr;
  HICON smallIcon_ = nullptr;
  void Reveal();
  bool shown_ = false;
  bool concealed_ = false;
  Window* topDock_ = nullptr;
  Window* bottomDock_ = nullptr;
  struct Aligned {
    Window* control;
    Align align;
  };
  std::vector<Aligned> aligned_;
};

}  // namespace ui::win32
