#pragma once
// Where the photo desktop sits: the size class of the screen and the template's placement file
// (the rule itself, shared with the main program, is in base/template_scale.h).
#include <string>

#include "base/rect.h"
#include "base/template_scale.h"

namespace lumora::host {

using Rect = ::lumora::Rect;
using TemplateFiles = ::lumora::TemplateFiles;

// The class of a 96 DPI screen by its width.
inline TemplateFiles FilesForScreen(int screenWidth) { return FilesForMonitor(screenWidth, kBaseDpi); }

inline constexpr int kDefaultWidth = kDefaultFrameWidth, kDefaultHeight = kDefaultFrameHeight;

// The placement rectangle from the text of a placement file, every length scaled by s (see
// PlaceTemplate): the first child of the root named "template" (any case) gives width, height,
// scaleX, scaleY, toRight and toBottom. Unreadable text, no root or no "template" element give the
// 500 × 400 rectangle (scaled) in the bottom-right corner.
Rect PlacementFromText(const std::string& xml, int cx, int cy, double s = 1.0);
// The same for a file; a missing file gives the default rectangle.
Rect ReadPlacement(const std::string& path, int cx, int cy, double s = 1.0);

}  // namespace lumora::host
