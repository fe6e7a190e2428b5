#include "ui/win32/ImageList.h"

#include <algorithm>
#include <cstring>

#include "ui/Layout.h"
#include "ui/win32/Window.h"

namespace ui::win32 {

namespace {

HBITMAP MakeDib(int w, int h, std::uint32_t** bits) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<std::uint32_t*>(p);
  return b;
}

std::uint32_t Premultiply(std::uint32_t argb) {
  std::uint32_t a = argb >> 24;
  auto ch = [&](int shift) { return (((argb >> shift) & 0xFF) * a + 127) / 255; };
  return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace

HBITMAP PremultipliedBitmap(const resources::Picture& p) {
  std::uint32_t* bits = nullptr;
  HBITMAP b = MakeDib(p.width, p.height, &bits);
  if (!b) return nullptr;
  for (std::size_t i = 0; i < p.pixels.size(); ++i) bits[i] = Premultiply(p.pixels[i]);
  GdiFlush();
  return b;
}

resources::Picture ScalePicture(const resources::Picture& p, int size) {
  if (p.width == size && p.height == size) return p;
  resources::Picture out;
  out.width = out.height = size;
  out.pixels.assign(static_cast<std::size_t>(size) * size, 0);
  double sx = static_cast<double>(p.width) / size, sy = static_cast<double>(p.height) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Sum the source area [x*sx, (x+1)*sx) x [y*sy, (y+1)*sy), weighting by covered fraction;
      // colours are averaged premultiplied so transparent pixels do not darken edges.
      double a = 0, r = 0, g = 0, b = 0, total = 0;
      double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      for (int v = static_cast<int>(y0); v < y1 && v < p.height; ++v) {
        double wy = std::min<double>(v + 1, y1) - std::max<double>(v, y0);
        for (int u = static_cast<int>(x0); u < x1 && u < p.width; ++u) {
          double w = wy * (std::min<double>(u + 1, x1) - std::max<double>(u, x0));
          std::uint32_t c = p.pixels[static_cast<std::size_t>(v) * p.width + u];
          double ca = (c >> 24) / 255.0;
          a += w * ca;
          r += w * ca * ((c >> 16) & 0xFF);
          g += w * ca * ((c >> 8) & 0xFF);
          b += w * ca * (c & 0xFF);
          total += w;
        }
      }
      if (total <= 0 || a <= 0) continue;
      auto byte = [](double d) { return static_cast<std::uint32_t>(std::clamp(d + 0.5, 0.0, 255.0)); };
      out.pixels[static_cast<std::size_t>(y) * size + x] =
          (byte(a / total * 255) << 24) | (byte(r / a) << 16) | (byte(g / a) << 8) | byte(b / a);
    }
  }
  return out;
}

resources::Picture GreyPicture(const resources::Picture& p) {
  resources::Picture out = p;
  for (std::uint32_t& c : out.pixels) {
    std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    std::uint32_t l = (r * 30 + g * 59 + b * 11) / 100;
    l = 110 + l * 120 / 255;  // lighter and flatter
    c = ((a / 2) << 24) | (l << 16) | (l << 8) | l;
  }
  return out;
}

Win32ImageList::~Win32ImageList() { Clear(); }

void Win32ImageList::Clear() {
  for (auto& entry : bitmaps_) DeleteObject(entry.second);
  bitmaps_.clear();
  if (list_) ImageList_Destroy(list_);
  list_ = nullptr;
  pictures_.clear();
}

void Win32ImageList::Loaded() {
  Clear();
  std::string set = Layout() ? Layout()->Identifier("ImageSet") : std::string();
  int count = 0;
  paint_ = nullptr;
  if (set == "isLarge") {
    paint_ = resources::PaintLargePicture;
    count = resources::kLargePictureCount;
  } else if (set == "isSmall") {
    paint_ = resources::PaintSmallPicture;
    count = resources::kSmallPictureCount;
  }
  pictures_.resize(static_cast<std::size_t>(count));
}

const resources::Picture& Win32ImageList::PictureAt(int index) {
  resources::Picture& p = pictures_[static_cast<std::size_t>(index)];
  if (p.width == 0) p = ScalePicture(paint_(index), PictureWidth());
  return p;
}

HIMAGELIST Win32ImageList::ListHandle() {
  if (list_) return list_;
  list_ = ImageList_Create(PictureWidth(), PictureHeight(), ILC_COLOR32, Count(), 4);
  for (int i = 0; i < Count(); ++i) {
    HBITMAP b = PremultipliedBitmap(PictureAt(i));
    ImageList_Add(list_, b, nullptr);
    DeleteObject(b);
  }
  return list_;
}

Handle Win32ImageList::GetIcon(int index) {
  // Made straight from the pixels (colour with straight alpha and an AND mask), so the icon is
  // the same whatever the version of the common controls.
  if (index < 0 || index >= Count()) return 0;
  const resources::Picture& p = PictureAt(index);
  std::uint32_t* bits = nullptr;
  HBITMAP color = MakeDib(p.width, p.height, &bits);
  if (!color) return 0;
  std::memcpy(bits, p.pixels.data(), p.pixels.size() * sizeof(std::uint32_t));
  // Mask rows are WORD aligned: 1 = transparent.
  int stride = ((p.width + 15) / 16) * 2;
  std::vector<BYTE> mask(static_cast<std::size_t>(stride) * p.height, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if ((p.pixels[static_cast<std::size_t>(y) * p.width + x] >> 24) == 0)
        mask[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  HBITMAP maskBitmap = CreateBitmap(p.width, p.height, 1, 1, mask.data());
  ICONINFO ii = {};
  ii.fIcon = TRUE;
  ii.hbmMask = maskBitmap;
  ii.hbmColor = color;
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(maskBitmap);
  DeleteObject(color);
  return ToHandle(icon);
}

void Win32ImageList::ReleaseIcon(Handle icon) {
  if (icon) DestroyIcon(reinterpret_cast<HICON>(icon));
}

HBITMAP Win32ImageList::Bitmap(int index, int size, bool enabled) {
  if (index < 0 || index >= Count() || size <= 0) return nullptr;
  auto key = std::make_tuple(index, size, enabled);
  auto it = bitmaps_.find(key);
  if (it != bitmaps_.end()) return it->second;
  resources::Picture p = ScalePicture(PictureAt(index), size);
  if (!enabled) p = GreyPicture(p);
  HBITMAP b = PremultipliedBitmap(p);
  bitmaps_[key] = b;
  return b;
}

void Win32ImageList::Draw(HDC dc, int index, int x, int y, int size, bool enabled) {
  HBITMAP b = Bitmap(index, size, enabled);
  if (!b) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, b);
  BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, size, size, mem, 0, 0, size, size, bf);
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace ui::win32
