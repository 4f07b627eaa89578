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

// The picture anchored to the screen's bottom-right corner: a bigger picture gives its
// bottom-right cx × cy part; a smaller one sits in that corner of a black screen, columns that do
// not fit dropped on the left and rows on the top.
Image ScreenBackground(const Image& picture, int cx, int cy);

// Writes "background.bmp" (the screen) and "bg_swf.jpg" (the part under rect, quality 90) into
// folder. A picture that cannot be written is skipped. True when "background.bmp" was written.
bool ComposeBackground(const Image& picture, int cx, int cy, const Rect& rect, const std::string& folder);

// The visible part of the window: every pure-black pixel of the mask, resized to width × height
// first when it has another size, as horizontal runs one pixel high (x, y counted from the
// window's top-left). Runs of the same columns on consecutive rows are merged into one rectangle.
std::vector<Rect> MaskRegion(const Image& mask, int width, int height);

}  // namespace lumora::host
