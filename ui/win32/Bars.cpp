#include "ui/win32/Bars.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cctype>

#include "ui/Layout.h"
#include "ui/win32/Form.h"
#include "ui/win32/ImageList.h"
#include "ui/win32/Theme.h"

namespace ui::win32 {

namespace {

// Bar metrics in pixels.
constexpr int kGripZone = 9;        // gripper at the start of a bar with a border
constexpr int kBarEndPad = 3;       // after the last item of a bar with a border
constexpr int kLargePad = 4;        // left and right inside a large button
constexpr int kArrowWidth = 12;     // drop-down part of a split button
constexpr int kSmallPadLeft = 3;    // before the picture of a small item
constexpr int kSmallPadRight = 5;   // after the caption of a small item
constexpr int kPictureGap = 4;      // between a small picture and its caption
constexpr int kGroupLineWidth = 7;  // room taken by a group line
constexpr UINT kTextFlags = DT_SINGLELINE | DT_VCENTER | DT_HIDEPREFIX | DT_NOCLIP;

bool Shown(const LayoutObject* layout, const char* property) {
  if (!layout || !layout->Find(property)) return true;
  std::string v = layout->Identifier(property);
  return v != "ivNever" && v != "False";
}

HWND ControlWindowOf(Component* c) {
  auto* w = dynamic_cast<Widget*>(c);
  return w ? w->ContainerWindow() : nullptr;
}

void PaintText(HDC dc, const std::string& text, RECT r, UINT flags, COLORREF color) {
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), -1, &r, flags);
}

}  // namespace

bool ItemVisible(const BarItem& item) { return Shown(item.Layout(), "Visible"); }

// ---------------------------------------------------------------------------------------------
DockWindow::~DockWindow() {
  if (tooltip_) DestroyWindow(tooltip_);
}

void DockWindow::Make(HWND parent, int height) {
  WindowClass cls;
  cls.name = "VimraDock";
  CreateArgs args;
  args.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  args.height = height;
  args.width = 100;
  args.parent = parent;
  if (!CreateWnd(cls, args)) return;
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr, Instance(),
                             nullptr);
}

