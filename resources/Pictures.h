// The program's pictures, painted from code: the two image lists, the main icon, and the
// .ico file made of the main icon.
#pragma once
#include <cstdint>
#include <vector>

namespace resources {

// width*height pixels 0xAARRGGBB with straight (not premultiplied) alpha, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

constexpr int kLargePictureCount = 22;  // 32x32
constexpr int kSmallPictureCount = 20;  // 24x24
constexpr int kLargePictureSize = 32;
constexpr int kSmallPictureSize = 24;

// Pictures of the large list with a fixed use.
enum LargePicture {
  kLargeWebSite = 8,
  kLargeAbout = 9,
  kLargeStart = 11,
  kLargePause = 12,
  kLargeChatTab = 21,
};

// Pictures of the small list with a fixed use.
enum SmallPicture {
  kSmallCheckUpdate = 2,
  kSmallAutoStart = 3,
  kSmallDetails = 4,
  kSmallRunning = 11,  // notification area while running (red)
  kSmallPaused = 16,   // notification area while paused (blue), same shape as kSmallRunning
  kSmallForum = 17,
  kSmallShowWindow = 18,
  kSmallExit = 19,
};

// index 0..kLargePictureCount-1; any other index gives an empty 32x32 picture.
Picture PaintLargePicture(int index);
// index 0..kSmallPictureCount-1; any other index gives an empty 24x24 picture.
Picture PaintSmallPicture(int index);
// The main icon, size x size pixels (drawn for 16, 24, 32, 48 and 256; other sizes are
// scaled from the nearest design).
Picture PaintAppIcon(int size);

// An .ico file holding the given square pictures, smallest first as given: PNG from 16x16 up,
// 32-bit bitmaps with an AND mask below that. Pictures larger than 256 are not allowed.
std::vector<std::uint8_t> EncodeIco(const std::vector<Picture>& pictures);

}  // namespace resources
