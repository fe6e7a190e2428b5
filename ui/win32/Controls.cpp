#include "ui/win32/Controls.h"

#include "ui/Layout.h"
#include "ui/win32/Bars.h"
#include "ui/win32/Form.h"
#include "ui/win32/Theme.h"

namespace ui::win32 {

template <class Base>
Win32Control<Base>::~Win32Control() {
  if (ctx_->bars) ctx_->bars->Forget(this);
  if (ctx_->form) ctx_->form->RemoveAligned(this);
  DestroyWnd();
}

template <class Base>
HWND Win32Control<Base>::ContainerWindow() {
  if (!Hwnd()) {
    WindowClass cls;
    cls.name = WindowClassName();
    CreateArgs args;
    args.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (this->Visible() ? WS_VISIBLE : 0);
    args.x = this->bounds.left;
    args.y = this->bounds.top;
    args.width = this->bounds.Width();
    args.height = this->bounds.Height();
    args.parent = ParentWindowOf(*this);
    if (!args.parent || !CreateWnd(cls, args)) return nullptr;
    SetWindowPos(Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Created();
    Align align = AlignOf(this->Layout());
    if (align != Align::None && ctx_->form) ctx_->form->AddAligned(this, align);
  }
  return Hwnd();
}

template <class Base>
LRESULT Win32Control<Base>::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT painted = 0;
  if (theme::PaintMessage(Hwnd(), msg, wp, [this](HDC dc) { Paint(dc); }, &painted)) return painted;
  return Default(msg, wp, lp);
}

template <class Base>
void Win32Control<Base>::Paint(HDC dc) {
  PaintParentBackground(Hwnd(), dc);
}

template class Win32Control<GroupBox>;
template class Win32Control<Label>;
template class Win32Control<Panel>;
template class Win32Control<WebBrowser>;

// ---------------------------------------------------------------------------------------------
void Win32GroupBox::Paint(HDC dc) {
  PaintParentBackground(Hwnd(), dc);
  RECT r;
  GetClientRect(Hwnd(), &r);
  HGDIOBJ old = SelectObject(dc, ctx_->font);
  SIZE text = TextSize(ctx_->font, caption);
  RECT frame = {r.left, r.top + text.cy / 2, r.right, r.bottom};
  theme::SoftFrame(dc, frame, theme::kFrame);
  if (!caption.empty()) {
    RECT label = {r.left + 8, r.top, r.left + 8 + text.cx + 8, r.top + text.cy};
    theme::FillSolid(dc, RECT{label.left, frame.top, label.right, frame.top + 1}, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, theme::kCaptionText);
    label.left += 4;
    DrawTextA(dc, caption.c_str(), -1, &label, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
  }
  SelectObject(dc, old);
}

// ---------------------------------------------------------------------------------------------
Win32Label::~Win32Label() {
  if (underlined_) DeleteObject(underlined_);
}

void Win32Label::Created() {
  // Sized to the text unless the layout turns AutoSize off.
  if (!Layout() || Layout()->Boolean("AutoSize", true)) {
    SIZE s = TextSize(ctx_->font, caption);
    bounds.right = bounds.left + s.cx;
    bounds.bottom = bounds.top + s.cy;
    SetWindowPos(Hwnd(), nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (link && ctx_->font) {
    LOGFONTA lf = {};
    GetObjectA(ctx_->font, sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    underlined_ = CreateFontIndirectA(&lf);
  }
}

COLORREF Win32Label::TextColor() const {
  static const struct {
    const char* name;
    COLORREF color;
  } kColors[] = {{"clBlue", RGB(0, 0, 0xFF)},    {"clNavy", RGB(0, 0, 0x80)},   {"clRed", RGB(0xFF, 0, 0)},
                 {"clMaroon", RGB(0x80, 0, 0)},  {"clGreen", RGB(0, 0x80, 0)},  {"clBlack", RGB(0, 0, 0)},
                 {"clGray", RGB(0x80, 0x80, 0x80)}, {"clWindowText", GetSysColor(COLOR_WINDOWTEXT)}};
  std::string name = Layout() ? Layout()->Identifier("Style.TextColor") : std::string();
  for (const auto& c : kColors)
    if (name == c.name) return c.color;
  return link ? theme::kLinkText : GetSysColor(COLOR_WINDOWTEXT);
}

void Win32Label::Paint(HDC dc) {
  PaintParentBackground(Hwnd(), dc);
  RECT r;
  GetClientRect(Hwnd(), &r);
  HGDIOBJ old = SelectObject(dc, hot_ && underlined_ ? underlined_ : ctx_->font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColor());
  DrawTextA(dc, caption.c_str(), -1, &r, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
  SelectObject(dc, old);
}

LRESULT Win32Label::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR:
      if (link && LOWORD(lp) == HTCLIENT) {
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
      }
      return Default(msg, wp, lp);
    case WM_MOUSEMOVE:
      if (link && !hot_) {
        hot_ = true;
        TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, Hwnd(), 0};
        TrackMouseEvent(&tme);
        InvalidateRect(Hwnd(), nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      hot_ = false;
      InvalidateRect(Hwnd(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      down_ = true;
      SetCapture(Hwnd());
      return 0;
    case WM_LBUTTONUP: {
      if (!down_) return 0;
      down_ = false;
      ReleaseCapture();
      RECT r;
      GetClientRect(Hwnd(), &r);
      POINT pt = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (PtInRect(&r, pt)) Click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      down_ = false;
      return 0;
    default:
      return Win32Control::HandleMessage(msg, wp, lp);
  }
}

// ---------------------------------------------------------------------------------------------
void Win32Panel::Paint(HDC dc) {
  PaintParentBackground(Hwnd(), dc);
  std::string text = Layout() ? Layout()->String("Caption") : std::string();
  if (text.empty()) return;
  RECT r;
  GetClientRect(Hwnd(), &r);
  HGDIOBJ old = SelectObject(dc, ctx_->font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextA(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, old);
}

Win32WebBrowser::~Win32WebBrowser() { host_.Destroy(); }

LRESULT Win32WebBrowser::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) host_.Resize();
  if (msg == WM_DESTROY) host_.Destroy();
  return Win32Control<WebBrowser>::HandleMessage(msg, wp, lp);
}

void Win32WebBrowser::Paint(HDC dc) {
  RECT r;
  GetClientRect(Hwnd(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
}

long Win32WebBrowser::Navigate(const std::u16string& url, const VariantI4& optional) {
  if (!made_ && ContainerWindow()) {
    made_ = true;
    created_ = host_.Create(Hwnd());
  }
  if (FAILED(created_)) return created_;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = optional.value;
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 code units");
  HRESULT hr = host_.Navigate(reinterpret_cast<const wchar_t*>(url.c_str()), &v, &v, &v, &v);
  VariantClear(&v);
  return hr;
}

}  // namespace ui::win32
