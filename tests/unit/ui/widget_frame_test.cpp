// The widgets' frame picture, their geometry and the mask's row runs.
#include <gtest/gtest.h>

#include "ui/widget_frame.h"

namespace lumora {
namespace {

Image Solid(int w, int h, Rgb c) {
  Image img = Image::Create(w, h);
  img.Fill(c);
  return img;
}

FramePieces ColouredPieces() {
  FramePieces p;
  p.top = Solid(20, 4, {255, 0, 0});
  p.bottom = Solid(20, 4, {0, 255, 0});
  p.left = Solid(4, 20, {0, 0, 255});
  p.right = Solid(4, 20, {255, 255, 0});
  p.topLeft = Solid(4, 4, {1, 1, 1});
  p.topRight = Solid(4, 4, {2, 2, 2});
  p.bottomLeft = Solid(4, 4, {3, 3, 3});
  p.bottomRight = Solid(4, 4, {4, 4, 4});
  p.logo = Solid(56, 19, {10, 20, 30});
  p.titleFill = Solid(1, 19, {200, 200, 200});
  return p;
}

TEST(WidgetFrame, PiecesLandWhereTheyBelongAndTilesAreCutAtTheEdges) {
  // 308 × 228: the window of a 300 × 200 page; 308 and 228 are not multiples of the tile length.
  Image f = BuildWidgetFrame(308, 228, ColouredPieces());
  ASSERT_EQ(f.width(), 308);
  ASSERT_EQ(f.height(), 228);
  EXPECT_EQ(f.GetPixel(0, 0), (Rgb{1, 1, 1}));
  EXPECT_EQ(f.GetPixel(307, 0), (Rgb{2, 2, 2}));
  EXPECT_EQ(f.GetPixel(0, 227), (Rgb{3, 3, 3}));
  EXPECT_EQ(f.GetPixel(307, 227), (Rgb{4, 4, 4}));
  EXPECT_EQ(f.GetPixel(150, 0), (Rgb{255, 0, 0}));     // top border
  EXPECT_EQ(f.GetPixel(150, 226), (Rgb{0, 255, 0}));   // bottom border
  EXPECT_EQ(f.GetPixel(1, 100), (Rgb{0, 0, 255}));     // left border
  EXPECT_EQ(f.GetPixel(306, 100), (Rgb{255, 255, 0})); // right border, the last tile cut
  EXPECT_EQ(f.GetPixel(10, 4), (Rgb{10, 20, 30}));     // logo
  EXPECT_EQ(f.GetPixel(65, 22), (Rgb{10, 20, 30}));
  EXPECT_EQ(f.GetPixel(66, 4), (Rgb{200, 200, 200}));  // title fill
  EXPECT_EQ(f.GetPixel(305, 22), (Rgb{200, 200, 200}));
  EXPECT_EQ(f.GetPixel(150, 23), kWidgetBackground);   // the row under the title bar
  EXPECT_EQ(f.GetPixel(150, 100), kWidgetBackground);  // behind the page
}

TEST(WidgetFrame, ControlsAndLayout) {
  ControlRect close = FrameCloseButton(308);
  EXPECT_EQ(close.x, 288);
  EXPECT_EQ(close.y, 8);
  ControlRect label = FrameTitleLabel(308);
  EXPECT_EQ(label.x, 70);
  EXPECT_EQ(label.width, 168);
  EXPECT_EQ(FrameTitleLabel(100).width, 0);  // narrower than the logo and button: no label

  WidgetLayout framed = LayoutWidget(300, 200, true, 1024, 768);
  EXPECT_EQ(framed.window.width, 308);
  EXPECT_EQ(framed.window.height, 228);
  EXPECT_EQ(framed.window.x, (1024 - 308) / 2);
  EXPECT_EQ(framed.window.y, (768 - 228) / 2);
  EXPECT_EQ(framed.page.x, 4);
  EXPECT_EQ(framed.page.y, 24);
  EXPECT_EQ(framed.animation.x, 130);
  EXPECT_EQ(framed.animation.y, 80);

  WidgetLayout odd = LayoutWidget(301, 201, false, 1025, 769);
  EXPECT_EQ(odd.window.width, 301);
  EXPECT_EQ(odd.window.x, 362);
  EXPECT_EQ(odd.window.y, 284);
  EXPECT_EQ(odd.page.x, 0);
  EXPECT_EQ(odd.animation.x, 130);
  EXPECT_EQ(odd.animation.y, 80);

  ControlRect full = FullScreenPage(1024, 768, true);
  EXPECT_EQ(full.width, 1016);
  EXPECT_EQ(full.height, 740);
  EXPECT_EQ(FullScreenPage(1024, 768, false).width, 1024);
}

TEST(MaskRuns, BlackStaysEverythingElseAndBeyondThePictureGoes) {
  Image mask = Solid(6, 3, {255, 255, 255});
  mask.SetPixel(1, 0, {0, 0, 0});
  mask.SetPixel(2, 0, {0, 0, 0});
  mask.SetPixel(4, 0, {0, 0, 0});
  mask.SetPixel(5, 1, {0, 0, 0});
  mask.SetPixel(0, 2, {0, 0, 1});  // not pure black
  // The window is larger than the mask: everything outside the picture is cut away.
  auto runs = MaskRowRuns(mask, 10, 5);
  EXPECT_EQ(runs, (std::vector<RowRun>{{0, 1, 3}, {0, 4, 5}, {1, 5, 6}}));
  // A window smaller than the mask keeps only its part.
  EXPECT_EQ(MaskRowRuns(mask, 5, 1), (std::vector<RowRun>{{0, 1, 3}, {0, 4, 5}}));

  // A black disc in white: every row is one run, symmetric about the centre.
  Image disc = Solid(41, 41, {255, 255, 255});
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x)
      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) <= 400) disc.SetPixel(x, y, {0, 0, 0});
  auto discRuns = MaskRowRuns(disc, 41, 41);
  ASSERT_EQ(discRuns.size(), 41u);
  for (const RowRun& r : discRuns) EXPECT_EQ(r.left + r.right, 41) << r.y;
  EXPECT_EQ(discRuns[20].left, 0);
  EXPECT_EQ(discRuns[20].right, 41);
  EXPECT_TRUE(MaskRowRuns(Image(), 10, 10).empty());
}

}  // namespace
}  // namespace lumora
