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

// The written size of a w × h photo: kept when both sides are at most 600; otherwise both divided
// by the larger of w / 600 and h / 600 in double precision and truncated, so 800 × 600 gives
// 599 × 449. Never less than one pixel.
PhotoSize PhotoOutputSize(int w, int h);

class PhotoConverter {
 public:
  // Reads src (format from its content) and puts the JPEG's bytes into jpeg; its size, or nothing
  // when the photo cannot be read (an exception included).
  std::optional<PhotoSize> Encode(const std::string& src, std::string& jpeg);

 private:
  std::string file_;
  Image out_;
  AreaResampler resampler_;
};

}  // namespace lumora
