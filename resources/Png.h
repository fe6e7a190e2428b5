// Writes 32-bit pictures as PNG files (filtered rows, compressed by zlib).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace resources {

// pixels: width*height values 0xAARRGGBB, rows top to bottom. Returns false when the file
// cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::uint32_t* pixels);

// The PNG file as bytes (same encoding as WritePng).
std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint32_t* pixels);

}  // namespace resources
