// Where the photo desktop sits, the screen's size class, the background and the mask region.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/paths.h"
#include "duskwall/background.h"
#include "duskwall/placement.h"
#include "imaging/image_codec.h"
#include "tests/support/temp_dir.h"

namespace lumora::host {
namespace {

std::string Placement(const std::string& attributes) {
  return "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config><photo/><TEMPLATE " + attributes +
         " /><template width=\"1\" /></config>";
}

TEST(Placement, RectangleFromTheFirstTemplateElement) {
  struct Case {
    const char* xml;
    int cx, cy;
    Rect want;
  } cases[] = {
      {"width=\"400\" height=\"300\" scaleX=\"1\" scaleY=\"1\" toRight=\"10\" toBottom=\"40\"", 1280, 1024,
       {870, 684, 1270, 984}},
      {"width=\"301\" height=\"300\" scaleX=\"0.5\" scaleY=\"1\"", 1024, 768, {873, 468, 1024, 768}},
      // Width and height missing or empty keep 500 × 400.
      {"width=\"\" scaleX=\"1\" scaleY=\"1\"", 1024, 768, {524, 368, 1024, 768}},
      // No scale: zero width and height.
      {"width=\"400\" height=\"300\" toRight=\"5\"", 1024, 768, {1019, 768, 1019, 768}},
      // Values no screen has stay integers instead of overflowing.
      {"width=\"2000000000\" scaleX=\"1e300\" scaleY=\"nan\"", 1024, 768, {-2000000000, 768, 1024, 768}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlacementFromText(Placement(c.xml), c.cx, c.cy), c.want) << c.xml;
}

TEST(Placement, DefaultRectangleWithoutAFileOrATemplateElement) {
  const Rect def{780, 624, 1280, 1024};
  for (const char* xml : {"", "not xml", "<config />", "<config><photo width=\"1\"/></config>", "<a><b><template/></b></a>"})
    EXPECT_EQ(PlacementFromText(xml, 1280, 1024), def) << xml;
  EXPECT_EQ(ReadPlacement("Z:\\no\\such\\config_1280.xml", 1280, 1024), def);
}

TEST(Placement, ScreensUpTo1024PixelsWideUseThe1024Files) {
  EXPECT_STREQ(FilesForScreen(1024).background, "bg_1024.jpg");
  EXPECT_STREQ(FilesForScreen(800).placement, "config_1024.xml");
  EXPECT_STREQ(FilesForScreen(1025).background, "bg_1280.jpg");
  EXPECT_STREQ(FilesForScreen(1152).placement, "config_1280.xml");
}

Image Gradient(int w, int h) {
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, {static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256), 7});
  return img;
}

TEST(Background, BiggerPictureGivesItsBottomRightPart) {
  Image pic = Gradient(1300, 1000);
  Image screen = ScreenBackground(pic, 1024, 768);
  ASSERT_EQ(screen.width(), 1024);
  ASSERT_EQ(screen.height(), 768);
  EXPECT_EQ(screen.GetPixel(0, 0), pic.GetPixel(276, 232));
  EXPECT_EQ(screen.GetPixel(1023, 767), pic.GetPixel(1299, 999));
}

TEST(Background, SmallerPictureSitsBottomRightWithBlackBands) {
  Image pic = Gradient(800, 600);
  Image screen = ScreenBackground(pic, 1024, 768);
  ASSERT_EQ(screen.width(), 1024);
  EXPECT_EQ(screen.GetPixel(223, 767), Rgb{});  // left band
  EXPECT_EQ(screen.GetPixel(1023, 167), Rgb{});  // top band
  EXPECT_EQ(screen.GetPixel(224, 168), pic.GetPixel(0, 0));
  EXPECT_EQ(screen.GetPixel(1023, 767), pic.GetPixel(799, 599));
  // Wider than the screen but lower: the left columns are dropped.
  Image wide = ScreenBackground(Gradient(1100, 100), 1024, 768);
  EXPECT_EQ(wide.GetPixel(0, 668), Gradient(1100, 100).GetPixel(76, 0));
  EXPECT_EQ(wide.GetPixel(0, 667), Rgb{});
}

TEST(Background, WritesTheScreenAndThePartUnderThePhotoWindow) {
  test::TempDir dir;
  Rect rect{824, 568, 1024, 768};
  ASSERT_TRUE(ComposeBackground(Gradient(800, 600), 1024, 768, rect, dir.path()));
  auto bmp = LoadImageFile(dir / "background.bmp");
  auto jpg = LoadImageFile(dir / "bg_swf.jpg");
  ASSERT_TRUE(bmp && jpg);
  EXPECT_EQ(bmp->width(), 1024);
  EXPECT_EQ(bmp->height(), 768);
  EXPECT_EQ(jpg->width(), 200);
  EXPECT_EQ(jpg->height(), 200);
  EXPECT_FALSE(ComposeBackground(Image(), 1024, 768, rect, dir / "other"));
}

TEST(Background, ScaledPictureCoversEveryScreenWithoutABlackBand) {
  // Greens above zero everywhere, so a black pixel is a band, not the picture.
  Image pic = Image::Create(1280, 960);
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 1280; ++x) pic.SetPixel(x, y, {static_cast<uint8_t>(x % 200 + 20), 60, static_cast<uint8_t>(y % 200 + 20)});
  struct Case {
    int dpi, cx, cy;
  } cases[] = {{96, 1920, 1080}, {96, 1366, 768}, {120, 1366, 768}, {192, 2880, 1800}, {144, 3840, 2160}, {96, 1080, 1920}};
  for (const Case& c : cases) {
    const double s = TemplateScale(c.dpi, c.cx, c.cy, pic.width(), pic.height());
    const Image screen = ScreenBackground(pic, c.cx, c.cy, s);
    ASSERT_EQ(screen.width(), c.cx);
    ASSERT_EQ(screen.height(), c.cy);
    for (int y = 0; y < c.cy; ++y) {
      ASSERT_NE(screen.GetPixel(0, y).g, 0) << c.cx << " row " << y;
      ASSERT_NE(screen.GetPixel(c.cx - 1, y).g, 0) << c.cx << " row " << y;
    }
    for (int x = 0; x < c.cx; ++x) {
      ASSERT_NE(screen.GetPixel(x, 0).g, 0) << c.cx << " column " << x;
      ASSERT_NE(screen.GetPixel(x, c.cy - 1).g, 0) << c.cx << " column " << x;
    }
  }
  // The scaled picture's bottom-right corner is the picture's own.
  const Image screen = ScreenBackground(pic, 1920, 1080, 1.5);
  EXPECT_EQ(screen.GetPixel(1919, 1079), pic.GetPixel(1279, 959));
  // Scale 1 is exactly the unscaled composition.
  EXPECT_EQ(ScreenBackground(pic, 1024, 768, 1.0).GetPixel(0, 0), pic.GetPixel(256, 192));
  EXPECT_EQ(ScaledSide(1280, 1366.0 / 1280), 1366);
  EXPECT_EQ(ScaledSide(1281, 1.5), 1922);
  EXPECT_EQ(ScaledSide(960, 1.5), 1440);
}

