#pragma once
// The screen-size background of a photo desktop and its part under the photo window, and the
// window shape cut from the template's mask.
#include <string>
#include <vector>

#include "duskwall/placement.h"
#include "imaging/image.h"

namespace lumora::host {

inline constexpr char kBackgroundFile[] = "background.bmp";
inline constexpr char kUnderPhotoFile[] = "bg_swf.jpg";
inline constexpr char kMaskFile[] = "mask.gif";

// The size of a w × h picture scaled by s: each side rounded up (a quotient just below a whole
// number is taken for it), so a picture scaled to cover a side does cover it.
int ScaledSide(int side, double s);

// The picture scaled by s (see TemplateScale; 1 leaves it as it is, anything else is the smooth
// resample) and anchored to the screen's bottom-right corner: a bigger picture gives its
// bottom-right cx × cy part; a smaller one sits in that corner of a black screen, columns that do
// not fit dropped on the left and rows on the top. With s from TemplateScale it always covers
// the screen.
Image ScreenBackground(const Image& picture, int cx, int cy, double s = 1.0);

// Writes "background.bmp" (the screen) and "bg_swf.jpg" (the part under rect, quality 90) into
// folder. A picture that cannot be written is skipped. True when "background.bmp" was written.
bool ComposeBackground(const Image& picture, int cx, int cy, const Rect& rect, const std::string& folder,
                       double s = 1.0);

// The visible part of the window: every pure-black pixel of the mask, resized to width × height
// first when it has another size, as horizontal runs one pixel high (x, y counted from the
// window's top-left). Runs of the same columns on consecutive rows are merged into one rectangle.
std::vector<Rect> MaskRegion(const Image& mask, int width, int height);

}  // namespace lumora::host
