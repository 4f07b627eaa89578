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

// The same PNG with a chunk put in right after the header (PLTE, tRNS, eXIf, iCCP...).
inline std::string WithPngChunk(const std::string& png, const char* type, const std::string& data) {
  std::string chunk;
  PngChunk(chunk, type, data);
  return png.substr(0, 33) + chunk + png.substr(33);
}

// A TIFF structure (as EXIF blocks hold) whose first directory has the orientation tag;
// type and count can be made wrong.
inline std::string OrientationTiff(int orientation, bool bigEndian = false, uint16_t type = 3, uint32_t count = 1) {
  auto u16 = [&](uint32_t v) {
    return bigEndian ? std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}
                     : std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  auto u32 = [&](uint32_t v) { return bigEndian ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16); };
  std::string tiff = bigEndian ? "MM" : "II";
  tiff += u16(42) + u32(8);
  tiff += u16(2);                                                   // two entries
  tiff += u16(0x010F) + u16(2) + u32(4) + std::string("Cam", 4);    // the maker, before it
  tiff += u16(0x0112) + u16(type) + u32(count) + u16(static_cast<uint32_t>(orientation)) + u16(0);
  tiff += u32(0);
  return tiff;
}

// The picture with an orientation tag: an APP1 EXIF segment after a JPEG's start marker, or an
// eXIf chunk in a PNG.
inline std::string WithOrientation(const std::string& picture, const std::string& tiff) {
  if (picture.compare(0, 2, "\xFF\xD8") == 0) {
    std::string body = std::string("Exif\0\0", 6) + tiff;
    size_t length = body.size() + 2;
    return picture.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body +
           picture.substr(2);
  }
  return WithPngChunk(picture, "eXIf", tiff);
}

// The picture with an ICC profile: APP2 "ICC_PROFILE" segments after a JPEG's start marker (the
// profile split into parts of at most partBytes), or an iCCP chunk in a PNG.
inline std::string WithProfile(const std::string& picture, const std::string& icc, size_t partBytes = 60000) {
  if (picture.compare(0, 2, "\xFF\xD8") == 0) {
    std::string segments;
    const size_t parts = (icc.size() + partBytes - 1) / partBytes;
    for (size_t i = 0; i < parts; ++i) {
      std::string body = std::string("ICC_PROFILE\0", 12) + static_cast<char>(i + 1) + static_cast<char>(parts) +
                         icc.substr(i * partBytes, partBytes);
      size_t length = body.size() + 2;
      segments += std::string("\xFF\xE2") + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
    }
    return picture.substr(0, 2) + segments + picture.substr(2);
  }
  std::vector<Bytef> z(compressBound(static_cast<uLong>(icc.size())));
  uLongf zlen = static_cast<uLongf>(z.size());
  compress(z.data(), &zlen, reinterpret_cast<const Bytef*>(icc.data()), static_cast<uLong>(icc.size()));
  return WithPngChunk(picture, "iCCP", std::string("photo\0\0", 7) + std::string(reinterpret_cast<char*>(z.data()), zlen));
}

// A GIF of w × h pixels, one frame, palette entries as RGB bytes; indices one a pixel. The LZW
// data sends a clear code before every index, so its codes keep their width (a valid stream
// that any decoder reads). transparent >= 0 adds a control block naming that index.
inline std::string MakeGif(int w, int h, const std::string& palette, const std::vector<int>& indices,
                           int transparent = -1, int minCodeSize = 2) {
  size_t entries = palette.size() / 3;
  int depth = 0;
  while ((size_t{2} << depth) < entries) ++depth;
  std::string gif = "GIF89a";
  gif += static_cast<char>(w & 0xFF);
  gif += static_cast<char>(w >> 8);
  gif += static_cast<char>(h & 0xFF);
  gif += static_cast<char>(h >> 8);
  gif += static_cast<char>(0x80 | depth);
  gif += std::string(2, '\0');
  gif += palette + std::string(3 * ((size_t{2} << depth) - entries), '\0');
  if (transparent >= 0) gif += std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(transparent) + '\0';
  gif += std::string("\x2C\0\0\0\0", 5);
  gif += static_cast<char>(w & 0xFF);
  gif += static_cast<char>(w >> 8);
  gif += static_cast<char>(h & 0xFF);
  gif += static_cast<char>(h >> 8);
  gif += '\0';
  gif += static_cast<char>(minCodeSize);
  const int clear = 1 << minCodeSize, width = minCodeSize + 1;
  std::string bytes;
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  };
  for (int index : indices) {
    put(clear);
    put(index);
  }
  put(clear + 1);
  if (bits) bytes += static_cast<char>(acc & 0xFF);
  for (size_t at = 0; at < bytes.size(); at += 255) {
    std::string block = bytes.substr(at, 255);
    gif += static_cast<char>(block.size());
    gif += block;
  }
  gif += std::string("\0;", 2);
  return gif;
}

// An uncompressed BMP of 1, 4 or 8 bits a pixel with the given palette (RGB bytes) and indices;
// topDown stores the rows first to last with a negative height.
inline std::string MakePaletteBmp(int w, int h, int bits, const std::string& palette, const std::vector<int>& indices,
                                  bool topDown = false) {
  const size_t colours = palette.size() / 3;
  const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  const uint32_t offset = static_cast<uint32_t>(54 + colours * 4);
  std::string bmp(offset + stride * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(topDown ? -h : h));
  bmp[26] = 1;
  bmp[28] = static_cast<char>(bits);
  put32(46, static_cast<uint32_t>(colours));
  for (size_t i = 0; i < colours; ++i) {
    bmp[54 + i * 4] = palette[i * 3 + 2];
    bmp[54 + i * 4 + 1] = palette[i * 3 + 1];
    bmp[54 + i * 4 + 2] = palette[i * 3];
  }
  for (int y = 0; y < h; ++y) {
    size_t row = offset + stride * (topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      size_t bit = static_cast<size_t>(x) * bits;
      uint8_t v = static_cast<uint8_t>(indices[static_cast<size_t>(y * w + x)]);
      bmp[row + bit / 8] = static_cast<char>(bmp[row + bit / 8] | (v << (8 - bits - bit % 8)));
    }
  }
  return bmp;
}

}  // namespace lumora::test
