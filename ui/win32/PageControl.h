// The page control: a container window with its tab strip (pictures and captions) along the
// bottom edge (or the top, by TabPosition) and the pages as child windows filling the rest. A
// page's window is a plain child window into which another program's window can be put.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <memory>
#include <vector>

#include "ui/Components.h"

namespace ui::win32 {

class Win32PageControl;

class Win32TabSheet : public TabSheet, public Window {
 public:
  explicit Win32TabSheet(Win32PageControl* owner);
  ~Win32TabSheet() override { DestroyWnd(); }
  Handle WindowHandle() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  Win32PageControl* control_;
};

class Win32PageControl : public PageControl, public Window, public Widget {
 public:
  explicit Win32PageControl(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  ~Win32PageControl() override;
  void Loaded() override { ContainerWindow(); }
  HWND ContainerWindow() override;

  bool TabsAtBottom() const { return bottom_; }
  RECT PageRect() const;      // where pages go
  RECT TabStripRect() const;  // the strip holding the tabs
  std::vector<RECT> TabRects() const;
  int TabAt(POINT pt) const;  // -1: none

 protected:
  std::unique_ptr<TabSheet> MakePage() override;
  void PageAdded(TabSheet*) override { Repaint(); }
  void PageRemoving(TabSheet*) override { Repaint(); }
  void PageChanged(TabSheet* page) override;
  void ActiveChanged(TabSheet* old, TabSheet* now) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Repaint() {
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
  }
  void Paint(HDC dc);
  void PaintTab(HDC dc, const RECT& r, TabSheet* page, bool active);
  void PlacePages();
  ContextPtr ctx_;
  bool bottom_ = true;
};

}  // namespace ui::win32