void DockWindow::Relayout() {
  if (!Hwnd()) return;
  stale_ = false;
  RECT client;
  GetClientRect(Hwnd(), &client);
  std::vector<Slot> oldSlots = slots_;
  bars_.clear();
  slots_.clear();

  std::vector<Bar*> mine;
  for (Bar* bar : manager_.bars)
    if (bar->dock == side_ && Shown(bar->Layout(), "Visible")) mine.push_back(bar);
  std::stable_sort(mine.begin(), mine.end(), [](Bar* a, Bar* b) {
    return a->row != b->row ? a->row < b->row : a->dockedLeft < b->dockedLeft;
  });
  int rows = 1;
  for (Bar* bar : mine) rows = std::max(rows, bar->row + 1);
  int rowHeight = client.bottom / rows;
  std::vector<int> rowRight(static_cast<std::size_t>(rows), 0);

  Win32ImageList* large = manager_.Large();
  Win32ImageList* small = manager_.Small();
  for (Bar* bar : mine) {
    int& right = rowRight[static_cast<std::size_t>(std::max(bar->row, 0))];
    int top = std::max(bar->row, 0) * rowHeight, bottom = top + rowHeight;
    BarBox box;
    box.bar = bar;
    int left = std::max(bar->dockedLeft, right);
    int inset = bar->border ? 1 : 0;
    int itemTop = top + 2 * inset, itemBottom = bottom - 2 * inset;
    int x = left + (bar->border ? kGripZone : 0);
    bool first = true;
    for (const ItemLink& link : bar->itemLinks) {
      BarItem* item = link.item;
      if (!item || !ItemVisible(*item)) continue;
      if (link.beginGroup && !first) {
        box.groupLines.push_back(x + kGroupLineWidth / 2);
        x += kGroupLineWidth;
      }
      first = false;
      Slot s;
      s.item = item;
      int width = 0;
      std::string caption = item->Caption();
      int textWidth = caption.empty() ? 0 : TextSize(manager_.Font(), caption).cx;
      if (auto* container = dynamic_cast<BarContainerItem*>(item)) {
        auto* control = dynamic_cast<Control*>(container->Control());
        width = control ? control->bounds.Width() : 0;
        s.rect = RECT{x, top, x + width, top + (control ? std::min(control->bounds.Height(), bottom - top) : 0)};
        if (HWND h = control ? ControlWindowOf(control) : nullptr) {
          if (GetParent(h) != Hwnd()) SetParent(h, Hwnd());
          MoveWindow(h, s.rect.left, s.rect.top, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top, TRUE);
        }
      } else if (auto* button = dynamic_cast<BarLargeButton*>(item)) {
        s.large = true;
        s.pictureSize = large && item->ImageIndex() >= 0 ? large->PictureWidth() : 0;
        width = std::max(s.pictureSize, textWidth) + 2 * kLargePad;
        if (button->DropDownMenu()) {
          s.arrow = RECT{x + width, itemTop, x + width + kArrowWidth, itemBottom};
          width += kArrowWidth;
        }
      } else {
        auto* plain = dynamic_cast<BarButton*>(item);
        bool picture = small && item->ImageIndex() >= 0 &&
                       (!plain || plain->ShowCaptionAndGlyph() || caption.empty());
        bool text = !(plain && !plain->ShowCaptionAndGlyph() && picture);
        if (picture) s.pictureSize = std::min(small->PictureWidth(), itemBottom - itemTop - 2);
        width = kSmallPadLeft + s.pictureSize + (picture && text ? kPictureGap : 0) + (text ? textWidth : 0) +
                kSmallPadRight;
      }
      if (s.rect.right == 0) s.rect = RECT{x, itemTop, x + width, itemBottom};
      x += width;
      slots_.push_back(s);
    }
    int barRight = x + (bar->border ? kBarEndPad : 0);
    if (bar->wholeRow) barRight = std::max(barRight, static_cast<int>(client.right));
    box.rect = RECT{left, top + inset, barRight, bottom - inset};
    right = barRight;
    bars_.push_back(box);
  }

  bool same = oldSlots.size() == slots_.size();
  for (std::size_t i = 0; same && i < slots_.size(); ++i)
    same = oldSlots[i].item == slots_[i].item && EqualRect(&oldSlots[i].rect, &slots_[i].rect);
  if (!same) hot_ = pressed_ = -1;
  UpdateTools();  // places and hints
  Repaint();
  access_.Update(AccessibleElements());
}

void DockWindow::UpdateTools() {
  if (!tooltip_) return;
  TOOLINFOA ti = {};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.hwnd = Hwnd();
  for (int i = 1; i <= toolCount_; ++i) {
    ti.uId = static_cast<UINT_PTR>(i);
    SendMessageA(tooltip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  toolCount_ = 0;
  if (!tipsOn_) return;
  for (const Slot& s : slots_) {
    ++toolCount_;
    if (dynamic_cast<BarContainerItem*>(s.item)) continue;
    ti.uFlags = TTF_SUBCLASS;
    ti.uId = static_cast<UINT_PTR>(toolCount_);
    ti.rect = s.rect;
    ti.hinst = nullptr;
    // The tool holds a copy of the hint; a changed hint is written anew with the tools.
    std::string hint = s.item->Hint();
    ti.lpszText = &hint[0];
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void DockWindow::EnableTips(bool on) {
  if (tipsOn_ == on) return;
  tipsOn_ = on;
  UpdateTools();
}

void DockWindow::Forget(Component* gone) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    auto* container = dynamic_cast<BarContainerItem*>(slots_[i].item);
    if (slots_[i].item == gone || (container && container->Control() == gone)) slots_[i].item = nullptr;
  }
  for (BarBox& box : bars_)
    if (box.bar == gone) box.bar = nullptr;
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.item; }), slots_.end());
  bars_.erase(std::remove_if(bars_.begin(), bars_.end(), [](const BarBox& b) { return !b.bar; }), bars_.end());
  hot_ = pressed_ = -1;
  stale_ = true;
  Repaint();
}

int DockWindow::HitTest(POINT pt, Part* part) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!PtInRect(&slots_[i].rect, pt)) continue;
    if (part) *part = PtInRect(&slots_[i].arrow, pt) ? Part::Arrow : Part::Button;
    return static_cast<int>(i);
  }
  if (part) *part = Part::None;
  return -1;
}

bool DockWindow::Hoverable(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return false;
  BarItem* item = slots_[static_cast<std::size_t>(slot)].item;
  return item->Enabled() && !dynamic_cast<BarStatic*>(item) && !dynamic_cast<BarContainerItem*>(item);
}

