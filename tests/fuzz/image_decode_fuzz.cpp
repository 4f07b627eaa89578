// The picture decoder takes whatever a user's photo folder or a downloaded template holds.
// Besides the whole-picture decode, the row path of the generation (decode straight into the area
// resampler) runs on the same input.
#include <cstddef>
#include <cstdint>

#include "imaging/area_resampler.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"

namespace {

// A lower cap than the program's keeps each run within the fuzzer's memory limit; the cap itself
// is what is being checked.
constexpr uint64_t kFuzzMaxPixels = 4'000'000;

class ShrinkSink : public lumora::ImageRowSink {
 public:
  bool Begin(int width, int height, int channels) override {
    int w = width > 7 ? width / 7 : width, h = height > 5 ? height / 5 : height;
    return out_.Reset(w, h, channels) && resampler_.Start(width, height, &out_);
  }
  void Row(int, const uint8_t* pixels) override { resampler_.PushRow(pixels); }

 private:
  lumora::Image out_;
  lumora::AreaResampler resampler_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumora::Image img;
  if (lumora::DecodeImage(data, size, img, kFuzzMaxPixels)) {
    lumora::Image small = img.ResampleNearest(19, 14);
    std::string out;
    lumora::EncodeJpeg(small, 90, out);
    lumora::EncodeBmp(small, out);
  }
  ShrinkSink sink;
  lumora::DecodeImageRows(data, size, sink, kFuzzMaxPixels);
  return 0;
}
