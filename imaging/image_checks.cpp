// Whole-picture checks for the formats stb_image reads. stb fills what a file lacks with zeros
// (a copy cut short comes out with a black band) and looks up palette indices beyond the palette
// in memory it never wrote; these checks walk each format's own structure first and refuse such
// a file before it is decoded.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/image_decoders.h"

namespace lumora::detail {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t Be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// ---- PNG ----

// Undoes one row's filter in place; prev is the unfiltered row above (zeros for the first).
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
  for (size_t i = 0; i < n; ++i) {
    int left = i >= bpp ? row[i - bpp] : 0, up = prev[i], corner = i >= bpp ? prev[i - bpp] : 0;
    int add = 0;
    switch (filter) {
      case 0: break;
      case 1: add = left; break;
      case 2: add = up; break;
      case 3: add = (left + up) / 2; break;
      case 4: {
        int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
        add = (pa <= pb && pa <= pc) ? left : pb <= pc ? up : corner;
        break;
      }
      default: return false;
    }
    row[i] = static_cast<uint8_t>(row[i] + add);
  }
  return true;
}

struct PassSize {
  uint32_t width, height;
};

std::vector<PassSize> Passes(uint32_t w, uint32_t h, bool interlaced) {
  if (!interlaced) return {{w, h}};
  static const int kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  static const int kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  std::vector<PassSize> out;
  for (int p = 0; p < 7; ++p) {
    uint32_t pw = w > static_cast<uint32_t>(kStart[p][0]) ? (w - kStart[p][0] + kStep[p][0] - 1) / kStep[p][0] : 0;
    uint32_t ph = h > static_cast<uint32_t>(kStart[p][1]) ? (h - kStart[p][1] + kStep[p][1] - 1) / kStep[p][1] : 0;
    if (pw && ph) out.push_back({pw, ph});
  }
  return out;
}

}  // namespace

