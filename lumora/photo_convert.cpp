#include "lumora/photo_convert.h"

#include <cstring>
#include <exception>

#include "base/files.h"
#include "imaging/image_codec.h"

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

// Takes decoded rows: straight into the output when the size stays, through the area
// resampler when it shrinks. The output's size always follows from the photo's own size, also
// when the decoder hands over a reduced one.
class ShrinkSink : public ImageRowSink {
 public:
  ShrinkSink(Image& out, AreaResampler& resampler, PhotoDecode decode, int maxSide)
      : out_(out), resampler_(resampler), decode_(decode), maxSide_(maxSide) {}
  int ReducedScale(int width, int height) override {
    fullW_ = width;
    fullH_ = height;
    const PhotoSize size = PhotoOutputSize(width, height, maxSide_);
    scale_ = decode_ == PhotoDecode::ShrinkOnLoad ? ShrinkOnLoadScale(width, height, size.width, size.height) : 1;
    return scale_;
  }
  bool Begin(int width, int height, int channels) override {
    if (scale_ > 1) {  // reduced by the decoder: the output follows from the photo's own size
      if (width != ReducedSide(fullW_, scale_) || height != ReducedSide(fullH_, scale_)) return false;
      const PhotoSize size = PhotoOutputSize(fullW_, fullH_, maxSide_);
      shrink_ = true;
      return out_.Reset(size.width, size.height, channels) &&
             resampler_.StartReduced(fullW_, fullH_, scale_, &out_);
    }
    const PhotoSize size = PhotoOutputSize(width, height, maxSide_);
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
  Image& out_;
  AreaResampler& resampler_;
  PhotoDecode decode_;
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
    ShrinkSink sink(out_, resampler_, decode_, maxSide_);
    if (!DecodeImageRows(data, size, sink)) return nullptr;
    return &out_;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace lumora
