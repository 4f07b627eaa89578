/*
 * Works out, for each axis, which source pixels feed each target pixel and with what weight, then
 * applies the two tables in turn. AxisTaps builds both from the full target size, so a window gets
 * the same positions as the whole picture would. The horizontal pass fills a float buffer holding
 * just the source rows named by the vertical table; the vertical pass blends those rows, and
 * ToByte rounds once at the end.
 */
#include "imaging/smooth_resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora {
namespace {

// Catmull-Rom: a cubic that passes through the source pixels, so an enlarged picture stays sharp.
double Cubic(double t) {
  t = std::fabs(t);
  if (t < 1.0) return 1.5 * t * t * t - 2.5 * t * t + 1.0;
  if (t < 2.0) return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
  return 0.0;
}

// The taps of one axis: for each target index in [first, first + count), the source indices
// (edges repeated) and their weights, which sum to one.
struct Taps {
  int perTarget = 0;
  // Flat, like weight: the taps of the i-th target start at i * perTarget.
  std::vector<int> index;
  std::vector<float> weight;
};

Taps AxisTaps(int srcSize, int dstSize, int first, int count) {
  Taps t;
  const double ratio = static_cast<double>(srcSize) / dstSize;  // source pixels per target pixel
  const double stretch = std::max(1.0, ratio);                  // the kernel widens when shrinking
  const double radius = 2.0 * stretch;
  t.perTarget = static_cast<int>(std::ceil(radius)) * 2 + 1;
  t.index.resize(static_cast<size_t>(count) * t.perTarget);
  t.weight.resize(t.index.size());
  for (int i = 0; i < count; ++i) {
    const double centre = (first + i + 0.5) * ratio - 0.5;
    // First integer beyond centre - radius. Enlarging 4 pixels to 8, target 0 has centre -0.25, so
    // start is -2 and the five taps -2..2 clamp to 0, 0, 0, 1, 2.
    const int start = static_cast<int>(std::floor(centre - radius)) + 1;
    double sum = 0.0;
    std::vector<double> w(t.perTarget);
    for (int k = 0; k < t.perTarget; ++k) {
      w[k] = Cubic((start + k - centre) / stretch);
      sum += w[k];
    }
    for (int k = 0; k < t.perTarget; ++k) {
      const size_t at = static_cast<size_t>(i) * t.perTarget + k;
      t.index[at] = std::clamp(start + k, 0, srcSize - 1);
      // Dividing by the sum keeps flat areas at their value, also where the widened kernel's
      // samples don't add up to exactly one.
      t.weight[at] = static_cast<float>(sum != 0.0 ? w[k] / sum : (k == t.perTarget / 2 ? 1.0 : 0.0));
    }
  }
  return t;
}

// The cubic has negative lobes, so sums can leave 0..255 near edges; the cast is only reached with
// values that fit a byte.
uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

}  // namespace

Image ResampleSmoothWindow(const Image& src, int fullWidth, int fullHeight, int left, int top, int width, int height) {
  if (src.Empty() || fullWidth <= 0 || fullHeight <= 0) return Image();
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  // Added as long long because left + width may overflow an int. With left -10 and width 50,
  // columns 0 to 39 remain.
  const int x1 = static_cast<int>(std::min<long long>(static_cast<long long>(left) + width, fullWidth));
  const int y1 = static_cast<int>(std::min<long long>(static_cast<long long>(top) + height, fullHeight));
  if (x1 <= x0 || y1 <= y0) return Image();
  const int w = x1 - x0, h = y1 - y0, ch = src.channels();
  Image out = Image::Create(w, h, ch);
  if (out.Empty()) return out;

  const Taps across = AxisTaps(src.width(), fullWidth, x0, w);
  const Taps down = AxisTaps(src.height(), fullHeight, y0, h);
  // Only the source rows the window reaches are filtered across, once each.
  int rowFirst = src.height(), rowLast = -1;
  // The indices are already clamped to the source, so the range found here is valid for src.Row.
  for (int i : down.index) {
    rowFirst = std::min(rowFirst, i);
    rowLast = std::max(rowLast, i);
  }
  const size_t rowLen = static_cast<size_t>(w) * ch;
  // Kept as unrounded floats, so overshoot from the first pass still counts in the second.
  std::vector<float> rows(static_cast<size_t>(rowLast - rowFirst + 1) * rowLen);
  for (int sy = rowFirst; sy <= rowLast; ++sy) {
    const uint8_t* in = src.Row(sy);
    float* o = rows.data() + static_cast<size_t>(sy - rowFirst) * rowLen;
    for (int x = 0; x < w; ++x) {
      const int* idx = &across.index[static_cast<size_t>(x) * across.perTarget];
      const float* wt = &across.weight[static_cast<size_t>(x) * across.perTarget];
      for (int c = 0; c < ch; ++c) {
        float acc = 0.0f;
        for (int k = 0; k < across.perTarget; ++k) acc += wt[k] * in[static_cast<size_t>(idx[k]) * ch + c];
        o[static_cast<size_t>(x) * ch + c] = acc;
      }
    }
  }
  std::vector<float> acc(rowLen);
  for (int y = 0; y < h; ++y) {
    const int* idx = &down.index[static_cast<size_t>(y) * down.perTarget];
    const float* wt = &down.weight[static_cast<size_t>(y) * down.perTarget];
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int k = 0; k < down.perTarget; ++k) {
      const float* r = rows.data() + static_cast<size_t>(idx[k] - rowFirst) * rowLen;
      const float f = wt[k];
      for (size_t i = 0; i < rowLen; ++i) acc[i] += f * r[i];
    }
    uint8_t* o = out.Row(y);
    for (size_t i = 0; i < rowLen; ++i) o[i] = ToByte(acc[i]);
  }
  return out;
}

}  // namespace lumora
