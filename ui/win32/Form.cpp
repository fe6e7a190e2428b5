#include "ui/win32/Form.h"

#include <algorithm>

#include "ui/win32/Bars.h"

namespace ui::win32 {

Align AlignOf(const LayoutObject* layout) {
  static const struct {
    const char* name;
    Align align;
  } kAligns[] = {{"alTop", Align::Top},     {"alBottom", Align::Bottom}, {"alLeft", Align::Left},
                 {"alRight", Align::Right}, {"alClient", Align::Client}};
  std::string name = layout ? layout->Identifier("Align", "alNone") : "alNone";
  for (const auto& a : kAligns)
    if (name == a.name) return a.align;
  return Align::None;
}

namespace {

DWORD StyleFrom(const LayoutObject& root) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
  if (!root.Find("BorderIcons")) return style | WS_SYSMENU | WS_MINIMIZEBOX;
  for (const std::string& icon : root.Set("BorderIcons")) {
    if (icon == "biSystemMenu") style |= WS_SYSMENU;
    if (icon == "biMinimize") style |= WS_MINIMIZEBOX;
    if (icon == "biMaximize") style |= WS_MAXIMIZEBOX;
  }
  return style;
}

}  // namespace

Win32Form::Win32Form(ContextPtr ctx, const LayoutObject& root) : ctx_(std::move(ctx)) {
  ctx_->form = this;
  caption_ = root.String("Caption");
  style_ = StyleFrom(root);
  width_ = static_cast<int>(root.Integer("Width", 0));
  height_ = static_cast<int>(root.Integer("Height", 0));
  if (!root.Find("Width") || !root.Find("Height")) {
    RECT r = {0, 0, static_cast<LONG>(root.Integer("ClientWidth", 600)),
              static_cast<LONG>(root.Integer("ClientHeight", 400))};
    AdjustWindowRectEx(&r, style_, FALSE, 0);
    if (!root.Find("Width")) width_ = r.right - r.left;
    if (!root.Find("Height")) height_ = r.bottom - r.top;
  }
  std::string charset = root.Identifier("Font.Charset", "GB2312_CHARSET");
  font_ = CreateFontA(static_cast<int>(root.Integer("Font.Height", -12)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      charset == "DEFAULT_CHARSET" ? DEFAULT_CHARSET : GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                      root.String("Font.Name", "宋体").c_str());
  ctx_->font = font_;
}

Win32Form::~Win32Form() {
  DestroyWnd();
  if (ctx_->form == this) {
    ctx_->form = nullptr;
    ctx_->font = nullptr;
  }
  if (font_) DeleteObject(font_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

Handle Win32Form::WindowHandle() {
  if (!Hwnd()) {
    WindowClass cls;
    cls.name = "VimraForm";
    cls.background = COLOR_BTNFACE;
    CreateArgs args;
    args.style = style_;
    args.text = caption_;
    args.width = width_;
    args.height = height_;
    CreateWnd(cls, args);
    HICON big = GetApplication() ? FromHandle<HICON>(GetApplication()->Icon()) : nullptr;
    smallIcon_ = static_cast<HICON>(LoadImageA(Instance(), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (big) SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (smallIcon_) SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }
  return ToHandle(Hwnd());
}

std::string Win32Form::Caption() const {
  if (!Hwnd()) return caption_;
  char text[512] = {};
  int n = GetWindowTextA(Hwnd(), text, sizeof text);
  return std::string(text, static_cast<std::size_t>(std::max(n, 0)));
}

void Win32Form::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (Hwnd()) SetWindowTextA(Hwnd(), caption.c_str());
}

RECT Win32Form::OuterRect() const {
  RECT r = {0, 0, width_, height_};
  if (!Hwnd()) return r;
  // While minimised the size that counts is the one the window is restored to.
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (IsIconic(Hwnd()) && GetWindowPlacement(Hwnd(), &wp)) return wp.rcNormalPosition;
  GetWindowRect(Hwnd(), &r);
  return r;
}

void Win32Form::Resize(int w, int h) {
  width_ = w;
  height_ = h;
  if (!Hwnd()) return;
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (IsIconic(Hwnd()) && GetWindowPlacement(Hwnd(), &wp)) {
    wp.rcNormalPosition.right = wp.rcNormalPosition.left + w;
    wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + h;
    wp.showCmd = IsWindowVisible(Hwnd()) ? SW_SHOWMINNOACTIVE : SW_HIDE;
    SetWindowPlacement(Hwnd(), &wp);
    return;
  }
  SetWindowPos(Hwnd(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Form::Width() const {
  RECT r = OuterRect();
  return r.right - r.left;
}

int Win32Form::Height() const {
  RECT r = OuterRect();
  return r.bottom - r.top;
}

// The capture sets the size at every tick; a size that the window already has moves nothing
// (no window position messages, no layout, no painting).
void Win32Form::SetWidth(int w) {
  RECT r = OuterRect();
  if (r.right - r.left == w) {
    width_ = w;
    return;
  }
  Resize(w, r.bottom - r.top);
}

void Win32Form::SetHeight(int h) {
  RECT r = OuterRect();
  if (r.bottom - r.top == h) {
    height_ = h;
    return;
  }
  Resize(r.right - r.left, h);
}

void Win32Form::CentreOnDesktop() {
  int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - Width()) / 2);
  int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2);
  SetWindowPos(Hwnd(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::Show() {
  HWND h = reinterpret_cast<HWND>(WindowHandle());
  if (!shown_) {
    shown_ = true;
    CentreOnDesktop();
    Relayout();
  }
  Reveal();
  // A minimised window stays minimised: the capture shows the window ten times a second while a
  // chat tab is active, and must not undo the user's minimise.
  ShowWindow(h, SW_SHOW);
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Win32Form::Conceal() {
  if (!Hwnd() || concealed_) return;
  concealed_ = true;
  // Only our own window's style and opacity change: nothing is sent to the windows inside it.
  const LONG_PTR ex = GetWindowLongPtrA(Hwnd(), GWL_EXSTYLE);
  SetWindowLongPtrA(Hwnd(), GWL_EXSTYLE, ex | WS_EX_LAYERED | WS_EX_TRANSPARENT);
  SetLayeredWindowAttributes(Hwnd(), 0, 0, LWA_ALPHA);
}

void Win32Form::Reveal() {
  if (!concealed_) return;
  concealed_ = false;
  const LONG_PTR ex = GetWindowLongPtrA(Hwnd(), GWL_EXSTYLE);
  SetWindowLongPtrA(Hwnd(), GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED | WS_EX_TRANSPARENT));
}

void Win32Form::Restore() {
  if (Hwnd() && IsIconic(Hwnd())) ShowWindow(Hwnd(), SW_RESTORE);
}

void Win32Form::Minimize() {
  if (Hwnd() && !IsIconic(Hwnd())) ShowWindow(Hwnd(), SW_MINIMIZE);
}

void Win32Form::Hide() {
  if (!Hwnd()) return;
  ShowWindow(Hwnd(), SW_HIDE);
  Reveal();  // once hidden: no flash of the window between the two
}

void Win32Form::CloseAllowed() {
  if (Application* app = GetApplication()) app->Terminate();
}

void Win32Form::SetDocks(Window* top, Window* bottom) {
  topDock_ = top;
  bottomDock_ = bottom;
  Relayout();
}

void Win32Form::AddAligned(Window* control, Align align) {
  RemoveAligned(control);
  aligned_.push_back({control, align});
  Relayout();
}

void Win32Form::RemoveAligned(Window* control) {
  aligned_.erase(std::remove_if(aligned_.begin(), aligned_.end(), [&](const Aligned& a) { return a.control == control; }),
                 aligned_.end());
}

void Win32Form::Relayout() {
  if (!Hwnd()) return;
  RECT area;
  GetClientRect(Hwnd(), &area);
  auto place = [](Window* w, int x, int y, int width, int height, HWND after) {
    if (!w || !w->Hwnd()) return;
    UINT flags = SWP_NOACTIVATE | (after ? 0 : SWP_NOZORDER);
    SetWindowPos(w->Hwnd(), after, x, y, std::max(width, 0), std::max(height, 0), flags);
  };
  auto height = [](Window* w) {
    RECT r = {};
    if (w && w->Hwnd()) GetWindowRect(w->Hwnd(), &r);
    return static_cast<int>(r.bottom - r.top);
  };
  int topHeight = height(topDock_), bottomHeight = height(bottomDock_);
  place(topDock_, 0, 0, area.right, topHeight, nullptr);
  place(bottomDock_, 0, area.bottom - bottomHeight, area.right, bottomHeight, nullptr);
  area.top += topHeight;
  area.bottom -= bottomHeight;
  for (const Aligned& a : aligned_) {
    RECT r;
    GetWindowRect(a.control->Hwnd(), &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    // Aligned controls lie under the freely placed ones (a panel over the pages stays visible).
    switch (a.align) {
      case Align::Top:
        place(a.control, area.left, area.top, area.right - area.left, h, HWND_BOTTOM);
        area.top += h;
        break;
      case Align::Bottom:
        place(a.control, area.left, area.bottom - h, area.right - area.left, h, HWND_BOTTOM);
        area.bottom -= h;
        break;
      case Align::Left:
        place(a.control, area.left, area.top, w, area.bottom - area.top, HWND_BOTTOM);
        area.left += w;
        break;
      case Align::Right:
        place(a.control, area.right - w, area.top, w, area.bottom - area.top, HWND_BOTTOM);
        area.right -= w;
        break;
      case Align::Client:
      case Align::None:
        break;
    }
  }
  for (const Aligned& a : aligned_)
    if (a.align == Align::Client)
      place(a.control, area.left, area.top, area.right - area.left, area.bottom - area.top, HWND_BOTTOM);
  if (ctx_->bars) ctx_->bars->Relayout();
}

LRESULT Win32Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    Close();
    return 0;
  }
  if (OnMessage) {
    std::intptr_t result = 0;
    if (OnMessage(msg, wp, lp, result)) return result;
  }
  LRESULT result = 0;
  if (HandleMenuMessage(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_PRINTCLIENT: {
      RECT r;
      GetClientRect(Hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace ui::win32
