#include "ui/win32/Window.h"

#include <set>
#include <string>

namespace ui::win32 {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

bool GuardedCall(const std::function<void()>& f) {
  bool ok = false;
  Guarded([&] {
    f();
    ok = true;
  });
  return ok;
}

Window::~Window() { DestroyWnd(); }

void Window::DestroyWnd() {
  if (hwnd_) {
    HWND h = hwnd_;
    SetWindowLongPtrA(h, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    DestroyWindow(h);
  }
}

bool Window::CreateWnd(const WindowClass& cls, const CreateArgs& args) {
  static std::set<std::string> registered;
  if (!registered.count(cls.name)) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = cls.style;
    wc.lpfnWndProc = &Window::Proc;
    wc.hInstance = Instance();
    wc.hCursor = cls.cursor ? LoadCursorA(nullptr, cls.cursor) : nullptr;
    wc.hbrBackground = cls.background >= 0 ? GetSysColorBrush(cls.background) : nullptr;
    wc.lpszClassName = cls.name;
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    registered.insert(cls.name);
  }
  HWND h = CreateWindowExA(args.exStyle, cls.name, args.text.c_str(), args.style, args.x, args.y, args.width,
                           args.height, args.parent, nullptr, Instance(), this);
  return h != nullptr;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }

LRESULT CALLBACK Window::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self && msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    if (self) {
      self->hwnd_ = hwnd;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  }
  if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  LRESULT result = 0;
  if (!GuardedCall([&] { result = self->HandleMessage(msg, wp, lp); })) result = DefWindowProcA(hwnd, msg, wp, lp);
  return result;
}

HWND ParentWindowOf(const Component& c) {
  if (auto* w = dynamic_cast<Widget*>(c.Parent())) return w->ContainerWindow();
  return nullptr;
}

WideText Wide(const std::string& text) {
  WideText out;
  if (text.empty()) return out;
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  out.units_.assign(static_cast<std::size_t>(n) + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.units_.data(), n);
  return out;
}

SIZE TextSize(HFONT font, const std::string& text) {
  // One memory DC of the screen's kind serves every measure (the layout of the bars measures
  // their captions at every change); a window DC would be fetched and released each time.
  static HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT r = {0, 0, 0, 0};
  TEXTMETRICA tm = {};
  GetTextMetricsA(dc, &tm);
  if (!text.empty()) DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, old);
  return SIZE{r.right - r.left, static_cast<LONG>(tm.tmHeight)};
}

void PaintParentBackground(HWND child, HDC dc) {
  HWND parent = GetParent(child);
  if (!parent) return;
  POINT origin = {0, 0};
  MapWindowPoints(child, parent, &origin, 1);
  POINT old;
  OffsetWindowOrgEx(dc, origin.x, origin.y, &old);
  SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
}

}  // namespace ui::win32