bool PngComplete(const uint8_t* data, size_t size) {
  if (size < 33 || Be32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = Be32(data + 16), h = Be32(data + 20);
  const int depth = data[24], type = data[25];
  const bool interlaced = data[28] == 1;
  static const int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  if (type > 6 || kChannels[type] == 0 || w == 0 || h == 0) return false;
  const uint64_t bitsPerPixel = static_cast<uint64_t>(depth) * kChannels[type];
  const bool palette = type == 3;

  uint64_t expected = 0;
  for (const PassSize& p : Passes(w, h, interlaced)) expected += p.height * (1 + (p.width * bitsPerPixel + 7) / 8);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  // A palette picture is kept whole (one byte a pixel at most) to look at its indices; any
  // other is only counted.
  std::vector<uint8_t> raw(palette ? static_cast<size_t>(expected) : 65536);
  uint64_t produced = 0;
  size_t paletteCount = 0;
  bool ended = false, ok = true;
  size_t pos = 8;
  while (ok && !ended && size - pos >= 12) {
    const uint32_t length = Be32(data + pos);
    if (length > size - pos - 12) break;
    const uint8_t* type4 = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    if (std::memcmp(type4, "PLTE", 4) == 0) paletteCount = length / 3;
    if (std::memcmp(type4, "IEND", 4) == 0) break;
    if (std::memcmp(type4, "IDAT", 4) == 0) {
      zs.next_in = const_cast<Bytef*>(body);
      zs.avail_in = length;
      while (zs.avail_in > 0 && !ended) {
        size_t at = palette ? static_cast<size_t>(produced) : 0;
        size_t room = raw.size() - at;
        if (room == 0) {  // more data than the picture holds: keep reading, count nothing more
          if (!palette) break;
          ended = true;
          break;
        }
        zs.next_out = raw.data() + at;
        zs.avail_out = static_cast<uInt>(room);
        int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        if (rc == Z_STREAM_END) ended = true;
        else if (rc != Z_OK) { ok = false; break; }
      }
    }
    pos += 12 + static_cast<size_t>(length);
  }
  inflateEnd(&zs);
  if (!ok || produced < expected) return false;
  if (!palette) return true;
  if (paletteCount == 0) return false;

  // Unfilter each pass (one byte a pixel step for every palette depth) and look at each index.
  size_t at = 0;
  for (const PassSize& p : Passes(w, h, interlaced)) {
    const size_t rowBytes = static_cast<size_t>((p.width * bitsPerPixel + 7) / 8);
    std::vector<uint8_t> zero(rowBytes, 0);
    const uint8_t* prev = zero.data();
    for (uint32_t y = 0; y < p.height; ++y) {
      uint8_t filter = raw[at];
      uint8_t* row = raw.data() + at + 1;
      if (!Unfilter(filter, row, prev, rowBytes, 1)) return false;
      for (uint32_t x = 0; x < p.width; ++x) {
        size_t bit = static_cast<size_t>(x) * depth;
        unsigned index = depth == 8 ? row[x] : (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        if (index >= paletteCount) return false;
      }
      prev = row;
      at += 1 + rowBytes;
    }
  }
  return true;
}

// ---- BMP ----

bool BmpComplete(const uint8_t* data, size_t size, int* width, int* height) {
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t offset = Le32(data + 10), headerSize = Le32(data + 14);
  int64_t w = 0, h = 0;
  int bits = 0;
  uint32_t compression = 0, masks = 0, entryBytes = 4;
  if (headerSize == 12) {
    w = Le16(data + 18);
    h = Le16(data + 20);
    bits = Le16(data + 24);
    entryBytes = 3;
  } else if (headerSize >= 40 && size >= 14 + 40) {
    w = static_cast<int32_t>(Le32(data + 18));
    h = static_cast<int32_t>(Le32(data + 22));  // negative: rows stored top-down
    bits = Le16(data + 28);
    compression = Le32(data + 30);
    if (headerSize == 40 && (compression == 3 || compression == 6)) masks = compression == 3 ? 12 : 16;
  } else {
    return false;
  }
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  if (compression != 0 && compression != 3 && compression != 6) return false;  // RLE is not read
  const uint64_t rowBytes = (static_cast<uint64_t>(w) * bits + 7) / 8;
  const uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  // The last row may lack its padding; nothing else may be missing.
  if (offset > size || stride * (h - 1) + rowBytes > size - offset) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  if (bits > 8) return true;
  if (bits != 1 && bits != 4 && bits != 8) return false;
  // The palette is what lies between the headers and the pixels, as the decoder reads it.
  const uint64_t paletteAt = 14 + static_cast<uint64_t>(headerSize) + masks;
  if (offset < paletteAt) return false;
  const uint64_t colours = (offset - paletteAt) / entryBytes;
  if (colours == 0) return false;
  if (colours >= (1u << bits)) return true;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = data + offset + stride * y;
    for (int64_t x = 0; x < w; ++x) {
      uint64_t bit = static_cast<uint64_t>(x) * bits;
      unsigned index = bits == 8 ? row[x] : (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      if (index >= colours) return false;
    }
  }
  return true;
}

// ---- GIF ----

// The first frame: every sub-block there, the LZW data decoding to the whole frame, and each
// index inside the frame's colour table (the transparent one may lie beyond it: it shows nothing).
bool GifComplete(const uint8_t* data, size_t size) {
  if (size < 13) return false;
  size_t pos = 13;
  size_t tableSize = 0;
  if (data[10] & 0x80) {
    tableSize = size_t{2} << (data[10] & 7);
    pos += 3 * tableSize;
  }
  int transparent = -1;
  for (;;) {
    if (pos >= size) return false;
    uint8_t tag = data[pos++];
    if (tag == 0x2C) break;
    if (tag != 0x21 || pos >= size) return false;  // the trailer or junk before any frame
    uint8_t label = data[pos++];
    if (label == 0xF9 && pos + 5 <= size && data[pos] >= 4 && (data[pos + 1] & 1)) transparent = data[pos + 4];
    while (pos < size && data[pos] != 0) pos += 1 + data[pos];
    if (pos >= size) return false;
    ++pos;
  }
  if (size - pos < 9) return false;
  const uint32_t fw = Le16(data + pos + 4), fh = Le16(data + pos + 6);
  const uint8_t packed = data[pos + 8];
  pos += 9;
  if (packed & 0x80) {
    tableSize = size_t{2} << (packed & 7);
    pos += 3 * tableSize;
  }
  if (pos >= size || fw == 0 || fh == 0 || tableSize == 0) return false;
  const int minSize = data[pos++];
  if (minSize < 1 || minSize > 11) return false;
  std::vector<uint8_t> lzw;
  while (pos < size && data[pos] != 0) {
    size_t n = data[pos];
    if (n > size - pos - 1) return false;  // a sub-block cut short
    lzw.insert(lzw.end(), data + pos + 1, data + pos + 1 + n);
    pos += 1 + n;
  }
  if (pos >= size) return false;  // no terminator: the file ends inside the frame

  const uint64_t total = uint64_t{fw} * fh;
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<uint32_t> length(4096, 1);
  int codeSize = minSize + 1, next = clear + 2, prev = -1;
  uint64_t pixels = 0, bitPos = 0;
  const uint64_t bitCount = uint64_t{lzw.size()} * 8;
  auto rootOk = [&](int code) { return static_cast<size_t>(code) < tableSize || code == transparent; };
  while (pixels < total) {
    if (bitPos + codeSize > bitCount) return false;  // the data ends before the frame does
    int code = 0;
    for (int i = 0; i < codeSize; ++i, ++bitPos) code |= ((lzw[bitPos / 8] >> (bitPos % 8)) & 1) << i;
    if (code == clear) {
      codeSize = minSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (code == end) return false;  // ended before the whole frame
    if (prev < 0) {
      if (code >= clear || !rootOk(code)) return false;
      pixels += 1;
    } else if (code < next) {
      if (code < clear && !rootOk(code)) return false;
      pixels += length[code];
      if (next < 4096) length[next++] = length[prev] + 1;
    } else if (code == next && next < 4096) {
      pixels += length[prev] + 1;
      length[next++] = length[prev] + 1;
    } else {
      return false;
    }
    if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    prev = code;
  }
  return true;
}

}  // namespace lumora::detail
