// The program's own flat look: soft blue-grey gradients for docks, bars and tabs, an orange
// highlight for the item under the mouse, thin separator lines. Plain GDI drawing helpers.
#pragma once

#include <functional>

#include <windows.h>

namespace ui::win32::theme {

// Docks (behind the bars): a light horizontal gradient.
constexpr COLORREF kDockLeft = RGB(0xD5, 0xE0, 0xEF);
constexpr COLORREF kDockRight = RGB(0xEC, 0xF1, 0xF8);
// Bars: a vertical gradient, lighter at the top, with a darker outline.
constexpr COLORREF kBarTop = RGB(0xFA, 0xFC, 0xFF);
constexpr COLORREF kBarMiddle = RGB(0xE2, 0xEA, 0xF5);
constexpr COLORREF kBarBottom = RGB(0xBE, 0xCE, 0xE4);
constexpr COLORREF kBarBorder = RGB(0x8E, 0xA4, 0xC4);
constexpr COLORREF kGripDark = RGB(0x6A, 0x80, 0xA4);
constexpr COLORREF kSeparatorDark = RGB(0x9A, 0xAE, 0xCA);
constexpr COLORREF kSeparatorLight = RGB(0xFF, 0xFF, 0xFF);
// The item under the mouse and the pressed item.
constexpr COLORREF kHotTop = RGB(0xFF, 0xF6, 0xD8);
constexpr COLORREF kHotBottom = RGB(0xFF, 0xD8, 0x9A);
constexpr COLORREF kHotBorder = RGB(0xD9, 0xA5, 0x52);
constexpr COLORREF kPressedTop = RGB(0xFC, 0xB4, 0x6C);
constexpr COLORREF kPressedBottom = RGB(0xFF, 0xDE, 0xA4);
constexpr COLORREF kPressedBorder = RGB(0xB8, 0x7A, 0x2C);
// Text.
constexpr COLORREF kText = RGB(0x1E, 0x2A, 0x3C);
constexpr COLORREF kDisabledText = RGB(0x9A, 0xA4, 0xB2);
constexpr COLORREF kLinkText = RGB(0x00, 0x33, 0xCC);
constexpr COLORREF kCaptionText = RGB(0x15, 0x42, 0x8B);
// Menus: white with a tinted picture column.
constexpr COLORREF kMenuBack = RGB(0xFC, 0xFD, 0xFF);
constexpr COLORREF kMenuColumnLeft = RGB(0xEC, 0xF1, 0xF8);
constexpr COLORREF kMenuColumnRight = RGB(0xCF, 0xDB, 0xEC);
constexpr COLORREF kMenuBorder = RGB(0x7F, 0x95, 0xB6);
// Page control and group box.
constexpr COLORREF kFrame = RGB(0x9D, 0xB1, 0xCC);
constexpr COLORREF kTabStripTop = RGB(0xD9, 0xE3, 0xF1);
constexpr COLORREF kTabStripBottom = RGB(0xEE, 0xF2, 0xF8);
constexpr COLORREF kTabTop = RGB(0xF4, 0xF7, 0xFB);
constexpr COLORREF kTabBottom = RGB(0xD6, 0xE1, 0xF0);
constexpr COLORREF kActiveTab = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kActiveTabEdge = RGB(0xF5, 0xA2, 0x3C);

COLORREF Blend(COLORREF a, COLORREF b, int percentB);
void FillSolid(HDC dc, const RECT& r, COLORREF c);
void GradientV(HDC dc, const RECT& r, COLORREF top, COLORREF bottom);
void GradientH(HDC dc, const RECT& r, COLORREF left, COLORREF right);
void Frame(HDC dc, const RECT& r, COLORREF c);
void HLine(HDC dc, int x1, int x2, int y, COLORREF c);
void VLine(HDC dc, int x, int y1, int y2, COLORREF c);
// A rectangle with its four corner pixels left out (a softly rounded outline).
void SoftFrame(HDC dc, const RECT& r, COLORREF c);
// The background of a hot (or pressed) item.
void Highlight(HDC dc, const RECT& r, bool pressed);
// A small downward triangle centred in r.
void DropArrow(HDC dc, const RECT& r, COLORREF c);

// Paints into a memory bitmap and copies the result in one go (no flicker).
// Answers WM_PAINT: paints the window's client area through an off-screen buffer.
void PaintBuffered(HWND window, const std::function<void(HDC)>& paint);

// Answers the painting messages of an owner-drawn window (WM_ERASEBKGND: nothing to erase,
// WM_PAINT through a buffer, WM_PRINTCLIENT into the given DC). True when `msg` was one of them;
// *result is then the answer.
bool PaintMessage(HWND window, UINT msg, WPARAM wp, const std::function<void(HDC)>& paint, LRESULT* result);

class Buffered {
 public:
  Buffered(HDC target, const RECT& area);
  ~Buffered();
  Buffered(const Buffered&) = delete;
  Buffered& operator=(const Buffered&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HDC target_;
  RECT area_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace ui::win32::theme
