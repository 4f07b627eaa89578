#pragma once
// Where the saver's windows and pictures go, from the screen metrics the system reports.
namespace lumora::nightveil {

struct Rect {
  long left = 0, top = 0, right = 0, bottom = 0;
  long width() const { return right - left; }
  long height() const { return bottom - top; }
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct ScreenMetrics {
  int monitors = 1;                                      // SM_CMONITORS (0 where unknown)
  long virtualX = 0, virtualY = 0, virtualCx = 0, virtualCy = 0;  // SM_[XY]VIRTUALSCREEN, SM_C[XY]VIRTUALSCREEN
  long screenCx = 0, screenCy = 0;                       // SM_CXSCREEN, SM_CYSCREEN: the primary monitor
};

// The full-screen window in screen coordinates: the virtual screen over every monitor, or the
// primary screen where the monitor count is unknown.
Rect SaverWindowRect(const ScreenMetrics& m);

// The page inside that window (window coordinates). One monitor: the whole window. Several: the
// primary monitor's part (the page was laid out for its width; spread over two screens it would
// split at the bezel), the rest stays black.
Rect PageRect(const ScreenMetrics& m, const Rect& window);

// The preview picture in the host's area: at its own size in the top-left corner, stretched over
// the whole area when the area is larger both ways (a control panel at a high DPI).
Rect PreviewPictureRect(long hostWidth, long hostHeight, long pictureWidth, long pictureHeight);

}  // namespace lumora::nightveil
