#pragma once
// Where the photo desktop sits: the size class of the screen and the template's placement file.
#include <string>

namespace lumora::host {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// The files a template keeps for a size class: screens up to 1024 pixels wide, and wider ones.
struct TemplateFiles {
  const char* background;  // "bg_1024.jpg" / "bg_1280.jpg"
  const char* placement;   // "config_1024.xml" / "config_1280.xml"
};
TemplateFiles FilesForScreen(int screenWidth);

inline constexpr int kDefaultWidth = 500, kDefaultHeight = 400;

// The placement rectangle from the text of a placement file: the first child of the root named
// "template" (any case) gives width, height, scaleX, scaleY, toRight and toBottom. Unreadable
// text, no root or no "template" element give the 500 × 400 rectangle in the bottom-right corner.
Rect PlacementFromText(const std::string& xml, int cx, int cy);
// The same for a file; a missing file gives the default rectangle.
Rect ReadPlacement(const std::string& path, int cx, int cy);

}  // namespace lumora::host
