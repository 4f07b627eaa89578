#pragma once
// Where the web clip window, its page and the visible part of the page go: unclipped, restored
// from a clip file, and with a clip applied. The page is always 1024 × 600; a clip only moves it
// inside the window and limits what of it shows. A clip record keeps the page's own pixels (its
// sizes at 100 %) and the window's corner on the screen; a window at dpi scales every length of
// the page, the clip and the frame as ScaleLength does.
#include <vector>

#include "tessel/clip_record.h"
#include "ui/widget_frame.h"

namespace lumora::tessel {

inline constexpr int kPageWidth = 1024, kPageHeight = 600;
inline constexpr int kFullWindowWidth = kPageWidth + 2 * kFrameBorder;                 // 1032
inline constexpr int kFullWindowHeight = kPageHeight + kFrameTitleBand + kFrameBorder;  // 628

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

struct StartLayout {
  Rect window;          // screen coordinates
  Rect page;            // the browser in the window's client coordinates: always (4, 24, 1028, 624)
  ControlRect animation;
  bool restored = false;
  bool hasRegion = false;
  Rect region;          // the part of the browser that shows until the clip is applied
};
// The window at start: 1032 × 628 centred on the primary screen (screenWidth × screenHeight), or,
// with a record whose clip is present, the clip's size (at most 1024 × 600) plus the frame at the
// saved corner. A saved corner that puts the window on no monitor (monitors in screen coordinates)
// centres it with the saved size instead. Screen and monitors in physical pixels.
StartLayout LayoutAtStart(const std::optional<ClipRecord>& record, int screenWidth, int screenHeight,
                          const std::vector<Rect>& monitors, int dpi = kDpiAt100);

struct ClipLayout {
  bool scroll = false;   // scroll the page to (scrollLeft, scrollTop) first
  int scrollLeft = 0, scrollTop = 0;
  int windowWidth = 0, windowHeight = 0;  // the window keeps its top-left corner
  Rect page;             // the browser (1024 × 600), shifted so the clip's corner sits at (4, 24)
  Rect region;           // in the browser's coordinates: exactly the clip
  ControlRect clipButton;
};
// The clip of a record applied. The page can scroll no further than its scroll size less its view,
// and never before its start: a document narrower or lower than its view stays at 0.
// Scrolling is in the page's pixels; the rest in the window's at dpi.
ClipLayout LayoutClip(const ClipRecord& record, int dpi = kDpiAt100);

// The clip button of a W-wide window, 17 × 17 at 100 %.
ControlRect ClipButtonRect(int windowWidth, int dpi = kDpiAt100);
// The whole page in its window, unclipped, and that window's size.
Rect FullPageRect(int dpi = kDpiAt100);
int FullWindowWidth(int dpi = kDpiAt100);
int FullWindowHeight(int dpi = kDpiAt100);

}  // namespace lumora::tessel
