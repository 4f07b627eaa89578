// PNG, BMP and GIF through stb_image. Only those three loaders are compiled in (JPEG goes to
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

#include "imaging/image_decoders.h"

namespace lumora::detail {

bool DecodeStbRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  if (size > INT_MAX) return false;
  const int len = static_cast<int>(size);
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp) || w <= 0 || h <= 0) return false;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels) return false;
  // Grey (with or without alpha) stays grey; anything else becomes RGB. 16-bit samples are
  // reduced to 8 bits by stb.
  const int channels = (comp == 1 || comp == 2) ? 1 : 3;
  // Owned from here on: the buffer is freed on every way out, also when the sink throws.
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, len, &w, &h, &comp, channels),
                                                   stbi_image_free);
  if (!pixels) return false;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels || !sink.Begin(w, h, channels)) return false;
  const size_t stride = static_cast<size_t>(w) * channels;
  for (int y = 0; y < h; ++y) sink.Row(y, pixels.get() + stride * y);
  return true;
}

}  // namespace lumora::detail
