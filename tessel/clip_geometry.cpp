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

Rect FullPage() { return {kFrameBorder, kFrameTitleBand, kFrameBorder + kPageWidth, kFrameTitleBand + kPageHeight}; }
}  // namespace

ControlRect ClipButtonRect(int windowWidth) { return {windowWidth - 40, 5, kClipButtonSide, kClipButtonSide}; }

StartLayout LayoutAtStart(const std::optional<ClipRecord>& record, int screenWidth, int screenHeight,
                          const std::vector<Rect>& monitors) {
  StartLayout l;
  int pageW = kPageWidth, pageH = kPageHeight;
  if (record && record->present) {
    pageW = std::min(record->clipWidth, kPageWidth);
    pageH = std::min(record->clipHeight, kPageHeight);
    l.restored = true;
    l.hasRegion = true;
    l.region = {0, 0, pageW, pageH};
  }
  const int w = pageW + 2 * kFrameBorder, h = pageH + kFrameTitleBand + kFrameBorder;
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
  l.page = FullPage();
  l.animation = {(pageW - kLoadingSize) / 2 + kFrameBorder, (pageH - kLoadingSize) / 2 + kFrameTitleBand,
                 kLoadingSize, kLoadingSize};
  return l;
}

ClipLayout LayoutClip(const ClipRecord& r) {
  ClipLayout l;
  const int64_t left = std::max<int64_t>(0, std::min<int64_t>(r.clipX, int64_t{r.docWidth} - r.viewWidth));
  const int64_t top = std::max<int64_t>(0, std::min<int64_t>(r.clipY, int64_t{r.docHeight} - r.viewHeight));
  l.scrollLeft = Clamp32(left);
  l.scrollTop = Clamp32(top);
  l.scroll = left > 0 || top > 0;
  l.windowWidth = r.clipWidth < kPageWidth ? r.clipWidth + 2 * kFrameBorder : kFullWindowWidth;
  l.windowHeight = r.clipHeight < kPageHeight ? r.clipHeight + kFrameTitleBand + kFrameBorder : kFullWindowHeight;
  const int pageLeft = Clamp32(kFrameBorder + left - r.clipX), pageTop = Clamp32(kFrameTitleBand + top - r.clipY);
  l.page = {pageLeft, pageTop, Clamp32(int64_t{pageLeft} + kPageWidth), Clamp32(int64_t{pageTop} + kPageHeight)};
  const int64_t rx = r.clipX - left, ry = r.clipY - top;
  l.region = {Clamp32(rx), Clamp32(ry), Clamp32(rx + r.clipWidth), Clamp32(ry + r.clipHeight)};
  l.clipButton = ClipButtonRect(l.windowWidth);
  return l;
}

}  // namespace lumora::tessel
