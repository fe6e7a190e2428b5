// The .ico container: a directory of 16-byte entries followed by the images.
#include <stdexcept>

#include "resources/Pictures.h"
#include "resources/Png.h"

namespace resources {
namespace {

constexpr int kLeastPngIconSize = 16;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// BITMAPINFOHEADER with doubled height, BGRA rows bottom-up, then the AND mask (1 bit per
// pixel, rows padded to 32 bits, set where the picture is mostly transparent).
std::vector<std::uint8_t> BitmapEntry(const Picture& p) {
  std::uint32_t mask_row = ((static_cast<std::uint32_t>(p.width) + 31) / 32) * 4;
  std::uint32_t color_bytes = static_cast<std::uint32_t>(p.width * p.height) * 4;
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(p.width));
  Put32(out, static_cast<std::uint32_t>(p.height * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, color_bytes + mask_row * static_cast<std::uint32_t>(p.height));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, palette
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x)
      Put32(out, p.pixels[static_cast<std::size_t>(y) * p.width + x]);
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(mask_row, 0);
    for (int x = 0; x < p.width; ++x)
      if ((p.pixels[static_cast<std::size_t>(y) * p.width + x] >> 24) < 128)
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<Picture>& pictures) {
  std::vector<std::vector<std::uint8_t>> images;
  for (const Picture& p : pictures) {
    if (p.width < 1 || p.width > 256 || p.height < 1 || p.height > 256 ||
        p.pixels.size() != static_cast<std::size_t>(p.width) * p.height)
      throw std::invalid_argument("icon pictures must be 1..256 pixels wide and high");
    // Windows (Vista and later) reads PNG images in icons, at every size; pictures below the
    // sizes the system asks for stay bitmaps.
    images.push_back(p.width >= kLeastPngIconSize ? EncodePng(p.width, p.height, p.pixels.data())
                                                  : BitmapEntry(p));
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(pictures[i].width & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<std::uint8_t>(pictures[i].height & 0xFF));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace resources
