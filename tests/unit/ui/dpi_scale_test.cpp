// The skinned windows at the monitor's scale: the artwork set, lengths and keyed bitmaps.
#include <gtest/gtest.h>

#include "ui/dpi_scale.h"

namespace lumora {
namespace {

TEST(DpiScale, NearestArtworkAtOrAboveTheScale) {
  struct Case {
    int dpi, percent;
    double factor;
  } cases[] = {
      {96, 100, 1.0},   {0, 100, 1.0},    {72, 100, 0.75},   // below 100 % the 100 % set, shrunk
      {120, 150, 1.25 / 1.5}, {144, 150, 1.0}, {168, 200, 1.75 / 2}, {192, 200, 1.0},
      {240, 200, 1.25},  // above 200 %: the largest set, enlarged
  };
  for (const Case& c : cases) {
    const ArtworkChoice a = ChooseArtwork(c.dpi);
    EXPECT_EQ(a.percent, c.percent) << c.dpi;
    EXPECT_DOUBLE_EQ(a.factor, c.factor) << c.dpi;
  }
}

TEST(DpiScale, LengthsAndRectangles) {
  struct Case {
    int px, dpi, want;
  } cases[] = {{1000, 96, 1000}, {1000, 120, 1250}, {11, 144, 17}, {45, 120, 56}, {2, 120, 3}, {-3, 144, -5}, {13, 192, 26}};
  for (const Case& c : cases) EXPECT_EQ(ScaleLength(c.px, c.dpi), c.want) << c.px << "@" << c.dpi;
  // Neighbours stay neighbours: the right edge of one is the left edge of the next.
  const Rect a = ScaleRect({84, 512, 206, 557}, 120), b = ScaleRect({206, 512, 337, 557}, 120);
  EXPECT_EQ(a.right, b.left);
  EXPECT_EQ(ScaleRect({1, 2, 3, 4}, 96), (Rect{1, 2, 3, 4}));
}

TEST(DpiScale, KeyedBitmapsKeepAnExactKeyAndNoFringe) {
  const Rgb key{124, 161, 177};
  // A button: key corners and a keyed hole around and in a drawn body.
  Image button = Image::Create(20, 10);
  button.Fill({240, 140, 20});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      if ((x < 3 || x > 16) && (y < 3 || y > 6)) button.SetPixel(x, y, key);
  for (int y = 4; y < 6; ++y)
    for (int x = 8; x < 12; ++x) button.SetPixel(x, y, key);
  const Image same = ResampleKeyed(button, key, 20, 10);
  EXPECT_EQ(same.GetPixel(0, 0), key);
  const Image big = ResampleKeyed(button, key, 30, 15);
  ASSERT_EQ(big.width(), 30);
  int keys = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 30; ++x) {
      const Rgb c = big.GetPixel(x, y);
      const bool corner = (x < 4 || x > 25) && (y < 4 || y > 10);
      if (corner) EXPECT_EQ(c, key) << x << "," << y;
      if (c == key) ++keys;
      // Nothing between the key and the body: every pixel is the key or the drawing's orange.
      if (c != key) EXPECT_GT(c.r, 200) << x << "," << y;
    }
  EXPECT_GT(keys, 0);
  EXPECT_TRUE(ResampleKeyed(Image(), key, 5, 5).Empty());
}

}  // namespace
}  // namespace lumora
