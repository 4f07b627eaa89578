#include "ui/widget_frame.h"

#include <algorithm>

namespace lumora {

Image BuildWidgetFrame(int width, int height, const FramePieces& p) {
  Image frame = Image::Create(width, height);
  if (frame.Empty()) return frame;
  frame.Fill(kWidgetBackground);
  constexpr int kStep = 20;
  for (int y = 0; y < height; y += kStep) {
    frame.Paste(p.left, 0, y);
    frame.Paste(p.right, width - kFrameBorder, y);
  }
  for (int x = 0; x < width; x += kStep) {
    frame.Paste(p.top, x, 0);
    frame.Paste(p.bottom, x, height - kFrameBorder);
  }
  if (!p.titleFill.Empty())
    for (int x = 2; x <= width - 3; ++x) frame.Paste(p.titleFill, x, 4);
  frame.Paste(p.logo, 10, 4);
  frame.Paste(p.topLeft, 0, 0);
  frame.Paste(p.topRight, width - kFrameBorder, 0);
  frame.Paste(p.bottomLeft, 0, height - kFrameBorder);
  frame.Paste(p.bottomRight, width - kFrameBorder, height - kFrameBorder);
  return frame;
}

ControlRect FrameCloseButton(int windowWidth) { return {windowWidth - 20, 8, 11, 11}; }
ControlRect FrameTitleLabel(int windowWidth) { return {70, 7, std::max(0, windowWidth - 140), 12}; }

WidgetLayout LayoutWidget(int w, int h, bool framed, int screenWidth, int screenHeight) {
  WidgetLayout l;
  const int ww = framed ? w + 2 * kFrameBorder : w;
  const int wh = framed ? h + kFrameTitleBand + kFrameBorder : h;
  l.window = {(screenWidth - ww) / 2, (screenHeight - wh) / 2, ww, wh};
  l.page = framed ? ControlRect{kFrameBorder, kFrameTitleBand, w, h} : ControlRect{0, 0, w, h};
  l.animation = {(w - kLoadingSize) / 2, (h - kLoadingSize) / 2, kLoadingSize, kLoadingSize};
  return l;
}

ControlRect FullScreenPage(int screenWidth, int screenHeight, bool framed) {
  if (!framed) return {0, 0, screenWidth, screenHeight};
  return {0, 0, screenWidth - 2 * kFrameBorder, screenHeight - kFrameTitleBand - kFrameBorder};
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
