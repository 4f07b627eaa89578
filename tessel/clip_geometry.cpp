#include "tessel/clip_geometry.h"

#include <algorithm>
#include <cstdint>

namespace lumora::tessel {

namespace {
constexpr int kClipButtonSide = 17;

int Clamp32(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

Rect FullPageRect(int dpi) {
  const int border = ScaleLength(kFrameBorder, dpi), band = ScaleLength(kFrameTitleBand, dpi);
  return {border, band, border + ScaleLength(kPageWidth, dpi), band + ScaleLength(kPageHeight, dpi)};
}
int FullWindowWidth(int dpi) { return ScaleLength(kPageWidth, dpi) + 2 * ScaleLength(kFrameBorder, dpi); }
int FullWindowHeight(int dpi) {
  return ScaleLength(kPageHeight, dpi) + ScaleLength(kFrameTitleBand, dpi) + ScaleLength(kFrameBorder, dpi);
}

ControlRect ClipButtonRect(int windowWidth, int dpi) {
  const int side = ScaleLength(kClipButtonSide, dpi);
  return {windowWidth - ScaleLength(40, dpi), ScaleLength(5, dpi), side, side};
}

StartLayout LayoutAtStart(const std::optional<ClipRecord>& record, int screenWidth, int screenHeight,
                          const std::vector<Rect>& monitors, int dpi) {
  StartLayout l;
  const int border = ScaleLength(kFrameBorder, dpi), band = ScaleLength(kFrameTitleBand, dpi);
  int pageW = ScaleLength(kPageWidth, dpi), pageH = ScaleLength(kPageHeight, dpi);
  if (record && record->present) {
    pageW = ScaleLength(std::min(record->clipWidth, kPageWidth), dpi);
    pageH = ScaleLength(std::min(record->clipHeight, kPageHeight), dpi);
    l.restored = true;
    l.hasRegion = true;
    l.region = {0, 0, pageW, pageH};
  }
  const int w = pageW + 2 * border, h = pageH + band + border;
  int left = (screenWidth - w) / 2, top = (screenHeight - h) / 2;
  if (l.restored) {
    Rect saved{record->windowLeft, record->windowTop, Clamp32(int64_t{record->windowLeft} + w),
               Clamp32(int64_t{record->windowTop} + h)};
    bool visible = std::any_of(monitors.begin(), monitors.end(), [&](const Rect& m) { return Overlaps(saved, m); });
    if (visible) {
      left = saved.left;
      top = saved.top;
    }
  }
  l.window = {left, top, left + w, top + h};
  l.page = FullPageRect(dpi);
  const int loading = ScaleLength(kLoadingSize, dpi);
  l.animation = {(pageW - loading) / 2 + border, (pageH - loading) / 2 + band, loading, loading};
  return l;
}

ClipLayout LayoutClip(const ClipRecord& r, int dpi) {
  ClipLayout l;
  const int64_t left = std::max<int64_t>(0, std::min<int64_t>(r.clipX, int64_t{r.docWidth} - r.viewWidth));
  const int64_t top = std::max<int64_t>(0, std::min<int64_t>(r.clipY, int64_t{r.docHeight} - r.viewHeight));
  l.scrollLeft = Clamp32(left);
  l.scrollTop = Clamp32(top);
  l.scroll = left > 0 || top > 0;
  const int64_t rx = r.clipX - left, ry = r.clipY - top;
  // The clip's edges scaled each on its own, so the window is exactly as large as the region.
  // (In 64 bits: a damaged record may hold any 32-bit value.)
  const int64_t d = dpi > 0 ? dpi : kDpiAt100;
  auto s = [d](int64_t px) { return Clamp32((px * d + (px >= 0 ? kDpiAt100 / 2 : -kDpiAt100 / 2)) / kDpiAt100); };
  l.region = {s(rx), s(ry), s(rx + r.clipWidth), s(ry + r.clipHeight)};
  const int border = ScaleLength(kFrameBorder, dpi), band = ScaleLength(kFrameTitleBand, dpi);
  l.windowWidth = r.clipWidth < kPageWidth ? Clamp32(int64_t{l.region.right} - l.region.left + 2 * border)
                                           : FullWindowWidth(dpi);
  l.windowHeight = r.clipHeight < kPageHeight ? Clamp32(int64_t{l.region.bottom} - l.region.top + band + border)
                                              : FullWindowHeight(dpi);
  const int pageLeft = Clamp32(int64_t{border} - l.region.left), pageTop = Clamp32(int64_t{band} - l.region.top);
  l.page = {pageLeft, pageTop, Clamp32(int64_t{pageLeft} + ScaleLength(kPageWidth, dpi)),
            Clamp32(int64_t{pageTop} + ScaleLength(kPageHeight, dpi))};
  l.clipButton = ClipButtonRect(l.windowWidth, dpi);
  return l;
}

}  // namespace lumora::tessel
