// WebP through libwebp: lossy and lossless, with or without alpha (composed onto white, as for
// PNG and GIF). An animation is refused (the photo is skipped), as is a file whose data ends early.
#include <webp/decode.h>

#include <memory>
#include <vector>

#include "imaging/image_decoders.h"

namespace lumora::detail {

bool DecodeWebpRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return false;
  if (features.has_animation || features.width <= 0 || features.height <= 0) return false;
  const int w = features.width, h = features.height;
  if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > maxPixels) return false;
  // The decoder fills a buffer of ours, so nothing it allocates outlives a failure.
  const int channels = features.has_alpha ? 4 : 3;
  const size_t stride = static_cast<size_t>(w) * channels;
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(h));
  const uint8_t* ok = features.has_alpha ? WebPDecodeRGBAInto(data, size, pixels.data(), pixels.size(), static_cast<int>(stride))
                                         : WebPDecodeRGBInto(data, size, pixels.data(), pixels.size(), static_cast<int>(stride));
  if (!ok || !sink.Begin(w, h, 3)) return false;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = pixels.data() + stride * y;
    if (channels == 3) {
      sink.Row(y, in);
      continue;
    }
    for (int x = 0; x < w; ++x, in += 4) {
      const unsigned a = in[3];
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((in[c] * a + 255 * (255 - a) + 127) / 255);
    }
    sink.Row(y, row.data());
  }
  return true;
}

}  // namespace lumora::detail
