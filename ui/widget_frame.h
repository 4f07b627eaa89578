#pragma once
// The widgets' window chrome and shape: the composed frame picture (border, title bar, logo), the
// window and page geometry, and the rows of a mask picture that stay part of the window.
#include <vector>

#include "imaging/image.h"
#include "ui/dpi_scale.h"

namespace lumora {

inline constexpr Rgb kWidgetBackground{63, 63, 63};
inline constexpr int kFrameBorder = 4;      // left, right and bottom
inline constexpr int kFrameTitleBand = 24;  // border, title bar and one row of fill
inline constexpr int kLoadingSize = 40;     // the loading animation, square
// Every length here is the 100 % one; a window at dpi scales each as ScaleLength does (a widget's
// page keeps its size in the page's own pixels and grows with the monitor's scale).

// The frame pieces, as stored in the program's bitmaps.
struct FramePieces {
  Image top, bottom, left, right;                        // 139, 140, 142, 145
  Image topLeft, topRight, bottomLeft, bottomRight;      // 143, 146, 141, 144
  Image logo, titleFill;                                 // 147, 148
};
inline constexpr int kFramePieceIds[] = {139, 140, 142, 145, 143, 146, 141, 144, 147, 148};

// The W × H background picture of a framed widget at dpi, from pieces drawn at that scale.
// Missing pieces are simply not drawn.
Image BuildWidgetFrame(int width, int height, const FramePieces& pieces, int dpi = kDpiAt100);

struct ControlRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Close button (control 2) and title label (control 1006) of a framed W-wide window.
ControlRect FrameCloseButton(int windowWidth, int dpi = kDpiAt100);
ControlRect FrameTitleLabel(int windowWidth, int dpi = kDpiAt100);

// Page w × h (at 100 %) inside its window at dpi, centred on a screen of physical pixels.
struct WidgetLayout {
  ControlRect window;     // screen coordinates
  ControlRect page;       // client coordinates
  ControlRect animation;  // client coordinates, not shifted by the frame
};
WidgetLayout LayoutWidget(int pageWidth, int pageHeight, bool framed, int screenWidth, int screenHeight,
                          int dpi = kDpiAt100);
// The page size (at 100 %) of a widget at dpi that covers a screen of physical pixels: the
// largest whose scaled window still fits.
ControlRect FullScreenPage(int screenWidth, int screenHeight, bool framed, int dpi = kDpiAt100);

// One run of pixels [left, right) on row y that stays part of the window.
struct RowRun {
  int y, left, right;
  friend bool operator==(const RowRun& a, const RowRun& b) {
    return a.y == b.y && a.left == b.left && a.right == b.right;
  }
};
// The window keeps exactly the pure black pixels of the mask; pixels outside the picture are
// not black, so a smaller mask cuts away everything beyond it.
std::vector<RowRun> MaskRowRuns(const Image& mask, int windowWidth, int windowHeight);
// A mask picture drawn for the 100 % window, for the window at dpi: every length scaled, each
// pixel taken whole (a blended edge would be neither inside nor out). The same picture at 96.
Image ScaleMask(const Image& mask, int dpi);

}  // namespace lumora