void DockWindow::Press(int slot, Part part) {
  if (slot < 0 || slot >= static_cast<int>(slots_.size())) return;
  Slot s = slots_[static_cast<std::size_t>(slot)];
  POINT pt = {s.rect.left, s.rect.bottom};
  ClientToScreen(Hwnd(), &pt);
  PressBarItem(*s.item, part == Part::Arrow, Point{pt.x, pt.y});
}

std::vector<AccessibleElement> DockWindow::AccessibleElements() {
  std::vector<BarItem*> items;
  for (const Slot& s : slots_) items.push_back(s.item);
  return BarElements(items);
}

RECT DockWindow::AccessibleRect(const AccessibleElement& e) {
  for (const Slot& s : slots_)
    if (s.item == e.target) return e.dropDown ? s.arrow : s.rect;
  return RECT{};
}

std::string DockWindow::AccessibleName() { return bars_.empty() ? std::string() : bars_.front().bar->caption; }

long DockWindow::AccessibleRoleOfWidget() const { return ROLE_SYSTEM_TOOLBAR; }

void DockWindow::SetHot(int slot, Part part) {
  if (!Hoverable(slot)) {
    slot = -1;
    part = Part::None;
  }
  if (slot == hot_ && part == hotPart_) return;
  hot_ = slot;
  hotPart_ = part;
  Repaint();
}

