#include "ui/widget_frame.h"

#include <algorithm>

namespace lumora {

Image BuildWidgetFrame(int width, int height, const FramePieces& p, int dpi) {
  Image frame = Image::Create(width, height);
  if (frame.Empty()) return frame;
  frame.Fill(kWidgetBackground);
  auto s = [dpi](int px) { return ScaleLength(px, dpi); };
  const int border = s(kFrameBorder), step = std::max(1, s(20));
  for (int y = 0; y < height; y += step) {
    frame.Paste(p.left, 0, y);
    frame.Paste(p.right, width - border, y);
  }
  for (int x = 0; x < width; x += step) {
    frame.Paste(p.top, x, 0);
    frame.Paste(p.bottom, x, height - border);
  }
  if (!p.titleFill.Empty())
    for (int x = s(2); x <= width - s(3); ++x) frame.Paste(p.titleFill, x, s(4));
  frame.Paste(p.logo, s(10), s(4));
  frame.Paste(p.topLeft, 0, 0);
  frame.Paste(p.topRight, width - border, 0);
  frame.Paste(p.bottomLeft, 0, height - border);
  frame.Paste(p.bottomRight, width - border, height - border);
  return frame;
}

ControlRect FrameCloseButton(int windowWidth, int dpi) {
  const int side = ScaleLength(11, dpi);
  return {windowWidth - ScaleLength(20, dpi), ScaleLength(8, dpi), side, side};
}
ControlRect FrameTitleLabel(int windowWidth, int dpi) {
  return {ScaleLength(70, dpi), ScaleLength(7, dpi), std::max(0, windowWidth - ScaleLength(140, dpi)),
          ScaleLength(12, dpi)};
}

WidgetLayout LayoutWidget(int pageWidth, int pageHeight, bool framed, int screenWidth, int screenHeight, int dpi) {
  WidgetLayout l;
  const int w = ScaleLength(pageWidth, dpi), h = ScaleLength(pageHeight, dpi);
  const int border = ScaleLength(kFrameBorder, dpi), band = ScaleLength(kFrameTitleBand, dpi);
  const int loading = ScaleLength(kLoadingSize, dpi);
  const int ww = framed ? w + 2 * border : w;
  const int wh = framed ? h + band + border : h;
  l.window = {(screenWidth - ww) / 2, (screenHeight - wh) / 2, ww, wh};
  l.page = framed ? ControlRect{border, band, w, h} : ControlRect{0, 0, w, h};
  l.animation = {(w - loading) / 2, (h - loading) / 2, loading, loading};
  return l;
}

ControlRect FullScreenPage(int screenWidth, int screenHeight, bool framed, int dpi) {
  if (dpi <= 0) dpi = kDpiAt100;
  int w = screenWidth, h = screenHeight;
  if (framed) {
    const int border = ScaleLength(kFrameBorder, dpi);
    w -= 2 * border;
    h -= ScaleLength(kFrameTitleBand, dpi) + border;
  }
  // Rounded down, so the page scaled back (to the nearest pixel) is never wider than the room.
  auto unscale = [dpi](int px) { return static_cast<int>(static_cast<long long>(px) * kDpiAt100 / dpi); };
  return {0, 0, unscale(w), unscale(h)};
}

Image ScaleMask(const Image& mask, int dpi) {
  if (mask.Empty()) return mask;
  const int w = ScaleLength(mask.width(), dpi), h = ScaleLength(mask.height(), dpi);
  if (w == mask.width() && h == mask.height()) return mask;
  return mask.ResampleNearest(w, h);
}

std::vector<RowRun> MaskRowRuns(const Image& mask, int windowWidth, int windowHeight) {
  std::vector<RowRun> runs;
  const int w = std::min(windowWidth, mask.width());
  const int h = std::min(windowHeight, mask.height());
  const int ch = mask.channels();
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = mask.Row(y);
    int x = 0;
    while (x < w) {
      auto black = [&](int i) {
        const uint8_t* px = row + static_cast<size_t>(i) * ch;
        return ch == 1 ? px[0] == 0 : (px[0] == 0 && px[1] == 0 && px[2] == 0);
      };
      while (x < w && !black(x)) ++x;
      int start = x;
      while (x < w && black(x)) ++x;
      if (x > start) runs.push_back({y, start, x});
    }
  }
  return runs;
}

}  // namespace lumora
