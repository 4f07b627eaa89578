#pragma once
// How large the generation writes the photos: 600 pixels on the longer side, as the templates
// expect, or as large as the photo frame comes out on the user's monitor when that is larger, so
// the photos stay sharp in a frame the host scales up for a large or densely scaled screen.
#include <string>

#include "base/monitors.h"

namespace lumora {

// No photo is written larger than this, whatever the frame: 1920 pixels fill a frame on a 4K
// monitor at 200 %, and a larger one would only make the folder heavy.
inline constexpr int kMaxFramePhotoSide = 1920;

// The longer side for a frame of width × height physical pixels: 600, or the frame's longer
// side when that is larger, at most 1920.
int PhotoSideForFrame(int width, int height);

// The same for the photo desktop of templateFolder (its placement file and background for the
// monitor's size class, scaled as the host scales them) on monitor.
int PhotoSideForMonitor(const std::string& templateFolder, const Monitor& monitor);

}  // namespace lumora
