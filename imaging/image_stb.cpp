// PNG, BMP and GIF through stb_image, after the whole-picture checks of image_checks.cpp. Only those three loaders are compiled in (JPEG goes to
// libjpeg-turbo), and the picture size is read from the header and checked against the cap before
// stb allocates anything for the pixels.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

#include <climits>
#include <memory>
#include <vector>

#include "imaging/image_decoders.h"

namespace lumora::detail {
namespace {

// stb reserves room for a PNG data chunk as soon as it reads the chunk's declared length, before
// it reads the data: a file of a hundred bytes could make it reserve two gigabytes. Every chunk up
// to the end chunk must fit in the file; a file where one does not is damaged anyway.
bool PngChunksFit(const uint8_t* data, size_t size) {
  size_t pos = 8;  // after the signature
  while (size - pos >= 12) {  // length, type, CRC
    const uint32_t length = (static_cast<uint32_t>(data[pos]) << 24) | (static_cast<uint32_t>(data[pos + 1]) << 16) |
                            (static_cast<uint32_t>(data[pos + 2]) << 8) | data[pos + 3];
    if (length > size - pos - 12) return false;
    if (data[pos + 4] == 'I' && data[pos + 5] == 'E' && data[pos + 6] == 'N' && data[pos + 7] == 'D') return true;
    pos += 12 + static_cast<size_t>(length);
  }
  return false;  // ends without the end chunk, inside a chunk header
}

}  // namespace

// Composes a pixel onto white, as viewers show what is transparent.
inline uint8_t OnWhite(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255); }

bool DecodeStbRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  if (size > INT_MAX) return false;
  const int len = static_cast<int>(size);
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return false;
  const ImageFormat format = DetectImageFormat(data, size);
  if (format == ImageFormat::Bmp && !BmpComplete(data, size, &w, &h)) return false;  // h < 0: top-down rows
  if (w <= 0 || h <= 0) return false;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels) return false;
  if (format == ImageFormat::Png && (!PngChunksFit(data, size) || !PngComplete(data, size))) return false;
  if (format == ImageFormat::Gif && !GifComplete(data, size)) return false;
  // Grey (with or without alpha) stays grey; anything else becomes RGB. 16-bit samples are
  // reduced to 8 bits by stb. The alpha channel is always asked for (a palette or a single
  // colour can be transparent too) and the picture composed onto white.
  const int channels = (comp == 1 || comp == 2) ? 1 : 3;
  const int withAlpha = channels + 1;
  // Owned from here on: the buffer is freed on every way out, also when the sink throws.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, len, &w, &h, &comp, withAlpha),
                                                   stbi_image_free);
  if (!pixels) return false;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels || !sink.Begin(w, h, channels)) return false;
  const size_t stride = static_cast<size_t>(w) * withAlpha;
  std::vector<uint8_t> row(static_cast<size_t>(w) * channels);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = pixels.get() + stride * y;
    uint8_t* out = row.data();
    for (int x = 0; x < w; ++x, in += withAlpha, out += channels) {
      const unsigned a = in[channels];
      for (int c = 0; c < channels; ++c) out[c] = a == 255 ? in[c] : OnWhite(in[c], a);
    }
    sink.Row(y, row.data());
  }
  return true;
}

bool DecodeStbCoverage(const uint8_t* data, size_t size, Image& out, uint64_t maxPixels) {
  out.Clear();
  if (size > INT_MAX) return false;
  const int len = static_cast<int>(size);
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp) || w <= 0 || h <= 0) return false;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels) return false;
  if (size >= 8 && data[0] == 0x89 && data[1] == 'P' && !PngChunksFit(data, size)) return false;
  const bool alpha = comp == 2 || comp == 4;
  const int want = alpha ? 4 : 1;  // stb makes grey from colour by luminance
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, len, &w, &h, &comp, want),
                                                   stbi_image_free);
  if (!pixels || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels || !out.Reset(w, h, 1)) return false;
  const stbi_uc* src = pixels.get();
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = out.Row(y);
    for (int x = 0; x < w; ++x, src += want) dst[x] = src[want - 1];
  }
  return true;
}

}  // namespace lumora::detail
