#include "ui/win32/PageControl.h"

#include <oleacc.h>

#include <algorithm>

#include "ui/Layout.h"
#include "ui/win32/Form.h"
#include "ui/win32/ImageList.h"
#include "ui/win32/Theme.h"

namespace ui::win32 {

namespace {

constexpr int kStripHeight = 42;     // 32x32 pictures with room around them
constexpr int kTabHeight = 38;       // an inactive tab; the active one is 2 px taller
constexpr int kTabPad = 6;           // inside a tab, left and right
constexpr int kTabGap = 2;           // between tabs
constexpr int kTabMaxText = 150;     // longer captions end in "..."
constexpr int kTabMinWidth = 44;     // when many tabs share the strip

// While it lives, windows this thread makes may host child windows of another DPI awareness
// (Windows 10 1803 and later; older Windows lacks the call, and then nothing changes).
class MixedDpiHosting {
 public:
  MixedDpiHosting() {
    if (Set()) previous_ = Set()(kMixed);
  }
  ~MixedDpiHosting() {
    if (Set() && previous_ != kInvalid) Set()(previous_);
  }
  MixedDpiHosting(const MixedDpiHosting&) = delete;
  MixedDpiHosting& operator=(const MixedDpiHosting&) = delete;

 private:
  using SetBehavior = int(WINAPI*)(int);  // SetThreadDpiHostingBehavior
  static constexpr int kInvalid = -1;      // DPI_HOSTING_BEHAVIOR_INVALID
  static constexpr int kMixed = 1;         // DPI_HOSTING_BEHAVIOR_MIXED
  static SetBehavior Set() {
    static const SetBehavior set = reinterpret_cast<SetBehavior>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiHostingBehavior")));
    return set;
  }
  int previous_ = kInvalid;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
Win32TabSheet::Win32TabSheet(Win32PageControl* owner) : TabSheet(owner), control_(owner) {}

Handle Win32TabSheet::WindowHandle() {
  if (!Hwnd()) {
    WindowClass cls;
    cls.name = "VimraPage";
    cls.background = COLOR_BTNFACE;
    RECT r = control_->PageRect();
    CreateArgs args;
    args.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    args.x = r.left;
    args.y = r.top;
    args.width = r.right - r.left;
    args.height = r.bottom - r.top;
    args.parent = control_->ContainerWindow();
    args.text = Caption();  // the page's window text is its tab's caption
    // A chat window of another DPI awareness than ours can then become the page's child.
    MixedDpiHosting mixed;
    CreateWnd(cls, args);
  }
  return ToHandle(Hwnd());
}

LRESULT Win32TabSheet::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PRINTCLIENT) {
    RECT r;
    GetClientRect(Hwnd(), &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
    return 0;
  }
  return Default(msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
Win32PageControl::~Win32PageControl() {
  if (ctx_->form) ctx_->form->RemoveAligned(this);
  DestroyWnd();
}

HWND Win32PageControl::ContainerWindow() {
  if (!Hwnd()) {
    const LayoutObject* l = Layout();
    bottom_ = !l || l->Identifier("TabPosition", "tpBottom") != "tpTop";
    WindowClass cls;
    cls.name = "VimraPageControl";
    cls.style = CS_DBLCLKS;
    CreateArgs args;
    args.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    if (l) {
      args.x = static_cast<int>(l->Integer("Left"));
      args.y = static_cast<int>(l->Integer("Top"));
      args.width = static_cast<int>(l->Integer("Width", 200));
      args.height = static_cast<int>(l->Integer("Height", 150));
    }
    args.parent = ParentWindowOf(*this);
    if (!CreateWnd(cls, args)) return nullptr;
    Align align = AlignOf(l);
    if (align != Align::None && ctx_->form) ctx_->form->AddAligned(this, align);
  }
  return Hwnd();
}

std::unique_ptr<TabSheet> Win32PageControl::MakePage() { return std::make_unique<Win32TabSheet>(this); }

RECT Win32PageControl::TabStripRect() const {
  RECT r = {};
  if (Hwnd()) GetClientRect(Hwnd(), &r);
  if (bottom_)
    r.top = std::max(r.top, r.bottom - kStripHeight);
  else
    r.bottom = std::min(r.bottom, r.top + kStripHeight);
  return r;
}

RECT Win32PageControl::PageRect() const {
  RECT r = {};
  if (Hwnd()) GetClientRect(Hwnd(), &r);
  if (bottom_)
    r.bottom = std::max(r.top, r.bottom - kStripHeight);
  else
    r.top = std::min(r.bottom, r.top + kStripHeight);
  InflateRect(&r, -1, -1);  // inside the frame
  return r;
}

std::vector<RECT> Win32PageControl::TabRects() const {
  RECT strip = TabStripRect();
  HFONT font = ctx_->font;
  int picture = images ? images->PictureWidth() : 0;
  std::vector<int> widths;
  int total = 0;
  for (int i = 0; i < PageCount(); ++i) {
    TabSheet* page = Pages(i);
    int text = std::min(kTabMaxText, static_cast<int>(TextSize(font, page->Caption()).cx));
    int w = 2 * kTabPad + (page->ImageIndex() >= 0 && picture ? picture + 4 : 0) + text;
    widths.push_back(w);
    total += w + kTabGap;
  }
  int available = strip.right - strip.left - 4;
  if (total > available && !widths.empty()) {
    int each = std::max(kTabMinWidth, available / static_cast<int>(widths.size()) - kTabGap);
    for (int& w : widths) w = std::min(w, each);
  }
  std::vector<RECT> rects;
  int x = strip.left + 2;
  for (int w : widths) {
    RECT r = bottom_ ? RECT{x, strip.top, x + w, strip.top + kTabHeight} : RECT{x, strip.bottom - kTabHeight, x + w, strip.bottom};
    rects.push_back(r);
    x += w + kTabGap;
  }
  return rects;
}

int Win32PageControl::TabAt(POINT pt) const {
  std::vector<RECT> rects = TabRects();
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], pt)) return static_cast<int>(i);
  return -1;
}

void Win32PageControl::PlacePages() {
  // Only the page on show is placed now; a hidden one is placed when it is shown. A page holds
  // another program's window, and moving it can wait on that program (under Wine it does), so a
  // page is moved only when it must.
  auto* page = dynamic_cast<Win32TabSheet*>(ActivePage());
  placeDue_ = false;
  if (!page || !page->Hwnd()) return;
  if (!MayChange(page, PageChange::kMove)) {
    placeDue_ = true;  // Settle places it once what it holds answers
    return;
  }
  RECT r = PageRect();
  RECT now;
  GetWindowRect(page->Hwnd(), &now);
  MapWindowPoints(nullptr, Hwnd(), reinterpret_cast<POINT*>(&now), 2);
  if (EqualRect(&now, &r)) return;
  MoveWindow(page->Hwnd(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void Win32PageControl::SettleWindows() {
  if (placeDue_) PlacePages();
}

void Win32PageControl::PageAdded(TabSheet*) {
  Repaint();
  access_.Update(AccessibleElements());
}

void Win32PageControl::PageRemoving(TabSheet* page) {
  Repaint();
  std::vector<AccessibleElement> after = AccessibleElements();  // without its tab and its window
  after.erase(std::remove_if(after.begin(), after.end(), [page](const AccessibleElement& e) { return e.target == page; }),
              after.end());
  access_.Update(after);
}

void Win32PageControl::PageChanged(TabSheet* page) {
  if (auto* sheet = dynamic_cast<Win32TabSheet*>(page); sheet && sheet->Hwnd())
    SetWindowTextA(sheet->Hwnd(), page->Caption().c_str());
  Repaint();
  access_.Update(AccessibleElements());
}

RECT Win32PageControl::AccessibleRect(const AccessibleElement& e) {
  if (e.role == AccessibleRole::Window) return PageRect();
  auto* page = dynamic_cast<TabSheet*>(e.target);
  int index = page ? page->PageIndex() : -1;
  std::vector<RECT> rects = TabRects();
  return index >= 0 && index < static_cast<int>(rects.size()) ? rects[static_cast<std::size_t>(index)] : RECT{};
}

long Win32PageControl::AccessibleRoleOfWidget() const { return ROLE_SYSTEM_PAGETABLIST; }

// Only our own page window is handed out; what it holds is reached through the page's object.
HWND Win32PageControl::AccessibleElementWindow(const AccessibleElement& e) {
  auto* page = dynamic_cast<Win32TabSheet*>(e.target);
  return page && e.role == AccessibleRole::Window ? page->Hwnd() : nullptr;
}

void Win32PageControl::ActiveChanged(TabSheet* old, TabSheet* now) {
  if (auto* page = dynamic_cast<Win32TabSheet*>(old); page && page->Hwnd()) ShowWindow(page->Hwnd(), SW_HIDE);
  if (now && Hwnd()) {
    placeDue_ = false;
    RECT r = PageRect();
    SetWindowPos(FromHandle<HWND>(now->WindowHandle()), HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  }
  Repaint();
  access_.Update(AccessibleElements());
}

LRESULT Win32PageControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT answer = 0;
  if (access_.HandleMessage(msg, wp, lp, answer)) return answer;
  LRESULT painted = 0;
  if (theme::PaintMessage(Hwnd(), msg, wp, [this](HDC dc) { Paint(dc); }, &painted)) return painted;
  switch (msg) {
    case WM_SIZE:
      PlacePages();
      Repaint();
      return 0;
    case WM_LBUTTONDOWN: {
      int tab = TabAt(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
      if (tab >= 0) SetActivePageIndex(tab);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      DblClick();
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

void Win32PageControl::Paint(HDC dc) {
  RECT client;
  GetClientRect(Hwnd(), &client);
  theme::FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
  RECT strip = TabStripRect();
  if (bottom_)
    theme::GradientV(dc, strip, theme::kTabStripTop, theme::kTabStripBottom);
  else
    theme::GradientV(dc, strip, theme::kTabStripBottom, theme::kTabStripTop);
  RECT frame = PageRect();
  InflateRect(&frame, 1, 1);
  theme::Frame(dc, frame, theme::kFrame);
  HGDIOBJ oldFont = SelectObject(dc, ctx_->font);
  std::vector<RECT> rects = TabRects();
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (static_cast<int>(i) != ActivePageIndex()) PaintTab(dc, rects[i], Pages(static_cast<int>(i)), false);
  if (ActivePageIndex() >= 0 && ActivePageIndex() < static_cast<int>(rects.size())) {
    RECT r = rects[static_cast<std::size_t>(ActivePageIndex())];
    // The active tab is joined to the page: it covers the frame line and stands out 2 px.
    if (bottom_) {
      r.top -= 1;
      r.bottom += 2;
    } else {
      r.top -= 2;
      r.bottom += 1;
    }
    PaintTab(dc, r, ActivePage(), true);
  }
  SelectObject(dc, oldFont);
}

void Win32PageControl::PaintTab(HDC dc, const RECT& r, TabSheet* page, bool active) {
  RECT body = r;
  if (active) {
    theme::FillSolid(dc, body, GetSysColor(COLOR_BTNFACE));
  } else if (bottom_) {
    theme::GradientV(dc, body, theme::kTabTop, theme::kTabBottom);
  } else {
    theme::GradientV(dc, body, theme::kTabBottom, theme::kTabTop);
  }
  // Three sides framed; the side towards the page stays open for the active tab.
  COLORREF line = theme::kFrame;
  int outer = bottom_ ? r.bottom - 1 : r.top;
  theme::VLine(dc, r.left, r.top + (bottom_ ? 0 : 1), r.bottom - (bottom_ ? 1 : 0), line);
  theme::VLine(dc, r.right - 1, r.top + (bottom_ ? 0 : 1), r.bottom - (bottom_ ? 1 : 0), line);
  theme::HLine(dc, r.left + 1, r.right - 1, outer, line);
  if (active) {
    // An accent along the outer edge.
    int y = bottom_ ? r.bottom - 3 : r.top + 1;
    theme::FillSolid(dc, RECT{r.left + 1, y, r.right - 1, y + 2}, theme::kActiveTabEdge);
  }
  int x = r.left + kTabPad;
  int picture = images ? images->PictureWidth() : 0;
  int top = active ? (bottom_ ? r.top + 1 : r.top + 2) : r.top;
  int bottom = top + kTabHeight;
  if (picture && page->ImageIndex() >= 0) {
    if (auto* list = dynamic_cast<Win32ImageList*>(images))
      list->Draw(dc, page->ImageIndex(), x, (top + bottom - picture) / 2, picture, true);
    x += picture + 4;
  }
  RECT text = {x, top, r.right - kTabPad + 2, bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, theme::kText);
  DrawTextA(dc, page->Caption().c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace ui::win32