LRESULT DockWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT answer = 0;
  if (access_.HandleMessage(msg, wp, lp, answer)) return answer;
  if (msg == WM_PAINT && stale_) Relayout();
  LRESULT painted = 0;
  if (theme::PaintMessage(Hwnd(), msg, wp, [this](HDC dc) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_MOUSEMOVE: {
      if (!tracking_) {
        TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, Hwnd(), 0};
        tracking_ = TrackMouseEvent(&tme) != FALSE;
      }
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      Part part;
      int slot = HitTest(pt, &part);
      if (pressed_ >= 0 && slot != pressed_) slot = -1;
      SetHot(slot, part);
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      SetHot(-1, Part::None);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      Part part;
      int slot = HitTest(pt, &part);
      if (slot < 0 || !slots_[static_cast<std::size_t>(slot)].item->Enabled()) return 0;
      if (part == Part::Arrow) {
        HWND self = Hwnd();
        pressed_ = slot;
        pressedPart_ = part;
        Repaint();
        UpdateWindow(self);
        Press(slot, part);
        if (!IsWindow(self)) return 0;
        pressed_ = -1;
        POINT now;
        GetCursorPos(&now);
        ScreenToClient(self, &now);
        SetHot(HitTest(now, &part), part);
        Repaint();
        return 0;
      }
      pressed_ = slot;
      pressedPart_ = part;
      SetCapture(Hwnd());
      Repaint();
      return 0;
    }
    case WM_LBUTTONUP: {
      if (pressed_ < 0 || pressedPart_ != Part::Button) return 0;
      int slot = pressed_;
      pressed_ = -1;
      ReleaseCapture();
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      Part part;
      int hit = HitTest(pt, &part);
      Repaint();
      if (hit == slot && part == Part::Button) Press(slot, part);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (pressed_ >= 0 && pressedPart_ == Part::Button) {
        pressed_ = -1;
        Repaint();
      }
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

void DockWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(Hwnd(), &client);
  theme::GradientH(dc, client, theme::kDockLeft, theme::kDockRight);
  // A light line where the dock meets the client area.
  if (side_ == DockSide::Top)
    theme::HLine(dc, 0, client.right, client.bottom - 1, theme::Blend(theme::kDockLeft, theme::kBarBorder, 40));
  else
    theme::HLine(dc, 0, client.right, 0, theme::kSeparatorLight);
  HGDIOBJ oldFont = SelectObject(dc, manager_.Font());
  for (const BarBox& box : bars_) PaintBar(dc, box);
  for (std::size_t i = 0; i < slots_.size(); ++i) PaintSlot(dc, static_cast<int>(i));
  SelectObject(dc, oldFont);
}

void DockWindow::PaintBar(HDC dc, const BarBox& box) {
  const RECT& r = box.rect;
  if (box.bar->border) {
    int middle = (r.top + r.bottom) / 2;
    theme::GradientV(dc, RECT{r.left, r.top, r.right - 1, middle}, theme::kBarTop, theme::kBarMiddle);
    theme::GradientV(dc, RECT{r.left, middle, r.right - 1, r.bottom - 1}, theme::kBarMiddle, theme::kBarBottom);
    // Shadow along the bottom and right edges; rounded corners.
    theme::HLine(dc, r.left + 2, r.right - 2, r.bottom - 1, theme::kBarBorder);
    theme::VLine(dc, r.right - 1, r.top + 2, r.bottom - 2, theme::kBarBorder);
    SetPixel(dc, r.right - 2, r.bottom - 2, theme::kBarBorder);
    COLORREF dock = theme::Blend(theme::kDockLeft, theme::kDockRight, 50);
    for (POINT p : {POINT{r.left, r.top}, POINT{r.right - 2, r.top}, POINT{r.left, r.bottom - 2}})
      SetPixel(dc, p.x, p.y, dock);
    // Gripper: a column of dots with a light shadow.
    for (int y = r.top + 5; y + 2 <= r.bottom - 4; y += 4) {
      theme::FillSolid(dc, RECT{r.left + 4, y + 1, r.left + 6, y + 3}, theme::kSeparatorLight);
      theme::FillSolid(dc, RECT{r.left + 3, y, r.left + 5, y + 2}, theme::kGripDark);
    }
  }
  for (int x : box.groupLines) {
    theme::VLine(dc, x, r.top + 3, r.bottom - 3, theme::kSeparatorDark);
    theme::VLine(dc, x + 1, r.top + 4, r.bottom - 2, theme::kSeparatorLight);
  }
}

void DockWindow::PaintSlot(HDC dc, int index) {
  const Slot& s = slots_[static_cast<std::size_t>(index)];
  BarItem* item = s.item;
  if (dynamic_cast<BarContainerItem*>(item)) return;
  bool enabled = item->Enabled();
  bool hot = index == hot_, pressed = index == pressed_;
  bool split = s.arrow.right > s.arrow.left;
  RECT button = s.rect;
  if (split) button.right = s.arrow.left;
  if (Hoverable(index) && (hot || pressed)) {
    if (split) {
      theme::Highlight(dc, s.rect, false);
      if (pressed) theme::Highlight(dc, pressedPart_ == Part::Arrow ? s.arrow : button, true);
      theme::VLine(dc, s.arrow.left, s.rect.top + 1, s.rect.bottom - 1, theme::kHotBorder);
    } else {
      theme::Highlight(dc, s.rect, pressed);
    }
  }
  COLORREF color = enabled ? theme::kText : theme::kDisabledText;
  const std::string& caption = item->Caption();
  if (s.large) {
    Win32ImageList* large = manager_.Large();
    int picTop = button.top + 3;
    if (s.pictureSize && large)
      large->Draw(dc, item->ImageIndex(), (button.left + button.right - s.pictureSize) / 2, picTop, s.pictureSize,
                  enabled);
    RECT text = {button.left, picTop + s.pictureSize + 1, button.right, button.bottom - 1};
    PaintText(dc, caption, text, kTextFlags | DT_CENTER, color);
    if (split) theme::DropArrow(dc, s.arrow, color);
    return;
  }
  int x = s.rect.left + kSmallPadLeft;
  if (s.pictureSize) {
    if (Win32ImageList* small = manager_.Small())
      small->Draw(dc, item->ImageIndex(), x, (s.rect.top + s.rect.bottom - s.pictureSize) / 2, s.pictureSize,
                  enabled);
    x += s.pictureSize + kPictureGap;
  }
  auto* plain = dynamic_cast<BarButton*>(item);
  if (plain && !plain->ShowCaptionAndGlyph() && s.pictureSize) return;
  PaintText(dc, caption, RECT{x, s.rect.top, s.rect.right, s.rect.bottom}, kTextFlags | DT_LEFT, color);
}

// ---------------------------------------------------------------------------------------------
Win32BarManager::Win32BarManager(ContextPtr ctx) : ctx_(std::move(ctx)) { ctx_->bars = this; }

Win32BarManager::~Win32BarManager() {
  if (ctx_->bars == this) ctx_->bars = nullptr;
  top_.DestroyWnd();
  bottom_.DestroyWnd();
  if (ctx_->form) ctx_->form->SetDocks(nullptr, nullptr);
}

void Win32BarManager::Forget(Component* gone) {
  bars.erase(std::remove(bars.begin(), bars.end(), gone), bars.end());
  for (Bar* bar : bars) {
    auto& links = bar->itemLinks;
    links.erase(std::remove_if(links.begin(), links.end(), [&](const ItemLink& l) { return l.item == gone; }),
                links.end());
    for (const ItemLink& l : links)
      if (auto* container = dynamic_cast<BarContainerItem*>(l.item); container && container->Control() == gone)
        container->SetControl(nullptr);
  }
  top_.Forget(gone);
  bottom_.Forget(gone);
}

Win32ImageList* Win32BarManager::Small() const { return dynamic_cast<Win32ImageList*>(smallImages); }
Win32ImageList* Win32BarManager::Large() const { return dynamic_cast<Win32ImageList*>(largeImages); }

HWND Win32BarManager::OwnerWindow() const { return ctx_->form ? ctx_->form->ContainerWindow() : nullptr; }

void Win32BarManager::Loaded() {
  HWND parent = OwnerWindow();
  if (!parent) return;
  top_.Make(parent, topDockHeight);
  bottom_.Make(parent, bottomDockHeight);
  ctx_->form->SetDocks(&top_, &bottom_);
}

void Win32BarManager::Relayout() {
  top_.Relayout();
  bottom_.Relayout();
}

void Win32BarManager::ItemChanged(BarItem*) { Relayout(); }

void Win32BarManager::MenuOpens() {
  if (openMenus_++ == 0) EnableTips(false);
}

void Win32BarManager::MenuClosed() {
  if (openMenus_ > 0 && --openMenus_ == 0) EnableTips(true);
}

void Win32BarManager::EnableTips(bool on) {
  top_.EnableTips(on);
  bottom_.EnableTips(on);
}

// ---------------------------------------------------------------------------------------------
namespace {

constexpr int kMenuPicture = 24;
constexpr int kMenuColumn = kMenuPicture + 8;

struct MenuEntry {
  BarItem* item = nullptr;
  std::string text;
  bool separator = false;
};

struct OpenMenu {
  HMENU menu = nullptr;
  std::vector<MenuEntry> entries;
  Win32ImageList* images = nullptr;
  HFONT font = nullptr;
  OpenMenu* outer = nullptr;
};

OpenMenu* g_openMenu = nullptr;

const MenuEntry* FindEntry(ULONG_PTR data, OpenMenu** owner) {
  for (OpenMenu* m = g_openMenu; m; m = m->outer)
    for (const MenuEntry& e : m->entries)
      if (reinterpret_cast<ULONG_PTR>(&e) == data) {
        *owner = m;
        return &e;
      }
  return nullptr;
}

// The upper-case mnemonic of a caption ("退出(&X)" -> 'X'), 0 for none. GBK double-byte
// characters are skipped whole.
int Mnemonic(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81) {
      ++i;
      continue;
    }
    if (c == '&' && i + 1 < text.size()) {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next == '&') {
        ++i;
        continue;
      }
      return next < 0x80 ? std::toupper(next) : 0;
    }
  }
  return 0;
}

