// The menu layer's alpha pass for a player that cannot write alpha: one 1920×1080 frame drawn over
// black and over white becomes one frame with alpha. Prints milliseconds per frame for our pass and,
// measured in the same run, for its peer: the rule written plainly, channel by channel with a
// division per pixel. A copy of the frame is shown as the floor any pass pays to touch the memory.
//   alpha_bench [frames]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "duskwall/menu_layer.h"

namespace {

void PlainPass(uint32_t* black, const uint32_t* white, size_t n) {
  auto* b = reinterpret_cast<uint8_t*>(black);
  auto* w = reinterpret_cast<const uint8_t*>(white);
  for (size_t i = 0; i < n; ++i, b += 4, w += 4) {
    int db = static_cast<uint8_t>(w[0] - b[0]);
    int dg = static_cast<uint8_t>(w[1] - b[1]);
    int dr = static_cast<uint8_t>(w[2] - b[2]);
    b[3] = static_cast<uint8_t>(255 - (db + dr + dg) / 3);
  }
}

template <typename F>
double MsPerFrame(F pass, std::vector<uint32_t>& black, const std::vector<uint32_t>& pristine, int frames) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    double total = 0;
    for (int f = 0; f < frames; ++f) {
      std::memcpy(black.data(), pristine.data(), pristine.size() * 4);  // a fresh frame, not timed
      auto t0 = std::chrono::steady_clock::now();
      pass();
      total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    if (total / frames < best) best = total / frames;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 30;
  const size_t n = 1920u * 1080u;
  std::vector<uint32_t> pristine(n), white(n), black(n), copy(n);
  uint32_t s = 12345;
  for (size_t i = 0; i < n; ++i) {
    s = s * 1664525u + 1013904223u;
    // Content with alpha a over black and over white, as a player draws it.
    const uint32_t a = (s >> 24) & 0xFF, c = (s >> 8) & 0xFF;
    const uint32_t overBlack = c * a / 255, overWhite = overBlack + (255 - a);
    pristine[i] = overBlack * 0x010101u;
    white[i] = overWhite * 0x010101u;
  }
  double ours = MsPerFrame([&] { lumora::host::AlphaFromTwoBuffers(black.data(), white.data(), n); }, black,
                           pristine, frames);
  std::vector<uint32_t> check = black;
  double plain = MsPerFrame([&] { PlainPass(black.data(), white.data(), n); }, black, pristine, frames);
  if (std::memcmp(check.data(), black.data(), n * 4) != 0) {
    std::fprintf(stderr, "the passes disagree\n");
    return 1;
  }
  double floor = MsPerFrame([&] { std::memcpy(copy.data(), black.data(), n * 4); }, black, pristine, frames);
  std::printf("alpha pass 1920x1080: ours_ms=%.3f plain_ms=%.3f ratio=%.2f copy_ms=%.3f\n", ours, plain,
              plain / ours, floor);
  return 0;
}
