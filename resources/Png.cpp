#include "resources/Png.h"

#include <cstdio>
#include <cstdlib>

namespace resources {
namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  static std::uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
  Put32(out, static_cast<std::uint32_t>(body.size()));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// Each row filtered the way that makes its bytes smallest (sum of their signed values), which is
// what lets the matches and short codes of the compressor find the flat areas of a picture.
std::vector<std::uint8_t> FilteredRows(int width, int height, const std::uint32_t* pixels) {
  const std::size_t stride = 4 * static_cast<std::size_t>(width);
  std::vector<std::uint8_t> prior(stride, 0), row(stride), out, best, trial(stride);
  out.reserve(static_cast<std::size_t>(height) * (1 + stride));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      row[4 * x] = static_cast<std::uint8_t>(p >> 16);
      row[4 * x + 1] = static_cast<std::uint8_t>(p >> 8);
      row[4 * x + 2] = static_cast<std::uint8_t>(p);
      row[4 * x + 3] = static_cast<std::uint8_t>(p >> 24);
    }
    unsigned long bestCost = ~0UL;
    int bestFilter = 0;
    for (int filter = 0; filter < 5; ++filter) {
      unsigned long cost = 0;
      for (std::size_t i = 0; i < stride; ++i) {
        int a = i >= 4 ? row[i - 4] : 0, b = prior[i], c = i >= 4 ? prior[i - 4] : 0;
        int predicted = 0;
        switch (filter) {
          case 1: predicted = a; break;
          case 2: predicted = b; break;
          case 3: predicted = (a + b) / 2; break;
          case 4: {
            int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
            predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
          }
          default: break;
        }
        trial[i] = static_cast<std::uint8_t>(row[i] - predicted);
        cost += static_cast<unsigned long>(std::abs(static_cast<std::int8_t>(trial[i])));
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestFilter = filter;
        best = trial;
      }
    }
    out.push_back(static_cast<std::uint8_t>(bestFilter));
    out.insert(out.end(), best.begin(), best.end());
    prior = row;
  }
  return out;
}

// Deflate (RFC 1951) with the fixed Huffman codes and back references found through hash chains
// over the 32 KB window: small code, and flat pictures shrink to a few per cent.
class Deflater {
 public:
  explicit Deflater(std::vector<std::uint8_t>& out) : out_(out) {}

  void Compress(const std::vector<std::uint8_t>& data) {
    Bits(1, 1);  // the one and last block
    Bits(1, 2);  // fixed codes
    std::vector<int> head(kHashSize, -1), prev(kWindow, -1);
    const std::size_t n = data.size();
    auto hash = [&](std::size_t i) {
      return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & (kHashSize - 1);
    };
    std::size_t i = 0;
    while (i < n) {
      int bestLength = 0, bestDistance = 0;
      if (i + 2 < n) {
        int chain = kMaxChain;
        for (int j = head[hash(i)]; j >= 0 && i - j <= kWindow && chain-- > 0; j = prev[j % kWindow]) {
          int length = 0;
          while (length < kMaxMatch && i + length < n && data[j + length] == data[i + length]) ++length;
          if (length > bestLength) {
            bestLength = length;
            bestDistance = static_cast<int>(i - j);
            if (length == kMaxMatch) break;
          }
        }
      }
      int step = 1;
      if (bestLength >= 3) {
        Match(bestLength, bestDistance);
        step = bestLength;
      } else {
        Literal(data[i]);
      }
      for (int k = 0; k < step; ++k, ++i) {
        if (i + 2 >= n) continue;
        std::size_t h = hash(i);
        prev[i % kWindow] = head[h];
        head[h] = static_cast<int>(i);
      }
    }
    Symbol(256);  // end of block
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(bits_));
  }

 private:
  static constexpr int kWindow = 32768;
  static constexpr int kHashSize = 1 << 15;
  static constexpr int kMaxChain = 256;
  static constexpr int kMaxMatch = 258;

  // value's low `count` bits, first bit first
  void Bits(std::uint32_t value, int count) {
    bits_ |= value << count_;
    count_ += count;
    while (count_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }

  // a Huffman code goes out from its most significant bit
  void Code(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int k = 0; k < length; ++k) reversed |= ((code >> k) & 1) << (length - 1 - k);
    Bits(reversed, length);
  }

  void Symbol(int s) {
    if (s < 144)
      Code(0x30 + s, 8);
    else if (s < 256)
      Code(0x190 + s - 144, 9);
    else if (s < 280)
      Code(s - 256, 7);
    else
      Code(0xC0 + s - 280, 8);
  }

  void Literal(std::uint8_t byte) { Symbol(byte); }

  void Match(int length, int distance) {
    static const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                        33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
    int l = 28;
    while (kLengthBase[l] > length) --l;
    Symbol(257 + l);
    Bits(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    Code(static_cast<std::uint32_t>(d), 5);
    Bits(static_cast<std::uint32_t>(distance - kDistanceBase[d]), d < 4 ? 0 : d / 2 - 1);
  }

  std::vector<std::uint8_t>& out_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::uint32_t* pixels) {
  std::vector<std::uint8_t> raw = FilteredRows(width, height, pixels);
  std::vector<std::uint8_t> z = {0x78, 0x01};  // zlib header: deflate, 32 KB window
  Deflater(z).Compress(raw);
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Put32(ihdr, static_cast<std::uint32_t>(width));
  Put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

bool WritePng(const std::string& path, int width, int height, const std::uint32_t* pixels) {
  std::vector<std::uint8_t> bytes = EncodePng(width, height, pixels);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace resources
