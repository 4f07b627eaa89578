#include "lumora/photo_convert.h"

#include <cstring>
#include <exception>

#include "base/files.h"
#include "imaging/image_codec.h"
#include "imaging/image_orientation.h"

namespace lumora {

PhotoSize PhotoOutputSize(int w, int h, int maxSide) {
  if (maxSide < 1) maxSide = kMaxPhotoSide;
  if (w <= maxSide && h <= maxSide) return {w, h};
  // The factor is 1 / maxSide as a double (for 600 exactly 0.0016666666666666668), multiplied, so
  // the truncation below matches bit for bit.
  const double factor = 1.0 / maxSide;
  const double sx = w * factor, sy = h * factor;
  const double scale = sx > sy ? sx : sy;
  int nw = static_cast<int>(w / scale), nh = static_cast<int>(h / scale);
  // A strip far longer than wide would truncate to nothing.
  return {nw < 1 ? 1 : nw, nh < 1 ? 1 : nh};
}

namespace {

// Takes decoded rows as the photo stores them (sideways, in its own colours): straight into the
// output when the size stays, through the area resampler when it shrinks. The output's size
// follows from the upright photo's size, also when the decoder hands over a reduced one; the
// small result is turned upright and converted to sRGB afterwards, where that costs least.
class ShrinkSink : public ImageRowSink {
 public:
  ShrinkSink(Image& out, AreaResampler& resampler, PhotoDecode decode, int orientation, int maxSide)
      : out_(out),
        resampler_(resampler),
        decode_(decode),
        swap_(OrientationSwapsSides(orientation)),
        maxSide_(maxSide) {}
  int ReducedScale(int width, int height) override {
    fullW_ = width;
    fullH_ = height;
    const PhotoSize size = StoredOutputSize(width, height);
    scale_ = decode_ == PhotoDecode::ShrinkOnLoad ? ShrinkOnLoadScale(width, height, size.width, size.height) : 1;
    return scale_;
  }
  bool Begin(int width, int height, int channels) override {
    if (scale_ > 1) {  // reduced by the decoder: the output follows from the photo's own size
      if (width != ReducedSide(fullW_, scale_) || height != ReducedSide(fullH_, scale_)) return false;
      const PhotoSize size = StoredOutputSize(fullW_, fullH_);
      shrink_ = true;
      return out_.Reset(size.width, size.height, channels) &&
             resampler_.StartReduced(fullW_, fullH_, scale_, &out_);
    }
    const PhotoSize size = StoredOutputSize(width, height);
    if (!out_.Reset(size.width, size.height, channels)) return false;
    shrink_ = size.width != width || size.height != height;
    return !shrink_ || resampler_.Start(width, height, &out_);
  }
  void Row(int y, const uint8_t* pixels) override {
    if (shrink_)
      resampler_.PushRow(pixels);
    else
      std::memcpy(out_.Row(y), pixels, out_.Stride());
  }

 private:
  // The size rule is the upright photo's; the output is made in the stored orientation.
  PhotoSize StoredOutputSize(int width, int height) const {
    if (!swap_) return PhotoOutputSize(width, height, maxSide_);
    const PhotoSize upright = PhotoOutputSize(height, width, maxSide_);
    return {upright.height, upright.width};
  }

  Image& out_;
  AreaResampler& resampler_;
  PhotoDecode decode_;
  bool swap_;
  int maxSide_;
  int fullW_ = 0, fullH_ = 0, scale_ = 1;
  bool shrink_ = false;
};

}  // namespace

std::optional<PhotoSize> PhotoConverter::Encode(const std::string& src, std::string& jpeg) {
  // Anything thrown for one photo (a buffer that cannot be had for a strange size) makes it
  // unreadable; the others go on, on whichever thread this runs.
  try {
    if (!files::ReadAll(src, file_)) return std::nullopt;  // reuses the last photo's storage
    if (!Shrink(file_.data(), file_.size())) return std::nullopt;
    if (!EncodeJpeg(out_, kPhotoJpegQuality, jpeg)) return std::nullopt;
    return PhotoSize{out_.width(), out_.height()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

const Image* PhotoConverter::Shrink(const void* data, size_t size) {
  try {
    const PictureLook look = ReadPictureLook(data, size);
    ShrinkSink sink(out_, resampler_, decode_, look.orientation, maxSide_);
    if (!DecodeStoredImageRows(data, size, sink)) return nullptr;
    ApplyPictureLook(look, out_);
    return &out_;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace lumora
