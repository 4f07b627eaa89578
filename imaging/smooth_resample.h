#pragma once
// The high-quality two-pass resample for pictures that are enlarged (a template's background on a
// screen larger or more densely scaled than it was drawn for): a separable cubic filter
// (Catmull-Rom), widened by the reduction when a side shrinks so that every source pixel still
// counts. Positions outside the picture repeat the nearest edge pixel.
//
// Target pixel (x, y) of a W × H → w × h resample is centred on the source position
// ((x + 0.5) × W / w − 0.5, (y + 0.5) × H / h − 0.5).
#include "imaging/image.h"

namespace lumora {

// The part [left, left + width) × [top, top + height) of src resampled to fullWidth × fullHeight,
// computed without making the whole resampled picture (a screen-sized crop of a far larger one).
// The window is clipped to the resampled picture; empty when nothing is left or src is empty.
Image ResampleSmoothWindow(const Image& src, int fullWidth, int fullHeight, int left, int top, int width, int height);

// The whole picture resampled to width × height.
inline Image ResampleSmooth(const Image& src, int width, int height) {
  return ResampleSmoothWindow(src, width, height, 0, 0, width, height);
}

}  // namespace lumora
