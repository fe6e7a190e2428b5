#include "resources/Pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "resources/Png.h"
#include "resources/Raster.h"

using namespace resources;

namespace {

unsigned Alpha(std::uint32_t p) { return p >> 24; }
unsigned Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
unsigned Green(std::uint32_t p) { return (p >> 8) & 0xFF; }
unsigned Blue(std::uint32_t p) { return p & 0xFF; }

std::uint32_t At(const Picture& p, int x, int y) { return p.pixels[y * p.width + x]; }

// Sum of alpha over the picture, in whole pixels.
double Area(const Picture& p) {
  double sum = 0;
  for (std::uint32_t px : p.pixels) sum += Alpha(px) / 255.0;
  return sum;
}

// Mean colour over the picture, weighted by alpha.
struct Mean {
  double r = 0, g = 0, b = 0;
};
Mean MeanColor(const Picture& p) {
  Mean m;
  double w = 0;
  for (std::uint32_t px : p.pixels) {
    double a = Alpha(px);
    m.r += Red(px) * a, m.g += Green(px) * a, m.b += Blue(px) * a, w += a;
  }
  if (w > 0) m.r /= w, m.g /= w, m.b /= w;
  return m;
}

struct Listed {
  std::string name;
  int index;
  std::function<Picture(int)> paint;
  int size;
};

std::vector<Listed> AllListed() {
  std::vector<Listed> all;
  for (int i = 0; i < kLargePictureCount; ++i)
    all.push_back({"large " + std::to_string(i), i, PaintLargePicture, kLargePictureSize});
  for (int i = 0; i < kSmallPictureCount; ++i)
    all.push_back({"small " + std::to_string(i), i, PaintSmallPicture, kSmallPictureSize});
  for (int size : {16, 24, 32, 48, 256})
    all.push_back({"icon " + std::to_string(size), size, PaintAppIcon, size});
  return all;
}

// ---- the painter -------------------------------------------------------------------------

TEST(Raster, AxisAlignedRectangleOnWholePixelsIsCrisp) {
  Canvas c(10, 10, 1);
  c.Fill(Rect(2, 3, 7, 8), Rgb(0x336699));
  Picture p = c.Take();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 2 && x < 7 && y >= 3 && y < 8;
      EXPECT_EQ(At(p, x, y), inside ? 0xFF336699u : 0u) << x << "," << y;
    }
}

TEST(Raster, CoverageMatchesAreaOfShapes) {
  const double kPi = 3.14159265358979323846;
  struct Case {
    const char* name;
    Shape shape;
    double area;
  } cases[] = {
      {"circle", Circle(20, 20, 12.3), kPi * 12.3 * 12.3},
      {"half-pixel rectangle", Rect(3.5, 4.25, 30.5, 10.75), 27 * 6.5},
      {"ring", Circle(20, 20, 15) - Circle(20, 20, 10), kPi * (225 - 100)},
      {"border", Border(Rect(5, 5, 35, 25), 2), 30 * 20 - 26 * 16},
      {"triangle", Polygon({{4, 4}, {36, 4}, {4, 30}}), 32 * 26 / 2.0},
      {"segment", Segment({5, 20}, {35, 20}, 4), 30 * 4 + kPi * 4},
      {"union of overlapping", Rect(0, 0, 20, 10) | Rect(10, 0, 30, 10), 300},
      {"intersection", Rect(0, 0, 20, 10) & Rect(10, 0, 30, 10), 100},
      {"grown rectangle", Grow(Rect(10, 10, 20, 20), 2), 100 + 4 * 10 * 2 + kPi * 4},
      {"moved off the canvas", Moved(Rect(0, 0, 10, 10), 35, 35), 25},
      {"half arc", Arc(20, 20, 10, 180, 0, 2), kPi * 10 * 2 + kPi},
      {"ellipse", Ellipse(20, 20, 15, 6), kPi * 15 * 6},
  };
  for (const Case& k : cases) {
    Canvas c(40, 40, 1);
    c.Fill(k.shape, Rgb(0));
    EXPECT_NEAR(Area(c.Take()), k.area, k.area * 0.01 + 0.5) << k.name;
  }
}

TEST(Raster, UnitScalesDesignToPixels) {
  Canvas c(64, 64, 4);
  c.Fill(Circle(8, 8, 5), Rgb(0));
  EXPECT_NEAR(Area(c.Take()), 3.14159265 * 20 * 20, 10);
}

