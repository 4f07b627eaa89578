// The photo player's work on the user-interface thread: per photo change (read the photo filled
// into the window, compose it over the background through the soft mask), per cross-fade frame
// (blend the two slides into the bitmap the window draws), and what a minute of playing
// costs one core, for the window sizes templates use and 600-pixel photos as the generation
// writes them. The peer is a plain copy of one frame's bytes, measured in the same run: the least
// any frame can cost.
// The minute is played as the player plays it (a change every kHoldMs + kFadeMs, kFadeMs /
// kFadeStepMs frames per change) without the waits, and its processor time is measured; paused or
// hidden, the player has no timer running, so a minute costs nothing. Prints one line per window:
//   window=WxH change_ms=<read + compose> frame_ms=<blend> copy_ms=<copy> frame_vs_copy=<ratio>
//   minute_cpu_ms=<one minute's work> playing_cpu_pct=<of one core> goal_pct=1 paused_cpu_pct=0
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "duskwall/photo_frame.h"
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

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

Image Pattern(int w, int h, int seed) {
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixel(x, y, {static_cast<uint8_t>((x * 7 + seed) ^ y), static_cast<uint8_t>(y * 3 + x / 5),
                          static_cast<uint8_t>((x + y + seed) * 5)});
  return img;
}

// A rounded window mask as templates ship it: black inside, white in the corners.
Image RoundedMask(int w, int h) {
  Image m = Image::Create(w, h);
  const int r = std::min(w, h) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x < r ? r - x : (x >= w - r ? x - (w - r - 1) : 0);
      const int dy = y < r ? r - y : (y >= h - r ? y - (h - r - 1) : 0);
      if (dx * dx + dy * dy > r * r) m.SetPixel(x, y, {255, 255, 255});
    }
  return m;
}

void Run(int w, int h, const std::vector<std::string>& photos) {
  Image background = Pattern(w, h, 1);
  Image alpha = host::SoftMaskFromRegion(RoundedMask(w, h), w, h);
  const size_t stride = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> bits(stride * h);
  // The player keeps each composed slide in the bitmap's layout and blends two of them straight
  // into the bitmap the window draws.
  std::vector<uint8_t> slides[2] = {std::vector<uint8_t>(bits.size()), std::vector<uint8_t>(bits.size())};
  auto change = [&](int i) {
    host::FittedPhoto photo;
    host::LoadFittedPhoto(photos[i % photos.size()], w, h, host::PhotoFit::Fill, 4096ull * 4096ull, photo);
    host::CopyToBgrx(host::ComposeSlide(background, photo, w, h, alpha), slides[i % 2].data(), stride);
  };
  auto frame = [&](int i) { host::BlendBytes(slides[0].data(), slides[1].data(), bits.size(), (i * 13) % 256, bits.data()); };
  const double changeMs = MsPerRun(30, change);
  const double frameMs = MsPerRun(200, frame);
  std::vector<uint8_t> dst(bits.size());
  const double copyMs = MsPerRun(200, [&](int i) {
    std::memcpy(dst.data(), slides[0].data(), dst.size());
    dst[i % dst.size()] ^= 1;  // keeps the copy from being optimised away
  });

  // One minute as the player spends it: each change, its fade's frames and the last frame shown.
  const int changes = (60000 + host::kHoldMs + host::kFadeMs - 1) / (host::kHoldMs + host::kFadeMs);
  const int frames = host::kFadeMs / host::kFadeStepMs;
  const double start = CpuMs();
  for (int c = 0; c < changes; ++c) {
    change(c);
    for (int f = 1; f <= frames; ++f) frame(f);
  }
  const double minuteMs = CpuMs() - start;
  std::printf(
      "window=%dx%d change_ms=%.3f frame_ms=%.3f copy_ms=%.4f frame_vs_copy=%.1f minute_cpu_ms=%.1f "
      "playing_cpu_pct=%.3f goal_pct=1 paused_cpu_pct=0\n",
      w, h, changeMs, frameMs, copyMs, frameMs / copyMs, minuteMs, minuteMs / 600.0);
}

}  // namespace

int main() {
  // Photos as the generation writes them: landscape and portrait, at most 600 pixels.
  char folder[] = "/tmp/photo_show_bench_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::vector<std::string> photos;
  const int sizes[][2] = {{600, 450}, {450, 600}, {600, 400}, {400, 600}};
  for (int i = 0; i < 4; ++i) {
    std::string jpeg;
    EncodeJpeg(Pattern(sizes[i][0], sizes[i][1], i + 2), 90, jpeg);
    photos.push_back(std::string(folder) + "/" + std::to_string(i) + ".jpg");
    files::WriteAll(photos.back(), jpeg);
  }
  for (auto [w, h] : {std::pair{480, 360}, std::pair{800, 600}, std::pair{1000, 640}}) Run(w, h, photos);
  for (const std::string& p : photos) std::remove(p.c_str());
  rmdir(folder);
  return 0;
}
