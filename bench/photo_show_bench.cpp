// The photo player's work on the user-interface thread, per photo change and per cross-fade frame,
// for a 480 × 360 photo window and 600-pixel photos as the generation writes them. The peer is a
// plain copy of one frame's bytes, measured in the same run: the least any frame can cost.
// Prints one line:
//   change_ms=<decode + fit + compose> frame_ms=<blend> copy_ms=<copy> frame_vs_copy=<ratio>
//   frame_budget_ms=<the fade's frame period>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "duskwall/photo_show.h"
#include "imaging/image_codec.h"

namespace {

using namespace lumora;
using Clock = std::chrono::steady_clock;

template <typename F>
double MsPerRun(int runs, F&& f) {
  auto start = Clock::now();
  for (int i = 0; i < runs; ++i) f(i);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / runs;
}

Image Pattern(int w, int h, int seed) {
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixel(x, y, {static_cast<uint8_t>((x * 7 + seed) ^ y), static_cast<uint8_t>(y * 3 + x / 5),
                          static_cast<uint8_t>((x + y + seed) * 5)});
  return img;
}

}  // namespace

int main() {
  const int w = 480, h = 360;
  Image background = Pattern(w, h, 1);
  std::string jpeg;
  EncodeJpeg(Pattern(600, 450, 2), 90, jpeg);
  Image a, b, out;
  double change = MsPerRun(50, [&](int i) {
    auto photo = DecodeImage(jpeg.data(), jpeg.size());
    (i % 2 ? a : b) = host::ComposeSlide(background, *photo, w, h);
  });
  double frame = MsPerRun(200, [&](int i) { host::Blend(a, b, (i * 13) % 256, out); });
  std::vector<uint8_t> dst(a.Stride() * h);
  double copy = MsPerRun(200, [&](int i) {
    std::memcpy(dst.data(), a.Row(0), dst.size());
    dst[i % dst.size()] ^= 1;  // keeps the copy from being optimised away
  });
  std::printf("change_ms=%.3f frame_ms=%.3f copy_ms=%.4f frame_vs_copy=%.1f frame_budget_ms=%d\n", change, frame,
              copy, frame / copy, host::kFadeStepMs);
  return 0;
}