TEST(Raster, OutputHasStraightAlpha) {
  Canvas c(4, 4, 1);
  c.Fill(Rect(0, 0, 4, 4), Rgb(0xFF8000, 0.5));
  EXPECT_EQ(At(c.Take(), 1, 1), 0x80FF8000u);

  // Half-covered pixel keeps its colour; only alpha drops.
  Canvas edge(4, 4, 1);
  edge.Fill(Rect(0, 0, 1.5, 4), Rgb(0x2040C0));
  EXPECT_EQ(At(edge.Take(), 1, 2), 0x802040C0u);
}

TEST(Raster, PaintsOverWithSourceOver) {
  Canvas c(2, 2, 1);
  c.Fill(Rect(0, 0, 2, 2), Rgb(0x0000FF));
  c.Fill(Rect(0, 0, 2, 2), Rgb(0xFF0000, 0.25));
  std::uint32_t p = At(c.Take(), 0, 0);
  EXPECT_EQ(Alpha(p), 255u);
  EXPECT_NEAR(Red(p), 64, 1);
  EXPECT_NEAR(Blue(p), 191, 1);

  Canvas glass(2, 2, 1);
  glass.Fill(Rect(0, 0, 2, 2), Rgb(0xFF0000, 0.5));
  glass.Fill(Rect(0, 0, 2, 2), Rgb(0x0000FF, 0.5));
  p = At(glass.Take(), 0, 0);
  EXPECT_NEAR(Alpha(p), 191, 1);
  EXPECT_NEAR(Red(p), 85, 1);
  EXPECT_NEAR(Blue(p), 170, 1);
}

TEST(Raster, LinearGradientRunsBetweenItsEnds) {
  Canvas c(11, 1, 1);
  c.Fill(Rect(0, 0, 11, 1), Linear(Rgb(0x000000), {0.5, 0}, Rgb(0xC8C8C8), {10.5, 0}));
  Picture p = c.Take();
  EXPECT_EQ(Red(At(p, 0, 0)), 0u);
  EXPECT_EQ(Red(At(p, 5, 0)), 100u);
  EXPECT_EQ(Red(At(p, 10, 0)), 200u);
  Canvas v(1, 10, 1);
  v.Fill(Rect(0, 0, 1, 10), Vertical(Rgb(0xFFFFFF), Rgb(0x000000), 0, 10));
  Picture q = v.Take();
  EXPECT_GT(Green(At(q, 0, 1)), Green(At(q, 0, 8)));
}

TEST(Raster, SoftFillFadesAcrossTheEdge) {
  Canvas c(40, 1, 1);
  c.FillSoft(Rect(-10, -10, 20, 10), Rgb(0), 6);
  Picture p = c.Take();
  EXPECT_EQ(Alpha(At(p, 10, 0)), 255u);
  EXPECT_EQ(Alpha(At(p, 30, 0)), 0u);
  EXPECT_GT(Alpha(At(p, 18, 0)), Alpha(At(p, 20, 0)));
  EXPECT_GT(Alpha(At(p, 20, 0)), Alpha(At(p, 22, 0)));
  EXPECT_GT(Alpha(At(p, 22, 0)), 0u);
}

// ---- the pictures ------------------------------------------------------------------------

TEST(Pictures, SizesAndCounts) {
  EXPECT_EQ(kLargePictureCount, 22);
  EXPECT_EQ(kSmallPictureCount, 20);
  for (const Listed& l : AllListed()) {
    Picture p = l.paint(l.index);
    EXPECT_EQ(p.width, l.size) << l.name;
    EXPECT_EQ(p.height, l.size) << l.name;
    EXPECT_EQ(p.pixels.size(), std::size_t(l.size) * l.size) << l.name;
  }
  for (int bad : {-1, kLargePictureCount}) EXPECT_EQ(Area(PaintLargePicture(bad)), 0) << bad;
  for (int bad : {-1, kSmallPictureCount}) EXPECT_EQ(Area(PaintSmallPicture(bad)), 0) << bad;
  EXPECT_EQ(PaintLargePicture(99).width, 32);
  EXPECT_EQ(PaintSmallPicture(99).width, 24);
}

