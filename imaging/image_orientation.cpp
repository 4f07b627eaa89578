/*
 * Finds how a stored picture must be turned from its metadata alone, without decoding pixels.
 * PictureOrientation tells the container by its leading bytes, walks its segments or chunks to the
 * EXIF block and hands the TIFF part to TiffOrientation, which searches the first directory.
 * Absent or malformed data gives 1, so callers need no error path.
 */
#include "imaging/image_orientation.h"

#include <cstring>

#include "imaging/picture_chunks.h"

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
  // Neither reader checks bounds, so an offset must be shown to lie inside the data first.
  auto u16 = [&](size_t at) -> uint32_t {
    return little ? data[at] | (data[at + 1] << 8) : (data[at] << 8) | data[at + 1];
  };
  auto u32 = [&](size_t at) -> uint32_t {
    return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const uint32_t ifd = u32(4);
  // Keeps the two-byte entry count inside the data and the directory clear of the header; size - 2
  // cannot wrap, as size is at least 8.
  if (ifd > size - 2 || ifd < 8) return 1;
  const uint32_t count = u16(ifd);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + size_t{12} * i;
    if (entry + 12 > size) return 1;
    if (u16(entry) != kOrientationTag) continue;
    if (u16(entry + 2) != kTypeShort || u32(entry + 4) != 1) return 1;
    // Big-endian bytes 00 06 00 00 give 6 here, where u32 would give 393216.
    const uint32_t value = u16(entry + 8);  // a short sits at the start of the value field
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

int PictureOrientation(const uint8_t* data, size_t size) {
  int orientation = 1;
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
    // The EXIF block is an APP1 segment near the start.
    chunks::JpegSegments(data, size, [&](uint8_t marker, const uint8_t* body, size_t bodySize) {
      // Other APP1 segments, such as XMP, are passed over: false goes on, true ends the walk.
      if (marker != 0xE1 || bodySize < 6 || std::memcmp(body, "Exif\0\0", 6) != 0) return false;
      orientation = TiffOrientation(body + 6, bodySize - 6);
      return true;
    });
  } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
    chunks::PngChunks(data, size, [&](const uint8_t* type, const uint8_t* body, size_t length) {
      if (std::memcmp(type, "eXIf", 4) == 0) {
        orientation = TiffOrientation(body, length);
        return true;
      }
      // IDAT does not end the search, since eXIf may follow the pixel data.
      return std::memcmp(type, "IEND", 4) == 0;
    });
  } else if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
    // The EXIF chunk holds the TIFF structure (some writers put "Exif\0\0" first).
    chunks::RiffChunks(data, size, [&](const uint8_t* id, const uint8_t* body, size_t length) {
      if (std::memcmp(id, "EXIF", 4) != 0) return false;
      // TIFF offsets count from the byte-order mark, so the prefix must be skipped before parsing.
      orientation = length >= 6 && std::memcmp(body, "Exif\0\0", 6) == 0 ? TiffOrientation(body + 6, length - 6)
                                                                          : TiffOrientation(body, length);
      return true;
    });
  }
  return orientation;
}

}  // namespace lumora
