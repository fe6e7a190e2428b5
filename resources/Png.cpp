#include "resources/Png.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>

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

// Deflate (RFC 1951) in one block with Huffman codes made for the data, and back references
// found through hash chains over the 32 KB window: small code, and flat pictures shrink to a few
// per cent.
class Deflater {
 public:
  explicit Deflater(std::vector<std::uint8_t>& out) : out_(out) {}

  void Compress(const std::vector<std::uint8_t>& data) {
    std::vector<Token> tokens = Tokens(data);
    std::vector<unsigned> litFreq(286, 0), distFreq(30, 0);
    for (const Token& t : tokens) {
      if (t.distance == 0) {
        ++litFreq[t.value];
      } else {
        ++litFreq[257 + LengthCode(t.value)];
        ++distFreq[DistanceCode(t.distance)];
      }
    }
    litFreq[256] = 1;
    std::vector<int> litLengths = CodeLengths(litFreq, 15), distLengths = CodeLengths(distFreq, 15);
    int hlit = 286, hdist = 30;
    while (hlit > 257 && litLengths[hlit - 1] == 0) --hlit;
    while (hdist > 1 && distLengths[hdist - 1] == 0) --hdist;

    // The two code length lists, run-length coded: 16 repeats the last length 3-6 times, 17 and 18
    // give 3-10 and 11-138 zeros.
    std::vector<int> all(litLengths.begin(), litLengths.begin() + hlit);
    all.insert(all.end(), distLengths.begin(), distLengths.begin() + hdist);
    std::vector<std::pair<int, int>> runs;  // symbol, extra bits' value
    for (std::size_t k = 0; k < all.size();) {
      std::size_t same = 1;
      while (k + same < all.size() && all[k + same] == all[k]) ++same;
      if (all[k] == 0 && same >= 3) {
        std::size_t n = std::min<std::size_t>(same, 138);
        runs.push_back(n >= 11 ? std::make_pair(18, static_cast<int>(n - 11)) : std::make_pair(17, static_cast<int>(n - 3)));
        k += n;
      } else if (all[k] != 0 && same >= 4) {
        runs.push_back({all[k], 0});
        std::size_t n = std::min<std::size_t>(same - 1, 6);
        runs.push_back({16, static_cast<int>(n - 3)});
        k += 1 + n;
      } else {
        runs.push_back({all[k], 0});
        ++k;
      }
    }
    std::vector<unsigned> clFreq(19, 0);
    for (const auto& r : runs) ++clFreq[r.first];
    std::vector<int> clLengths = CodeLengths(clFreq, 7);
    static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && clLengths[kOrder[hclen - 1]] == 0) --hclen;

    Bits(1, 1);  // the one and last block
    Bits(2, 2);  // codes of its own
    Bits(static_cast<std::uint32_t>(hlit - 257), 5);
    Bits(static_cast<std::uint32_t>(hdist - 1), 5);
    Bits(static_cast<std::uint32_t>(hclen - 4), 4);
    for (int k = 0; k < hclen; ++k) Bits(static_cast<std::uint32_t>(clLengths[kOrder[k]]), 3);
    std::vector<std::uint32_t> clCodes = Codes(clLengths);
    for (const auto& r : runs) {
      Code(clCodes[r.first], clLengths[r.first]);
      if (r.first >= 16) Bits(static_cast<std::uint32_t>(r.second), r.first == 16 ? 2 : r.first == 17 ? 3 : 7);
    }
    std::vector<std::uint32_t> litCodes = Codes(litLengths), distCodes = Codes(distLengths);
    for (const Token& t : tokens) {
      if (t.distance == 0) {
        Code(litCodes[t.value], litLengths[t.value]);
        continue;
      }
      int l = LengthCode(t.value), d = DistanceCode(t.distance);
      Code(litCodes[257 + l], litLengths[257 + l]);
      Bits(static_cast<std::uint32_t>(t.value - kLengthBase[l]), kLengthExtra[l]);
      Code(distCodes[d], distLengths[d]);
      Bits(static_cast<std::uint32_t>(t.distance - kDistanceBase[d]), d < 4 ? 0 : d / 2 - 1);
    }
    Code(litCodes[256], litLengths[256]);  // end of block
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(bits_));
  }

 private:
  static constexpr int kWindow = 32768;
  static constexpr int kHashSize = 1 << 15;
  static constexpr int kMaxChain = 256;
  static constexpr int kMaxMatch = 258;
  static constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                            33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                            1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};

  // A literal byte (distance 0) or a back reference of `value` bytes.
  struct Token {
    std::uint16_t value;
    std::uint16_t distance;
  };

  static int LengthCode(int length) {
    int l = 28;
    while (kLengthBase[l] > length) --l;
    return l;
  }
  static int DistanceCode(int distance) {
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    return d;
  }

  static std::vector<Token> Tokens(const std::vector<std::uint8_t>& data) {
    std::vector<Token> tokens;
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
        tokens.push_back({static_cast<std::uint16_t>(bestLength), static_cast<std::uint16_t>(bestDistance)});
        step = bestLength;
      } else {
        tokens.push_back({data[i], 0});
      }
      for (int k = 0; k < step; ++k, ++i) {
        if (i + 2 >= n) continue;
        std::size_t h = hash(i);
        prev[i % kWindow] = head[h];
        head[h] = static_cast<int>(i);
      }
    }
    return tokens;
  }

  // Huffman code lengths of at most `limit` bits for these symbol counts (0: unused). Counts are
  // halved until the tree is flat enough; at least two symbols get a code.
  static std::vector<int> CodeLengths(std::vector<unsigned> freq, int limit) {
    const int n = static_cast<int>(freq.size());
    int used = 0;
    for (unsigned f : freq) used += f > 0;
    for (int k = 0; used < 2 && k < n; ++k)
      if (freq[k] == 0) freq[k] = 1, ++used;
    for (;;) {
      using Node = std::pair<unsigned long, int>;
      std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
      std::vector<int> parent(2 * static_cast<std::size_t>(n), -1);
      for (int k = 0; k < n; ++k)
        if (freq[k]) queue.push({freq[k], k});
      int next = n;
      while (queue.size() > 1) {
        Node a = queue.top();
        queue.pop();
        Node b = queue.top();
        queue.pop();
        parent[a.second] = parent[b.second] = next;
        queue.push({a.first + b.first, next++});
      }
      std::vector<int> lengths(n, 0);
      int longest = 0;
      for (int k = 0; k < n; ++k) {
        if (!freq[k]) continue;
        for (int p = parent[k]; p >= 0; p = parent[p]) ++lengths[k];
        longest = std::max(longest, lengths[k]);
      }
      if (longest <= limit) return lengths;
      for (unsigned& f : freq)
        if (f) f = (f + 1) / 2;
    }
  }

  // The canonical codes of these lengths.
  static std::vector<std::uint32_t> Codes(const std::vector<int>& lengths) {
    int count[16] = {};
    for (int l : lengths) ++count[l];
    count[0] = 0;
    std::uint32_t next[16] = {}, code = 0;
    for (int bits = 1; bits < 16; ++bits) next[bits] = code = (code + count[bits - 1]) << 1;
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t k = 0; k < lengths.size(); ++k)
      if (lengths[k]) codes[k] = next[lengths[k]]++;
    return codes;
  }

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