TEST(Pictures, TransparentAroundSmoothEdgesAndSolidBody) {
  for (const Listed& l : AllListed()) {
    Picture p = l.paint(l.index);
    int n = p.width - 1;
    for (std::uint32_t corner : {At(p, 0, 0), At(p, n, 0), At(p, 0, n), At(p, n, n)})
      EXPECT_EQ(Alpha(corner), 0u) << l.name;
    int opaque = 0, partial = 0;
    for (std::uint32_t px : p.pixels) {
      opaque += Alpha(px) == 255;
      partial += Alpha(px) > 0 && Alpha(px) < 255;
      if (Alpha(px) == 0) {
        EXPECT_EQ(px, 0u) << l.name;  // no colour left in clear pixels
      }
    }
    double area = double(p.width) * p.height;
    EXPECT_GT(opaque, area * 0.1) << l.name;
    EXPECT_LT(opaque, area * 0.9) << l.name;
    EXPECT_GE(partial, 4) << l.name << ": edges are not smoothed";
  }
}

TEST(Pictures, RunningAndPausedAreOneShapeInRedAndBlue) {
  Picture running = PaintSmallPicture(kSmallRunning);
  Picture paused = PaintSmallPicture(kSmallPaused);
  for (std::size_t i = 0; i < running.pixels.size(); ++i)
    ASSERT_EQ(Alpha(running.pixels[i]), Alpha(paused.pixels[i])) << "pixel " << i;
  Mean red = MeanColor(running), blue = MeanColor(paused);
  EXPECT_GT(red.r, 1.5 * red.b);
  EXPECT_GT(red.r, 1.5 * red.g);
  EXPECT_GT(blue.b, 1.5 * blue.r);
  EXPECT_GT(blue.b, 1.2 * blue.g);
}

TEST(Pictures, ColoursFitTheirUse) {
  enum Hue { kRedHue, kGreenHue, kBlueHue, kAmberHue };
  struct Case {
    const char* name;
    Picture picture;
    Hue hue;
  } cases[] = {
      {"web site", PaintLargePicture(kLargeWebSite), kBlueHue},
      {"about", PaintLargePicture(kLargeAbout), kBlueHue},
      {"start", PaintLargePicture(kLargeStart), kGreenHue},
      {"pause", PaintLargePicture(kLargePause), kAmberHue},
      {"chat tab", PaintLargePicture(kLargeChatTab), kBlueHue},
      {"auto start", PaintSmallPicture(kSmallAutoStart), kGreenHue},
      {"show window", PaintSmallPicture(kSmallShowWindow), kBlueHue},
      {"exit", PaintSmallPicture(kSmallExit), kRedHue},
      {"main icon", PaintAppIcon(32), kBlueHue},
  };
  for (const Case& k : cases) {
    Mean m = MeanColor(k.picture);
    switch (k.hue) {
      case kRedHue: EXPECT_TRUE(m.r > m.g + 40 && m.r > m.b + 40) << k.name; break;
      case kGreenHue: EXPECT_TRUE(m.g > m.r + 30 && m.g > m.b + 30) << k.name; break;
      case kBlueHue: EXPECT_TRUE(m.b > m.r + 30 && m.b >= m.g) << k.name; break;
      case kAmberHue: EXPECT_TRUE(m.r > m.g && m.g > m.b + 60) << k.name; break;
    }
  }
}

TEST(Pictures, EveryPictureOfAListIsDifferent) {
  auto differing = [](const Picture& a, const Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
      std::uint32_t p = a.pixels[i], q = b.pixels[i];
      int d = std::abs(int(Alpha(p)) - int(Alpha(q))) + std::abs(int(Red(p)) - int(Red(q))) +
              std::abs(int(Green(p)) - int(Green(q))) + std::abs(int(Blue(p)) - int(Blue(q)));
      n += d > 60;
    }
    return n;
  };
  for (auto [paint, count] : {std::pair{PaintLargePicture, kLargePictureCount},
                              std::pair{PaintSmallPicture, kSmallPictureCount}}) {
    std::vector<Picture> list;
    for (int i = 0; i < count; ++i) list.push_back(paint(i));
    int area = list[0].width * list[0].height;
    for (int i = 0; i < count; ++i)
      for (int j = i + 1; j < count; ++j)
        EXPECT_GT(differing(list[i], list[j]), area / 10)
            << list[0].width << ": " << i << " and " << j;
  }
}

