#pragma once
// Walks over the pieces of the picture containers whose metadata the readers look into: a JPEG's
// marker segments up to the first scan, a PNG's chunks, a WebP file's RIFF chunks. Each piece is
// handed to the visitor with its body; the visitor returns true to stop the walk. A piece whose
// length runs past the data ends the walk. The caller has checked the container's signature.
#include <cstddef>
#include <cstdint>

namespace lumora::chunks {

// visit(marker, body, bodySize) for every segment before the scan (SOS) or the end marker.
template <class Visit>
void JpegSegments(const uint8_t* data, size_t size, Visit&& visit) {
  size_t pos = 2;
  while (pos + 4 <= size && data[pos] == 0xFF) {
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    const size_t length = (data[pos + 2] << 8) | data[pos + 3];
    if (length < 2 || length > size - pos - 2) return;
    if (visit(marker, data + pos + 4, length - 2)) return;
    pos += 2 + length;
  }
}

// visit(type, body, length) for every chunk after the signature (the four-letter type first).
template <class Visit>
void PngChunks(const uint8_t* data, size_t size, Visit&& visit) {
  size_t pos = 8;
  while (size - pos >= 12) {
    const uint32_t length =
        (static_cast<uint32_t>(data[pos]) << 24) | (data[pos + 1] << 16) | (data[pos + 2] << 8) | data[pos + 3];
    if (length > size - pos - 12) return;
    if (visit(data + pos + 4, data + pos + 8, static_cast<size_t>(length))) return;
    pos += 12 + static_cast<size_t>(length);
  }
}

// visit(id, body, length) for every chunk after "RIFF", the size and "WEBP"; bodies are padded
// to an even length.
template <class Visit>
void RiffChunks(const uint8_t* data, size_t size, Visit&& visit) {
  size_t pos = 12;
  while (size - pos >= 8) {
    const uint32_t length = data[pos + 4] | (data[pos + 5] << 8) | (data[pos + 6] << 16) |
                            (static_cast<uint32_t>(data[pos + 7]) << 24);
    if (length > size - pos - 8) return;
    if (visit(data + pos, data + pos + 8, static_cast<size_t>(length))) return;
    pos += 8 + static_cast<size_t>(length) + (length & 1);
  }
}

}  // namespace lumora::chunks
