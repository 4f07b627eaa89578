#include "ui/dpi_scale.h"

#include <cmath>
#include <vector>

#include "imaging/smooth_resample.h"

namespace lumora {

ArtworkChoice ChooseArtwork(int dpi) {
  if (dpi <= 0) dpi = kDpiAt100;
  const double scale = static_cast<double>(dpi) / kDpiAt100;
  ArtworkChoice c;
  c.percent = dpi <= kDpiAt100 ? 100 : dpi <= kDpiAt100 * 3 / 2 ? 150 : 200;
  c.factor = scale * 100.0 / c.percent;
  return c;
}

int ScaleLength(int px, int dpi) {
  if (dpi <= 0) dpi = kDpiAt100;
  const long long n = static_cast<long long>(px) * dpi;
  const long long q = (n >= 0 ? n + kDpiAt100 / 2 : n - kDpiAt100 / 2) / kDpiAt100;
  return static_cast<int>(q);
}

Rect ScaleRect(const Rect& r, int dpi) {
  return {ScaleLength(r.left, dpi), ScaleLength(r.top, dpi), ScaleLength(r.right, dpi), ScaleLength(r.bottom, dpi)};
}

namespace {

// The picture with every key pixel painted in the colour of the nearest drawn one (a walk outwards
// from the drawing), so the smooth resample blends the drawing's edge only with itself.
Image BleedOverKey(const Image& picture, Rgb key) {
  Image out = picture;
  out.ToRgb();
  const int w = out.width(), h = out.height();
  std::vector<char> done(static_cast<size_t>(w) * h, 0);
  std::vector<int> queue;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (out.GetPixel(x, y) != key) {
        done[static_cast<size_t>(y) * w + x] = 1;
        queue.push_back(y * w + x);
      }
  if (queue.empty()) return out;  // all key: nothing to bleed
  for (size_t i = 0; i < queue.size(); ++i) {
    const int x = queue[i] % w, y = queue[i] / w;
    const Rgb c = out.GetPixel(x, y);
    const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
      char& d = done[static_cast<size_t>(ny[k]) * w + nx[k]];
      if (d) continue;
      d = 1;
      out.SetPixel(nx[k], ny[k], c);
      queue.push_back(ny[k] * w + nx[k]);
    }
  }
  return out;
}

}  // namespace

Image ResampleKeyed(const Image& picture, Rgb key, int width, int height) {
  if (picture.Empty() || (picture.width() == width && picture.height() == height)) return picture;
  Image colour = ResampleSmooth(BleedOverKey(picture, key), width, height);
  const Image keyed = picture.ResampleNearest(width, height);
  if (colour.Empty() || keyed.Empty()) return Image();
  colour.ToRgb();
  const Rgb nearKey{key.r, key.g, static_cast<uint8_t>(key.b ^ 1)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (keyed.GetPixel(x, y) == key) colour.SetPixel(x, y, key);
      else if (colour.GetPixel(x, y) == key) colour.SetPixel(x, y, nearKey);
    }
  return colour;
}

}  // namespace lumora
