#include "nightveil/saver_layout.h"

#include <algorithm>

namespace lumora::nightveil {

Rect SaverWindowRect(const ScreenMetrics& m) {
  if (m.monitors != 0)
    return {m.virtualX, m.virtualY, m.virtualX + m.virtualCx, m.virtualY + m.virtualCy};
  return {0, 0, m.screenCx, m.screenCy};
}

Rect PageRect(const ScreenMetrics& m, const Rect& window) {
  const Rect whole{0, 0, window.width(), window.height()};
  if (m.monitors <= 1) return whole;
  // The primary monitor starts at the screen origin; the window starts at the virtual screen's.
  Rect page{-window.left, -window.top, -window.left + m.screenCx, -window.top + m.screenCy};
  page.left = std::max(page.left, whole.left);
  page.top = std::max(page.top, whole.top);
  page.right = std::min(page.right, whole.right);
  page.bottom = std::min(page.bottom, whole.bottom);
  if (page.right <= page.left || page.bottom <= page.top) return whole;
  return page;
}

Rect PreviewPictureRect(long hostWidth, long hostHeight, long pictureWidth, long pictureHeight) {
  if (hostWidth > pictureWidth && hostHeight > pictureHeight) return {0, 0, hostWidth, hostHeight};
  return {0, 0, pictureWidth, pictureHeight};
}

}  // namespace lumora::nightveil