TEST(Pictures, IconSizesShareOneDesign) {
  // Scaled to the same grid the sizes cover nearly the same area.
  double big = Area(PaintAppIcon(256)) / (256.0 * 256);
  for (int size : {16, 24, 32, 48})
    EXPECT_NEAR(Area(PaintAppIcon(size)) / (size * size), big, 0.06) << size;
}

// ---- PNG ----------------------------------------------------------------------------------

// Reads back what EncodePng writes, with zlib's own decoder for the image data: the chunks and
// their checksums, the image header, the zlib stream (its header and checksum too) and the row
// filters. Returns the pixels as 0xAARRGGBB, or nothing on any fault.
class PngReader {
 public:
  explicit PngReader(const std::vector<std::uint8_t>& png) : png_(png) {}

  bool Read(int* width, int* height, std::vector<std::uint32_t>* pixels) {
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png_.size() < 8 || !std::equal(signature, signature + 8, png_.begin())) return false;
    std::vector<std::uint8_t> z;
    bool header = false, end = false;
    for (std::size_t at = 8; at < png_.size() && !end;) {
      if (at + 12 > png_.size()) return false;
      const std::uint32_t length = Big32(at);
      if (length > png_.size() - at - 12) return false;
      const std::string type(png_.begin() + at + 4, png_.begin() + at + 8);
      if (crc32(0, &png_[at + 4], 4 + length) != Big32(at + 8 + length)) return false;
      const std::uint8_t* body = &png_[at + 8];
      if (type == "IHDR") {
        const std::uint8_t kRgba8[] = {8, 6, 0, 0, 0};  // depth, colour, compression, filter, interlace
        if (header || length != 13 || !std::equal(kRgba8, kRgba8 + 5, body + 8)) return false;
        header = true;
        *width = static_cast<int>(Big32(at + 8));
        *height = static_cast<int>(Big32(at + 12));
      } else if (type == "IDAT") {
        z.insert(z.end(), body, body + length);
      } else if (type == "IEND") {
        end = true;
      }
      at += 12 + length;
    }
    if (!header || !end || *width < 1 || *height < 1) return false;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(*height) * (1 + 4 * static_cast<std::size_t>(*width)));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK || size != raw.size())
      return false;
    return Unfilter(raw, *width, *height, pixels);
  }

 private:
  std::uint32_t Big32(std::size_t at) const {
    return std::uint32_t(png_[at]) << 24 | png_[at + 1] << 16 | png_[at + 2] << 8 | png_[at + 3];
  }
  static bool Unfilter(const std::vector<std::uint8_t>& raw, int width, int height, std::vector<std::uint32_t>* pixels) {
    std::size_t stride = 4 * static_cast<std::size_t>(width);
    if (raw.size() != height * (stride + 1)) return false;
    std::vector<std::uint8_t> prior(stride, 0), row(stride);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = &raw[y * (stride + 1)];
      for (std::size_t i = 0; i < stride; ++i) {
        int a = i >= 4 ? row[i - 4] : 0, b = prior[i], c = i >= 4 ? prior[i - 4] : 0;
        int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
        if (in[0] > 4) return false;
        row[i] = static_cast<std::uint8_t>(in[1 + i] + predicted[in[0]]);
      }
      for (int x = 0; x < width; ++x)
        pixels->push_back(std::uint32_t(row[4 * x + 3]) << 24 | row[4 * x] << 16 | row[4 * x + 1] << 8 | row[4 * x + 2]);
      prior = row;
    }
    return true;
  }
  const std::vector<std::uint8_t>& png_;
};

// ---- the .ico file ----------------------------------------------------------------------

unsigned Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.at(at) | b.at(at + 1) << 8;
}
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Get16(b, at) | std::uint32_t(Get16(b, at + 2)) << 16;
}

