#include "imaging/image_orientation.h"

#include <cstring>

namespace lumora {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

}  // namespace

int TiffOrientation(const uint8_t* data, size_t size) {
  if (size < 8) return 1;
  bool little;
  if (data[0] == 'I' && data[1] == 'I') little = true;
  else if (data[0] == 'M' && data[1] == 'M') little = false;
  else return 1;
  auto u16 = [&](size_t at) -> uint32_t {
    return little ? data[at] | (data[at + 1] << 8) : (data[at] << 8) | data[at + 1];
  };
  auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const uint32_t ifd = u32(4);
  if (ifd > size - 2 || ifd < 8) return 1;
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + size_t{12} * i;
    if (entry + 12 > size) return 1;
    if (u16(entry) != kOrientationTag) continue;
    if (u16(entry + 2) != kTypeShort || u32(entry + 4) != 1) return 1;
    const uint32_t value = u16(entry + 8);  // a short sits at the start of the value field
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

int PictureOrientation(const uint8_t* data, size_t size) {
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
    // Marker segments up to the first scan; the EXIF block is an APP1 segment near the start.
    size_t pos = 2;
    while (pos + 4 <= size && data[pos] == 0xFF) {
      const uint8_t marker = data[pos + 1];
      if (marker == 0xFF) {  // fill byte
        ++pos;
        continue;
      }
      if (marker == 0xDA || marker == 0xD9) break;
      const size_t length = (data[pos + 2] << 8) | data[pos + 3];
      if (length < 2 || length > size - pos - 2) break;
      const uint8_t* body = data + pos + 4;
      const size_t bodySize = length - 2;
      if (marker == 0xE1 && bodySize >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
        return TiffOrientation(body + 6, bodySize - 6);
      pos += 2 + length;
    }
    return 1;
  }
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    size_t pos = 8;
    while (size - pos >= 12) {
      const uint32_t length = (static_cast<uint32_t>(data[pos]) << 24) | (data[pos + 1] << 16) | (data[pos + 2] << 8) |
                              data[pos + 3];
      if (length > size - pos - 12) break;
      const uint8_t* type = data + pos + 4;
      if (std::memcmp(type, "eXIf", 4) == 0) return TiffOrientation(data + pos + 8, length);
      if (std::memcmp(type, "IEND", 4) == 0) break;
      pos += 12 + static_cast<size_t>(length);
    }
  }
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
    // RIFF chunks; the EXIF chunk holds the TIFF structure (some writers put "Exif\0\0" first).
    size_t pos = 12;
    while (size - pos >= 8) {
      const uint32_t length = data[pos + 4] | (data[pos + 5] << 8) | (data[pos + 6] << 16) |
                              (static_cast<uint32_t>(data[pos + 7]) << 24);
      if (length > size - pos - 8) break;
      if (std::memcmp(data + pos, "EXIF", 4) == 0) {
        const uint8_t* body = data + pos + 8;
        if (length >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0) return TiffOrientation(body + 6, length - 6);
        return TiffOrientation(body, length);
      }
      pos += 8 + static_cast<size_t>(length) + (length & 1);
    }
  }
  return 1;
}

}  // namespace lumora
