// Build tool: writes the main icon as an .ico file and, on request, a sheet with every
// picture at actual size and enlarged, for looking at.
//
//   mkicon <icon.ico> [--sheet <sheet.png>]
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/Pictures.h"
#include "resources/Png.h"

using resources::Picture;

namespace {

const int kIconSizes[] = {16, 24, 32, 48, 256};

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

class Sheet {
 public:
  Sheet(int width, int height)
      : width_(width), height_(height), pixels_(width * height, 0xFFFFFFFF) {}

  void Box(int x, int y, int w, int h, std::uint32_t color) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, color);
  }

  // The picture enlarged `scale` times, blended over what is on the sheet.
  void Put(const Picture& p, int x, int y, int scale) {
    for (int j = 0; j < p.height * scale; ++j)
      for (int i = 0; i < p.width * scale; ++i)
        Blend(x + i, y + j, p.pixels[(j / scale) * p.width + i / scale]);
  }

  // A number in a 3x5 dot font, each dot `scale` pixels.
  void Number(int value, int x, int y, int scale, std::uint32_t color) {
    // Five rows per digit, each a 3-bit pattern with the leftmost dot as 4.
    static const char* const kDigits[10] = {"75557", "26227", "71747", "71317", "55711",
                                            "74717", "74757", "71111", "75757", "75717"};
    for (char ch : std::to_string(value)) {
      for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
          if ((kDigits[ch - '0'][r] - '0') & (4 >> c))
            Box(x + c * scale, y + r * scale, scale, scale, color);
      x += 4 * scale;
    }
  }

  bool Write(const std::string& path) const {
    return resources::WritePng(path, width_, height_, pixels_.data());
  }

 private:
  void Set(int x, int y, std::uint32_t color) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = color;
  }

  void Blend(int x, int y, std::uint32_t src) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint32_t& dst = pixels_[y * width_ + x];
    unsigned a = src >> 24;
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
      out |= ((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    dst = out;
  }

  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

const int kSheetWidth = 11 * (4 * 32 + 16) + 32;
const int kPanelHeight = 940;

// One panel: both lists and the icon at actual size and enlarged four times.
void PaintPanel(Sheet& sheet, int top, std::uint32_t background) {
  const int kLargeCell = 4 * 32 + 16, kSmallCell = 4 * 24 + 16, kLeft = 16;
  const std::uint32_t kLabel = 0xFF808080;
  sheet.Box(0, top, kSheetWidth, kPanelHeight, background);
  int y = top + 16;
  for (int i = 0; i < resources::kLargePictureCount; ++i)
    sheet.Put(resources::PaintLargePicture(i), kLeft + i * 40, y, 1);
  y += 48;
  for (int i = 0; i < resources::kLargePictureCount; ++i) {
    int x = kLeft + (i % 11) * kLargeCell, row = y + (i / 11) * (kLargeCell + 8);
    sheet.Put(resources::PaintLargePicture(i), x, row, 4);
    sheet.Number(i, x, row + 4 * 32 + 4, 2, kLabel);
  }
  y += 2 * (kLargeCell + 8) + 8;
  for (int i = 0; i < resources::kSmallPictureCount; ++i)
    sheet.Put(resources::PaintSmallPicture(i), kLeft + i * 32, y, 1);
  y += 40;
  for (int i = 0; i < resources::kSmallPictureCount; ++i) {
    int x = kLeft + (i % 10) * kSmallCell, row = y + (i / 10) * (kSmallCell + 8);
    sheet.Put(resources::PaintSmallPicture(i), x, row, 4);
    sheet.Number(i, x, row + 4 * 24 + 4, 2, kLabel);
  }
  y += 2 * (kSmallCell + 8) + 8;
  int x = kLeft;
  for (int size : kIconSizes) {
    sheet.Put(resources::PaintAppIcon(size), x, y, 1);
    x += size + 16;
  }
  for (int size : {16, 24, 32, 48}) {
    sheet.Put(resources::PaintAppIcon(size), x, y, 4);
    x += 4 * size + 16;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string ico, sheet_path;
  bool bad = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
      sheet_path = argv[++i];
    else if (ico.empty() && argv[i][0] != '-')
      ico = argv[i];
    else
      bad = true;
  }
  if (bad || ico.empty()) {
    std::fprintf(stderr, "usage: mkicon <icon.ico> [--sheet <sheet.png>]\n");
    return 2;
  }
  std::vector<Picture> icons;
  for (int size : kIconSizes) icons.push_back(resources::PaintAppIcon(size));
  if (!WriteFile(ico, resources::EncodeIco(icons))) {
    std::fprintf(stderr, "mkicon: cannot write %s\n", ico.c_str());
    return 1;
  }
  if (!sheet_path.empty()) {
    Sheet sheet(kSheetWidth, 2 * kPanelHeight);
    PaintPanel(sheet, 0, 0xFFD8D8D8);
    PaintPanel(sheet, kPanelHeight, 0xFFFFFFFF);
    if (!sheet.Write(sheet_path)) {
      std::fprintf(stderr, "mkicon: cannot write %s\n", sheet_path.c_str());
      return 1;
    }
  }
  return 0;
}