TEST(Ico, DirectoryDescribesEveryImage) {
  const int sizes[] = {8, 16, 24, 32, 48, 256};  // 8: below the PNG sizes
  std::vector<Picture> pictures;
  for (int s : sizes) pictures.push_back(PaintAppIcon(s));
  std::vector<std::uint8_t> ico = EncodeIco(pictures);

  ASSERT_GE(ico.size(), 6u + 16 * 6);
  EXPECT_EQ(Get16(ico, 0), 0u);
  EXPECT_EQ(Get16(ico, 2), 1u);
  ASSERT_EQ(Get16(ico, 4), 6u);
  std::size_t expected_offset = 6 + 16 * 6;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(sizes[i]);
    std::size_t e = 6 + 16 * i;
    EXPECT_EQ(ico[e], sizes[i] & 0xFF);
    EXPECT_EQ(ico[e + 1], sizes[i] & 0xFF);
    EXPECT_EQ(Get16(ico, e + 4), 1u);
    EXPECT_EQ(Get16(ico, e + 6), 32u);
    std::uint32_t size = Get32(ico, e + 8), offset = Get32(ico, e + 12);
    EXPECT_EQ(offset, expected_offset);  // one after the other, nothing between
    ASSERT_LE(std::size_t(offset) + size, ico.size());
    expected_offset = offset + size;

    if (sizes[i] >= 16) {
      std::vector<std::uint8_t> png(ico.begin() + offset, ico.begin() + offset + size);
      int width = 0, height = 0;
      std::vector<std::uint32_t> pixels;
      ASSERT_TRUE(PngReader(png).Read(&width, &height, &pixels));
      EXPECT_EQ(sizes[i], width);
      EXPECT_EQ(sizes[i], height);
      EXPECT_TRUE(pixels == pictures[i].pixels);
      continue;
    }
    int n = sizes[i];
    std::size_t mask_row = (n + 31) / 32 * 4;
    EXPECT_EQ(Get32(ico, offset), 40u);
    EXPECT_EQ(Get32(ico, offset + 4), std::uint32_t(n));
    EXPECT_EQ(Get32(ico, offset + 8), std::uint32_t(2 * n));
    EXPECT_EQ(Get16(ico, offset + 14), 32u);
    EXPECT_EQ(size, 40 + n * n * 4 + mask_row * n);
    // Rows run bottom-up: the first stored row is the picture's last.
    const Picture& p = pictures[i];
    for (int x = 0; x < n; ++x) ASSERT_EQ(Get32(ico, offset + 40 + 4 * x), At(p, x, n - 1)) << x;
    // The AND mask marks the clear top-left corner and not the solid middle.
    std::size_t mask = offset + 40 + n * n * 4;
    EXPECT_TRUE(ico[mask + (n - 1) * mask_row] & 0x80);
    int mid = n / 2;
    ASSERT_EQ(Alpha(At(p, mid, mid)), 255u);
    EXPECT_FALSE(ico[mask + (n - 1 - mid) * mask_row + mid / 8] & (0x80 >> (mid % 8)));
  }
  EXPECT_EQ(expected_offset, ico.size());
}

TEST(Ico, RefusesPicturesItCannotHold) {
  Picture too_big{257, 257, std::vector<std::uint32_t>(257 * 257)};
  Picture short_pixels{16, 16, std::vector<std::uint32_t>(10)};
  EXPECT_THROW(EncodeIco({too_big}), std::invalid_argument);
  EXPECT_THROW(EncodeIco({short_pixels}), std::invalid_argument);
}

TEST(Png, ReadsBackAsWrittenAndCompresses) {
  Picture noise{37, 23, {}};
  std::uint32_t seed = 12345;
  for (int i = 0; i < 37 * 23; ++i) noise.pixels.push_back(seed = seed * 1103515245u + 12345u);
  Picture flat{300, 200, std::vector<std::uint32_t>(300 * 200, 0xFF3366CC)};
  Picture one{1, 1, {0x80FFFFFF}};
  const struct {
    const char* name;
    Picture picture;
    double mostOfRaw;  // the file against the raw pixels
  } kCases[] = {{"icon", PaintAppIcon(256), 0.15}, {"flat", flat, 0.01}, {"noise", noise, 1.2}, {"one pixel", one, 100}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> png = EncodePng(c.picture.width, c.picture.height, c.picture.pixels.data());
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(PngReader(png).Read(&width, &height, &pixels));
    EXPECT_EQ(width, c.picture.width);
    EXPECT_EQ(height, c.picture.height);
    EXPECT_TRUE(pixels == c.picture.pixels);
    EXPECT_LE(png.size(), c.mostOfRaw * 4 * c.picture.pixels.size());
  }
}

}  // namespace
