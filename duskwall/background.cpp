#include "duskwall/background.h"

#include <algorithm>
#include <cmath>

#include "base/paths.h"
#include "imaging/image_codec.h"
#include "imaging/smooth_resample.h"

namespace lumora::host {

int ScaledSide(int side, double s) {
  const double v = std::ceil(side * s - 1e-6);
  if (!(v < 2e9)) return 2000000000;
  return v < 1 ? 1 : static_cast<int>(v);
}

Image ScreenBackground(const Image& picture, int cx, int cy, double s) {
  if (s != 1.0 && !picture.Empty()) {
    // Only the bottom-right cx × cy part of the scaled picture is ever made.
    const int sw = ScaledSide(picture.width(), s), sh = ScaledSide(picture.height(), s);
    if (sw >= cx && sh >= cy) {
      Image out = ResampleSmoothWindow(picture, sw, sh, sw - cx, sh - cy, cx, cy);
      out.ToRgb();
      return out;
    }
    Image scaled = ResampleSmooth(picture, sw, sh);
    return ScreenBackground(scaled, cx, cy);
  }
  if (picture.width() >= cx && picture.height() >= cy) {
    Image out = picture.Crop(picture.width() - cx, picture.height() - cy, picture.width(), picture.height());
    out.ToRgb();
    return out;
  }
  Image screen = Image::Create(cx, cy);
  if (screen.Empty()) return screen;
  Image src = picture;
  src.ToRgb();
  // Paste drops what falls left of or above the screen.
  screen.Paste(src, cx - src.width(), cy - src.height());
  return screen;
}

bool ComposeBackground(const Image& picture, int cx, int cy, const Rect& rect, const std::string& folder,
                       double s) {
  Image screen = ScreenBackground(picture, cx, cy, s);
  if (screen.Empty()) return false;
  bool written = SaveBmp(screen, JoinPath(folder, kBackgroundFile));
  Image under = screen.Crop(rect.left, rect.top, rect.right, rect.bottom);
  if (!under.Empty()) SaveJpeg(under, JoinPath(folder, kUnderPhotoFile), 90);
  return written;
}

std::vector<Rect> MaskRegion(const Image& mask, int width, int height) {
  std::vector<Rect> rects;
  if (mask.Empty() || width <= 0 || height <= 0) return rects;
  const Image* m = &mask;
  Image resized;
  if (mask.width() != width || mask.height() != height) {
    // Nearest pixel: a mask is two colours, and blending would turn its black edge grey.
    resized = mask.ResampleNearest(width, height);
    if (resized.Empty()) return rects;
    m = &resized;
  }
  std::vector<Rect> open;  // runs of the previous row, still growing downwards
  for (int y = 0; y < height; ++y) {
    std::vector<Rect> row;
    const uint8_t* p = m->Row(y);
    int ch = m->channels();
    int x = 0;
    while (x < width) {
      auto black = [&](int i) {
        const uint8_t* q = p + static_cast<size_t>(i) * ch;
        return ch == 1 ? q[0] == 0 : (q[0] == 0 && q[1] == 0 && q[2] == 0);
      };
      if (!black(x)) { ++x; continue; }
      int start = x;
      while (x < width && black(x)) ++x;
      row.push_back({start, y, x, y + 1});
    }
    std::vector<Rect> next;
    for (Rect& r : row) {
      auto same = std::find_if(open.begin(), open.end(),
                               [&](const Rect& o) { return o.left == r.left && o.right == r.right; });
      if (same != open.end()) {
        same->bottom = y + 1;
        next.push_back(*same);
        same->left = same->right = -1;  // taken
      } else {
        next.push_back(r);
      }
    }
    for (const Rect& o : open)
      if (o.left >= 0 || o.right >= 0) rects.push_back(o);
    open = std::move(next);
  }
  rects.insert(rects.end(), open.begin(), open.end());
  return rects;
}

}  // namespace lumora::host
