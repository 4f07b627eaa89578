// The picture decoder takes whatever a user's photo folder or a downloaded template holds.
// Besides the whole-picture decode, the row path of the generation (decode straight into the area
// resampler, a JPEG reduced in the DCT domain first) runs on the same input, and so do the photo
// player's two soft masks made from a template's pictures.
#include <cstddef>
#include <cstdint>

#include "duskwall/photo_frame.h"
#include "imaging/area_resampler.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"

namespace {

// A lower cap than the program's keeps each run within the fuzzer's memory limit; the cap itself
// is what is being checked.
constexpr uint64_t kFuzzMaxPixels = 4'000'000;

class ShrinkSink : public lumora::ImageRowSink {
 public:
  int ReducedScale(int width, int height) override {
    fullW_ = width;
    fullH_ = height;
    scale_ = lumora::ShrinkOnLoadScale(width, height, Target(width, 7), Target(height, 5));
    return scale_;
  }
  bool Begin(int width, int height, int channels) override {
    if (fullW_ == 0) fullW_ = width, fullH_ = height;
    if (width != lumora::ReducedSide(fullW_, scale_) || height != lumora::ReducedSide(fullH_, scale_)) return false;
    return out_.Reset(Target(fullW_, 7), Target(fullH_, 5), channels) &&
           resampler_.StartReduced(fullW_, fullH_, scale_, &out_);
  }
  void Row(int, const uint8_t* pixels) override { resampler_.PushRow(pixels); }

 private:
  static int Target(int side, int divisor) { return side > divisor ? side / divisor : side; }

  lumora::Image out_;
  lumora::AreaResampler resampler_;
  int fullW_ = 0, fullH_ = 0, scale_ = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumora::Image img;
  if (lumora::DecodeImage(data, size, img, kFuzzMaxPixels)) {
    lumora::Image small = img.ResampleNearest(19, 14);
    std::string out;
    lumora::EncodeJpeg(small, 90, out);
    lumora::EncodeBmp(small, out);
    lumora::host::SoftMaskFromRegion(img, 23, 17);
  }
  lumora::Image coverage;
  if (lumora::DecodeCoverage(data, size, coverage, kFuzzMaxPixels)) lumora::host::SoftMaskFromPicture(coverage, 23, 17);
  ShrinkSink sink;
  lumora::DecodeImageRows(data, size, sink, kFuzzMaxPixels);
  return 0;
}
