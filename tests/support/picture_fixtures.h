#pragma once
// Small pictures made in the tests: patterned images and hand-built PNG files (for bit depths and
// colour types our own encoders do not write).
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace lumora::test {

// A picture whose pixels differ from their neighbours, so a wrong position shows.
inline Image Pattern(int w, int h, int channels = 3, uint32_t seed = 1) {
  Image img = Image::Create(w, h, channels);
  uint32_t s = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * channels; ++x) {
      s = s * 1103515245u + 12345u;
      img.Row(y)[x] = static_cast<uint8_t>((s >> 16) ^ (x * 7 + y * 13));
    }
  return img;
}

inline void PutBe32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PngChunk(std::string& png, const char* type, const std::string& data) {
  PutBe32(png, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  PutBe32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A PNG of the given colour type (0 grey, 2 RGB, 4 grey+alpha, 6 RGBA) and bit depth; rows are the
// raw samples (big-endian for 16 bits), each gets filter byte 0.
inline std::string MakePng(uint32_t w, uint32_t h, int colorType, int bitDepth, const std::vector<std::string>& rows) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBe32(ihdr, w);
  PutBe32(ihdr, h);
  ihdr += static_cast<char>(bitDepth);
  ihdr += static_cast<char>(colorType);
  ihdr += std::string(3, '\0');
  PngChunk(png, "IHDR", ihdr);
  std::string raw;
  for (const std::string& r : rows) raw += '\0' + r;
  std::vector<Bytef> z(compressBound(static_cast<uLong>(raw.size())));
  uLongf zlen = static_cast<uLongf>(z.size());
  compress(z.data(), &zlen, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  PngChunk(png, "IDAT", std::string(reinterpret_cast<char*>(z.data()), zlen));
  PngChunk(png, "IEND", "");
  return png;
}

}  // namespace lumora::test
