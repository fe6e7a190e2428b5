#include "ui/win32/Theme.h"

namespace ui::win32::theme {

COLORREF Blend(COLORREF a, COLORREF b, int percentB) {
  auto mix = [percentB](int x, int y) { return (x * (100 - percentB) + y * percentB + 50) / 100; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  COLORREF old = SetBkColor(dc, c);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

namespace {

TRIVERTEX Vertex(int x, int y, COLORREF c) {
  TRIVERTEX v = {};
  v.x = x;
  v.y = y;
  v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
  v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
  v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
  return v;
}

void Gradient(HDC dc, const RECT& r, COLORREF from, COLORREF to, ULONG mode) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  TRIVERTEX v[2] = {Vertex(r.left, r.top, from), Vertex(r.right, r.bottom, to)};
  GRADIENT_RECT g = {0, 1};
  GradientFill(dc, v, 2, &g, 1, mode);
}

}  // namespace

void GradientV(HDC dc, const RECT& r, COLORREF top, COLORREF bottom) { Gradient(dc, r, top, bottom, GRADIENT_FILL_RECT_V); }

void GradientH(HDC dc, const RECT& r, COLORREF left, COLORREF right) {
  Gradient(dc, r, left, right, GRADIENT_FILL_RECT_H);
}

void HLine(HDC dc, int x1, int x2, int y, COLORREF c) {
  RECT r = {x1, y, x2, y + 1};
  FillSolid(dc, r, c);
}

void VLine(HDC dc, int x, int y1, int y2, COLORREF c) {
  RECT r = {x, y1, x + 1, y2};
  FillSolid(dc, r, c);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
  HLine(dc, r.left, r.right, r.top, c);
  HLine(dc, r.left, r.right, r.bottom - 1, c);
  VLine(dc, r.left, r.top, r.bottom, c);
  VLine(dc, r.right - 1, r.top, r.bottom, c);
}

void SoftFrame(HDC dc, const RECT& r, COLORREF c) {
  HLine(dc, r.left + 1, r.right - 1, r.top, c);
  HLine(dc, r.left + 1, r.right - 1, r.bottom - 1, c);
  VLine(dc, r.left, r.top + 1, r.bottom - 1, c);
  VLine(dc, r.right - 1, r.top + 1, r.bottom - 1, c);
}

void Highlight(HDC dc, const RECT& r, bool pressed) {
  RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (pressed)
    GradientV(dc, inner, kPressedTop, kPressedBottom);
  else
    GradientV(dc, inner, kHotTop, kHotBottom);
  SoftFrame(dc, r, pressed ? kPressedBorder : kHotBorder);
}

void DropArrow(HDC dc, const RECT& r, COLORREF c) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2 - 1;
  for (int i = 0; i < 3; ++i) HLine(dc, cx - 2 + i, cx + 3 - i, cy + i, c);
}

void PaintBuffered(HWND window, const std::function<void(HDC)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  if (client.right > 0 && client.bottom > 0) {
    Buffered buffer(dc, client);
    paint(buffer.Dc());
  }
  EndPaint(window, &ps);
}

bool PaintMessage(HWND window, UINT msg, WPARAM wp, const std::function<void(HDC)>& paint, LRESULT* result) {
  switch (msg) {
    case WM_ERASEBKGND:
      *result = 1;
      return true;
    case WM_PAINT:
      PaintBuffered(window, paint);
      *result = 0;
      return true;
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wp));
      *result = 0;
      return true;
    default:
      return false;
  }
}

Buffered::Buffered(HDC target, const RECT& area) : target_(target), area_(area) {
  dc_ = CreateCompatibleDC(target);
  bitmap_ = CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top);
  old_ = SelectObject(dc_, bitmap_);
  SetWindowOrgEx(dc_, area.left, area.top, nullptr);
}

Buffered::~Buffered() {
  SetWindowOrgEx(dc_, 0, 0, nullptr);
  BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_, 0, 0, SRCCOPY);
  SelectObject(dc_, old_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

}  // namespace ui::win32::theme