void DrawMenuEntry(const DRAWITEMSTRUCT& di, const MenuEntry& e, const OpenMenu& m) {
  HDC dc = di.hDC;
  RECT r = di.rcItem;
  theme::FillSolid(dc, r, theme::kMenuBack);
  theme::GradientH(dc, RECT{r.left, r.top, r.left + kMenuColumn, r.bottom}, theme::kMenuColumnLeft,
                   theme::kMenuColumnRight);
  if (e.separator) {
    int y = (r.top + r.bottom) / 2;
    theme::HLine(dc, r.left + kMenuColumn + 6, r.right, y, theme::kSeparatorDark);
    return;
  }
  bool enabled = !(di.itemState & (ODS_GRAYED | ODS_DISABLED));
  if ((di.itemState & ODS_SELECTED) && enabled) theme::Highlight(dc, RECT{r.left + 1, r.top, r.right - 1, r.bottom}, false);
  if (m.images && e.item->ImageIndex() >= 0) {
    int size = std::min(m.images->PictureWidth(), kMenuPicture);
    m.images->Draw(dc, e.item->ImageIndex(), r.left + (kMenuColumn - size) / 2, (r.top + r.bottom - size) / 2, size,
                   enabled);
  }
  HGDIOBJ old = SelectObject(dc, m.font);
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_LEFT | ((di.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0);
  PaintText(dc, e.text, RECT{r.left + kMenuColumn + 8, r.top, r.right - 4, r.bottom}, flags,
           enabled ? theme::kText : theme::kDisabledText);
  SelectObject(dc, old);
}

}  // namespace

