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

// On a monitor at 125-200 %: the page keeps its size in its own pixels and everything grows alike;
// at 96 exactly the 100 % layout.
TEST(WidgetFrame, EveryLengthFollowsTheWindowsScale) {
  const struct {
    int dpi;
    ControlRect window, page, animation, close, title;
  } cases[] = {
      {96, {358, 270, 308, 228}, {4, 24, 300, 200}, {130, 80, 40, 40}, {288, 8, 11, 11}, {70, 7, 168, 12}},
      {120, {319, 241, 385, 285}, {5, 30, 375, 250}, {162, 100, 50, 50}, {360, 10, 14, 14}, {88, 9, 210, 15}},
      {144, {281, 213, 462, 342}, {6, 36, 450, 300}, {195, 120, 60, 60}, {432, 12, 17, 17}, {105, 11, 252, 18}},
      {192, {204, 156, 616, 456}, {8, 48, 600, 400}, {260, 160, 80, 80}, {576, 16, 22, 22}, {140, 14, 336, 24}},
  };
  auto same = [](const ControlRect& a, const ControlRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  for (const auto& c : cases) {
    WidgetLayout l = LayoutWidget(300, 200, true, 1024, 768, c.dpi);
    EXPECT_TRUE(same(l.window, c.window)) << c.dpi << ": " << l.window.x << "," << l.window.y << " "
                                          << l.window.width << "x" << l.window.height;
    EXPECT_TRUE(same(l.page, c.page)) << c.dpi;
    EXPECT_TRUE(same(l.animation, c.animation)) << c.dpi;
    EXPECT_TRUE(same(FrameCloseButton(l.window.width, c.dpi), c.close)) << c.dpi;
    EXPECT_TRUE(same(FrameTitleLabel(l.window.width, c.dpi), c.title)) << c.dpi;
    // The page of a full-screen widget, scaled back by the child at the same scale, fits the
    // screen and leaves less than one page pixel's room.
    for (bool framed : {true, false}) {
      ControlRect full = FullScreenPage(2880, 1800, framed, c.dpi);
      WidgetLayout f = LayoutWidget(full.width, full.height, framed, 2880, 1800, c.dpi);
      EXPECT_LE(f.window.width, 2880) << c.dpi;
      EXPECT_LE(f.window.height, 1800) << c.dpi;
      EXPECT_GT(f.window.width + c.dpi / 96 + 1, 2880) << c.dpi;
      EXPECT_GE(f.window.x, 0) << c.dpi;
    }
  }

  // The frame at 200 % from pieces drawn at 200 %: borders 8 wide, the title bar at (4, 8) scaled.
  FramePieces p;
  p.top = Solid(40, 8, {255, 0, 0});
  p.right = Solid(8, 40, {255, 255, 0});
  p.bottomRight = Solid(8, 8, {4, 4, 4});
  p.logo = Solid(112, 38, {10, 20, 30});
  p.titleFill = Solid(1, 38, {200, 200, 200});
  Image f = BuildWidgetFrame(616, 456, p, 192);
  EXPECT_EQ(f.GetPixel(300, 7), (Rgb{255, 0, 0}));
  EXPECT_EQ(f.GetPixel(300, 8), (Rgb{200, 200, 200}));
  EXPECT_EQ(f.GetPixel(20, 8), (Rgb{10, 20, 30}));
  EXPECT_EQ(f.GetPixel(19, 8), (Rgb{200, 200, 200}));
  EXPECT_EQ(f.GetPixel(608, 200), (Rgb{255, 255, 0}));
  EXPECT_EQ(f.GetPixel(607, 200), kWidgetBackground);
  EXPECT_EQ(f.GetPixel(615, 455), (Rgb{4, 4, 4}));
  EXPECT_EQ(f.GetPixel(300, 45), (Rgb{200, 200, 200}));  // the 19-pixel bar, scaled: rows 8 to 45
  EXPECT_EQ(f.GetPixel(300, 46), kWidgetBackground);
}

TEST(MaskRuns, AMaskForTheWindowAt100PercentShapesItAtAnyScale) {
  // A 4 × 2 mask: black on the left half.
  Image mask = Solid(4, 2, {255, 255, 255});
  mask.SetPixel(0, 0, {0, 0, 0});
  mask.SetPixel(1, 0, {0, 0, 0});
  mask.SetPixel(0, 1, {0, 0, 0});
  mask.SetPixel(1, 1, {0, 0, 0});
  Image same = ScaleMask(mask, 96);
  EXPECT_EQ(same.width(), 4);
  EXPECT_EQ(MaskRowRuns(same, 4, 2), MaskRowRuns(mask, 4, 2));
  // At 150 %: 6 × 3, the left 3 columns of every row; no pixel blended between black and white.
  Image big = ScaleMask(mask, 144);
  ASSERT_EQ(big.width(), 6);
  ASSERT_EQ(big.height(), 3);
  EXPECT_EQ(MaskRowRuns(big, 6, 3), (std::vector<RowRun>{{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      Rgb c = big.GetPixel(x, y);
      EXPECT_TRUE(c == (Rgb{0, 0, 0}) || c == (Rgb{255, 255, 255})) << x << "," << y;
    }
  // A disc drawn for a 200 × 200 window still fills the window at 200 %, row for row.
  Image disc = Solid(200, 200, {255, 255, 255});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x - 100) * (x - 100) + (y - 100) * (y - 100) <= 90 * 90) disc.SetPixel(x, y, {0, 0, 0});
  auto runs = MaskRowRuns(ScaleMask(disc, 192), 400, 400);
  EXPECT_EQ(runs.size(), 2 * MaskRowRuns(disc, 200, 200).size());
  EXPECT_TRUE(ScaleMask(Image(), 192).Empty());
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
