// The page control: a container window with its tab strip (pictures and captions) along the
// bottom edge (or the top, by TabPosition) and the pages as child windows filling the rest. A
// page's window is a plain child window into which another program's window can be put.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <memory>
#include <vector>

#include "ui/Components.h"
#include "ui/win32/Accessible.h"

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

// For assistive tools a page tab list whose children are the tabs and, after them, the active
// page's window.
class Win32PageControl : public PageControl, public Window, public Widget, public AccessibleHost {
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

  HWND AccessibleWindow() const override { return Hwnd(); }
  std::vector<AccessibleElement> AccessibleElements() override { return TabElements(*this); }
  RECT AccessibleRect(const AccessibleElement& e) override;
  std::string AccessibleName() override { return std::string(); }
  long AccessibleRoleOfWidget() const override;
  HWND AccessibleElementWindow(const AccessibleElement& e) override;

 protected:
  std::unique_ptr<TabSheet> MakePage() override;
  void PageAdded(TabSheet*) override;
  void PageRemoving(TabSheet* page) override;
  void PageChanged(TabSheet* page) override;
  void ActiveChanged(TabSheet* old, TabSheet* now) override;
  void SettleWindows() override;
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
  bool placeDue_ = false;  // the page on show could not be moved to its place yet
  AccessibleServer access_{*this};
};

}  // namespace ui::win32