TEST(Background, ScaledCompositionWritesThePartUnderTheScaledFrame) {
  test::TempDir dir;
  const double s = TemplateScale(192, 2880, 1800, 1280, 960);
  const Rect rect = PlacementFromText(Placement("width=\"480\" height=\"360\" scaleX=\"1\" scaleY=\"1\""), 2880, 1800, s);
  EXPECT_EQ(rect, (Rect{1800, 990, 2880, 1800}));  // a third of the width, as drawn for 1440
  ASSERT_TRUE(ComposeBackground(Gradient(1280, 960), 2880, 1800, rect, dir.path(), s));
  auto jpg = LoadImageFile(dir / "bg_swf.jpg");
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->width(), 1080);
  EXPECT_EQ(jpg->height(), 810);
}

// A white picture with a black disc of radius r in its centre.
Image Disc(int size, int r) {
  Image img = Image::Create(size, size);
  img.Fill({255, 255, 255});
  int c = size / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) img.SetPixel(x, y, {0, 0, 0});
  return img;
}

bool Covered(const std::vector<Rect>& rects, int x, int y) {
  for (const Rect& r : rects)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

TEST(Mask, RegionIsExactlyTheBlackDisc) {
  Image mask = Disc(100, 30);
  auto rects = MaskRegion(mask, 100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(Covered(rects, x, y), mask.GetPixel(x, y) == Rgb{}) << x << "," << y;
  // Runs of equal columns on consecutive rows merge: far fewer rectangles than rows.
  EXPECT_LT(rects.size(), 61u * 2);
  // Near-black and dark grey do not count; a mask of another size is resized to the window.
  Image grey = Image::Create(10, 10);
  grey.Fill({1, 0, 0});
  EXPECT_TRUE(MaskRegion(grey, 10, 10).empty());
  auto scaled = MaskRegion(Disc(50, 15), 200, 200);
  EXPECT_TRUE(Covered(scaled, 100, 100));
  EXPECT_FALSE(Covered(scaled, 5, 5));
  EXPECT_FALSE(Covered(scaled, 199, 100));
  EXPECT_TRUE(MaskRegion(Image(), 10, 10).empty());
}

}  // namespace
}  // namespace lumora::host
