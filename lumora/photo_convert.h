#pragma once
// Turning one photo into the generated folder's JPEG: at most 600 pixels on the longer side,
// area-averaged, quality 90. The converter keeps its buffers from photo to photo, and a photo is
// shrunk while it is decoded, row by row, so it never exists in memory at full size.
#include <optional>
#include <string>

#include "imaging/area_resampler.h"
#include "imaging/image.h"

namespace lumora {

inline constexpr int kMaxPhotoSide = 600;
inline constexpr int kPhotoJpegQuality = 90;

struct PhotoSize {
  int width = 0, height = 0;
  friend bool operator==(PhotoSize a, PhotoSize b) { return a.width == b.width && a.height == b.height; }
};

// The written size of a w × h photo: kept when both sides are at most maxSide (600 unless the
// photo frame is larger, see photo_size.h); otherwise both divided by the larger of w / maxSide
// and h / maxSide in double precision and truncated, so 800 × 600 gives 599 × 449 at 600. Never
// less than one pixel.
PhotoSize PhotoOutputSize(int w, int h, int maxSide = kMaxPhotoSide);

// How a JPEG larger than its output is decoded. Shrink-on-load lets the decoder reduce it in the DCT
// domain (1/2, 1/4, 1/8) to the smallest size that still covers the output in both directions, and
// area-averages that to the output: a fraction of the full decode's work and memory, within a
// fraction of a grey level of the full decode's average. Full decodes every pixel first: the
// reference that figure is measured against.
enum class PhotoDecode { ShrinkOnLoad, Full };

class PhotoConverter {
 public:
  explicit PhotoConverter(PhotoDecode decode = PhotoDecode::ShrinkOnLoad, int maxSide = kMaxPhotoSide)
      : decode_(decode), maxSide_(maxSide) {}

  // Reads src (format from its content) and puts the JPEG's bytes into jpeg; its size, or nothing
  // when the photo cannot be read (an exception included).
  std::optional<PhotoSize> Encode(const std::string& src, std::string& jpeg);

  // The picture Encode writes for a photo's bytes, before the JPEG encoding: PhotoOutputSize of the
  // photo's own size and maxSide. Null when it cannot be read; valid until the next call.
  const Image* Shrink(const void* data, size_t size);

 private:
  PhotoDecode decode_;
  int maxSide_;
  std::string file_;
  Image out_;
  AreaResampler resampler_;
};

}  // namespace lumora
