#pragma once
// How a photo desktop template is fitted to a monitor: the size class, the one scale for the
// background and the frame, and the frame's rectangle from the template's placement file. Shared
// by the host, which places the frame, and the main program, which sizes the photos for it.
//
// A template is drawn for a 96 DPI screen of its size class. On a monitor of cx × cy physical
// pixels at d = DPI / 96, with a background picture of bw × bh pixels, everything is scaled by
//   s = max(d, cx / bw, cy / bh):
// at least as much as the system scales every program, and enough for the picture to cover the
// monitor. A picture that covers the monitor at 96 DPI gives s = 1: the template as drawn.
#include <string>

#include "base/rect.h"

namespace lumora {

// The files a template keeps for a size class: screens up to 1024 pixels wide, and wider ones.
struct TemplateFiles {
  const char* background;  // "bg_1024.jpg" / "bg_1280.jpg"
  const char* placement;   // "config_1024.xml" / "config_1280.xml"
};
inline constexpr int kSmallClassWidth = 1024;
inline constexpr int kBaseDpi = 96;

// The class of a monitor by its logical width, physicalWidth / d (a DPI of zero or less counts as
// 96): at most 1024 logical pixels is the small class, so a 2048-pixel monitor at 200 % takes the
// 1024 files.
bool IsSmallClass(int physicalWidth, int dpi);
TemplateFiles FilesForMonitor(int physicalWidth, int dpi);

// s above; a side of the picture that is not positive (no picture) leaves its term out.
double TemplateScale(int dpi, int cx, int cy, int bw, int bh);

// The attributes of a placement file's "template" element, or the default frame (500 × 400 in the
// bottom-right corner) when the file has none.
struct TemplatePlacement {
  double width = 500, height = 400;
  double scaleX = 1, scaleY = 1;
  int toRight = 0, toBottom = 0;
};
inline constexpr int kDefaultFrameWidth = 500, kDefaultFrameHeight = 400;

// The first child of the root named "template" (any case): width and height (missing or empty
// keep 500 and 400), scaleX and scaleY (missing: 0), toRight and toBottom (missing: 0).
// Unreadable text, no root or no "template" element give the default.
TemplatePlacement ParsePlacement(const std::string& xml);
// The same for a file; a missing file gives the default.
TemplatePlacement ReadPlacementFile(const std::string& path);

// The frame on a cx × cy monitor, relative to its top-left corner, with every length scaled by s
// and truncated toward zero in double precision:
//   right = cx − trunc(toRight × s), bottom = cy − trunc(toBottom × s),
//   left = trunc(cx − width × scaleX × s − toRight × s), top likewise.
// Values no monitor has are held to about ±2·10⁹ instead of overflowing.
Rect PlaceTemplate(const TemplatePlacement& p, int cx, int cy, double s);

}  // namespace lumora