BarItem* Win32PopupMenu::TrackMenu(int x, int y) {
  OpenMenu m;
  m.images = ctx_->bars ? ctx_->bars->Small() : nullptr;
  m.font = ctx_->font;
  for (const ItemLink& link : ItemLinks()) {
    if (!link.item || !ItemVisible(*link.item)) continue;
    if (link.beginGroup && !m.entries.empty()) m.entries.push_back(MenuEntry{nullptr, std::string(), true});
    m.entries.push_back(MenuEntry{link.item, link.item->Caption(), false});
  }
  m.menu = CreatePopupMenu();
  HBRUSH back = CreateSolidBrush(theme::kMenuBack);
  MENUINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = back;
  SetMenuInfo(m.menu, &info);
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    const MenuEntry& e = m.entries[i];
    MENUITEMINFOA mi = {};
    mi.cbSize = sizeof mi;
    // Drawn by us, but with its caption as its text, which screen readers and GetMenuString read.
    mi.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_DATA | (e.separator ? 0 : MIIM_STRING);
    mi.fType = MFT_OWNERDRAW | (e.separator ? MFT_SEPARATOR : 0);
    mi.fState = e.separator || e.item->Enabled() ? MFS_ENABLED : MFS_GRAYED;
    mi.wID = static_cast<UINT>(i + 1);
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(&e);
    mi.dwTypeData = const_cast<char*>(e.text.c_str());
    InsertMenuItemA(m.menu, static_cast<UINT>(i), TRUE, &mi);
  }
  HWND owner = ctx_->form ? ctx_->form->ContainerWindow() : nullptr;
  m.outer = g_openMenu;
  g_openMenu = &m;
  menu_ = m.menu;
  Win32BarManager* bars = ctx_->bars;
  if (bars) bars->MenuOpens();
  UINT chosen = static_cast<UINT>(
      TrackPopupMenu(m.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, owner, nullptr));
  if (bars && ctx_->bars == bars) bars->MenuClosed();  // unless the bars went while it was open
  menu_ = nullptr;
  g_openMenu = m.outer;
  // Lets the menu close properly the next time the user clicks elsewhere.
  if (owner) PostMessageA(owner, WM_NULL, 0, 0);
  DestroyMenu(m.menu);
  DeleteObject(back);
  if (chosen >= 1 && chosen <= m.entries.size() && !m.entries[chosen - 1].separator) return m.entries[chosen - 1].item;
  return nullptr;
}

bool HandleMenuMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (!g_openMenu) return false;
  OpenMenu* m = nullptr;
  switch (msg) {
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      const MenuEntry* e = mi->CtlType == ODT_MENU ? FindEntry(mi->itemData, &m) : nullptr;
      if (!e) return false;
      if (e->separator) {
        mi->itemWidth = kMenuColumn;
        mi->itemHeight = 7;
      } else {
        SIZE text = TextSize(m->font, e->text);
        mi->itemWidth = static_cast<UINT>(kMenuColumn + 8 + text.cx + 28);
        mi->itemHeight = static_cast<UINT>(std::max<LONG>(kMenuPicture + 4, text.cy + 8));
      }
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      const MenuEntry* e = di->CtlType == ODT_MENU ? FindEntry(di->itemData, &m) : nullptr;
      if (!e) return false;
      DrawMenuEntry(*di, *e, *m);
      result = TRUE;
      return true;
    }
    case WM_MENUCHAR: {
      if (reinterpret_cast<HMENU>(lp) != g_openMenu->menu) return false;
      int key = std::toupper(static_cast<unsigned char>(LOWORD(wp)));
      const auto& entries = g_openMenu->entries;
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].separator && entries[i].item->Enabled() && Mnemonic(entries[i].text) == key) {
          result = MAKELRESULT(i, MNC_EXECUTE);
          return true;
        }
      result = MAKELRESULT(0, MNC_IGNORE);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ui::win32
