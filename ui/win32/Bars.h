// The bar manager's Win32 side: a top and a bottom dock window painting their bars and items in
// the program's flat look (large buttons with the picture above the caption, split drop-down
// buttons, buttons with a picture beside the caption, static texts, group lines, container items
// hosting a control), with hover and pressed highlight and tool tips from the hints; and the
// popup menus, owner-drawn with the small pictures.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <string>
#include <vector>

#include "ui/Components.h"
#include "ui/win32/Accessible.h"

namespace ui::win32 {

class Win32ImageList;
class Win32BarManager;

// One dock along the top or the bottom edge of the form; for assistive tools a tool bar whose
// children are the items it shows.
class DockWindow : public Window, public AccessibleHost {
 public:
  DockWindow(Win32BarManager& manager, DockSide side) : manager_(manager), side_(side) {}
  ~DockWindow() override;
  void Make(HWND parent, int height);
  DockSide Side() const { return side_; }

  enum class Part { None, Button, Arrow };
  struct Slot {
    BarItem* item = nullptr;
    RECT rect = {};       // the whole item
    RECT arrow = {};      // the drop-down part of a split button (empty otherwise)
    int pictureSize = 0;  // 0: no picture
    bool large = false;   // picture above the caption
  };
  struct BarBox {
    Bar* bar = nullptr;
    RECT rect = {};
    std::vector<int> groupLines;  // x of each group line
  };
  // Places bars, items and hosted controls and refreshes the tool tips; repaints.
  void Relayout();
  void Repaint() {
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
  }
  // Drops the slots of a bar or item that is going and lays out again at the next paint.
  void Forget(Component* gone);
  const std::vector<Slot>& Slots() const { return slots_; }
  const std::vector<BarBox>& Bars() const { return bars_; }
  // The slot at a client point (-1 for none) and the part of it.
  int HitTest(POINT pt, Part* part) const;
  // What a click on part of a slot does: the item's Click, or for the arrow its drop-down menu
  // opened below the item.
  void Press(int slot, Part part);
  // Off: the dock has no tools, so that the tool tip showing goes and none shows until they are
  // on again, not even one whose pointer came to rest just before (while a menu is open).
  void EnableTips(bool on);

  HWND AccessibleWindow() const override { return Hwnd(); }
  std::vector<AccessibleElement> AccessibleElements() override;
  RECT AccessibleRect(const AccessibleElement& e) override;
  std::string AccessibleName() override;
  long AccessibleRoleOfWidget() const override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Paint(HDC dc);
  void PaintBar(HDC dc, const BarBox& box);
  void PaintSlot(HDC dc, int index);
  void SetHot(int slot, Part part);
  void UpdateTools();
  bool Hoverable(int slot) const;

  Win32BarManager& manager_;
  DockSide side_;
  std::vector<BarBox> bars_;
  std::vector<Slot> slots_;
  HWND tooltip_ = nullptr;
  int toolCount_ = 0;
  bool tipsOn_ = true;
  int hot_ = -1;
  Part hotPart_ = Part::None;
  int pressed_ = -1;
  Part pressedPart_ = Part::None;
  bool tracking_ = false;
  bool stale_ = false;  // laid out again before the next paint
  AccessibleServer access_{*this};
};

class Win32BarManager : public BarManager {
 public:
  explicit Win32BarManager(ContextPtr ctx);
  ~Win32BarManager() override;
  void Loaded() override;

  DockWindow* TopDock() { return &top_; }
  DockWindow* BottomDock() { return &bottom_; }
  Win32ImageList* Small() const;
  Win32ImageList* Large() const;
  HFONT Font() const { return ctx_->font; }
  HWND OwnerWindow() const;
  void Relayout();
  void ItemChanged(BarItem* item);
  // A bar, item or hosted control is going: every reference to it is dropped at once; the docks
  // are laid out again when they next paint.
  void Forget(Component* gone);
  // A popup menu opens or has closed: while one is open, the bars show no tool tips (one would
  // cover the menu, and the pointer is on the menu anyway), as the tool bars of Windows do.
  void MenuOpens();
  void MenuClosed();

 private:
  void EnableTips(bool on);

  ContextPtr ctx_;
  int openMenus_ = 0;
  DockWindow top_{*this, DockSide::Top};
  DockWindow bottom_{*this, DockSide::Bottom};
};

// A bar item whose changes show on the docks at once.
template <class Base>
class Win32Item : public Base {
 public:
  explicit Win32Item(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  ~Win32Item() override {
    if (ctx_->bars) ctx_->bars->Forget(this);
  }

 protected:
  void Changed() override {
    if (ctx_->bars) ctx_->bars->ItemChanged(this);
  }

 private:
  ContextPtr ctx_;
};

class Win32Bar : public Bar {
 public:
  explicit Win32Bar(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  ~Win32Bar() override {
    if (ctx_->bars) ctx_->bars->Forget(this);
  }

 private:
  ContextPtr ctx_;
};

// Whether an item is shown at all (Visible = ivNever hides it).
bool ItemVisible(const BarItem& item);

class Win32PopupMenu : public BarPopupMenu {
 public:
  explicit Win32PopupMenu(ContextPtr ctx) : ctx_(std::move(ctx)) {}
  // The native menu while it is open (null otherwise).
  HMENU MenuHandle() const { return menu_; }

 protected:
  BarItem* TrackMenu(int x, int y) override;

 private:
  ContextPtr ctx_;
  HMENU menu_ = nullptr;
};

// The owner-drawn entries of an open popup menu are measured and painted by its owner window:
// the form passes WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR here first. Returns true when the
// message belonged to an open popup menu (then `result` is the answer).
bool HandleMenuMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

}  // namespace ui::win32
