// Fitting a template to a monitor: the scale, the size class and the frame's rectangle.
#include <gtest/gtest.h>

#include "base/template_scale.h"

namespace lumora {
namespace {

TEST(TemplateScale, LargestOfTheSystemScaleAndWhatCoversTheMonitor) {
  struct Case {
    int dpi, cx, cy, bw, bh;
    double want;
  } cases[] = {
      {96, 1280, 1024, 1280, 1024, 1.0},   // the screens of the template's day
      {96, 1024, 768, 1280, 960, 1.0},     // a bigger picture is cropped, not shrunk
      {96, 1920, 1080, 1280, 960, 1.5},    // was a black band 640 wide and 120 high
      {96, 1366, 768, 1280, 960, 1366.0 / 1280},
      {192, 2880, 1800, 1280, 960, 2.25},  // the laptop: the picture must cover, more than 200 %
      {144, 3840, 2160, 1280, 960, 3.0},
      {192, 2560, 1600, 1280, 1024, 2.0},  // the system's scale alone
      {120, 1280, 1024, 0, 0, 1.25},       // no picture: the system's scale
      {0, 800, 600, 1024, 768, 1.0},       // no DPI read counts as 96
      {96, 1080, 1920, 1280, 960, 2.0},    // a portrait monitor: the height decides
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TemplateScale(c.dpi, c.cx, c.cy, c.bw, c.bh), c.want) << c.cx << "x" << c.cy << "@" << c.dpi;
}

TEST(TemplateScale, SizeClassByLogicalWidth) {
  struct Case {
    int width, dpi;
    const char* background;
  } cases[] = {
      {1024, 96, "bg_1024.jpg"},  {1025, 96, "bg_1280.jpg"}, {1152, 96, "bg_1280.jpg"},
      {2048, 192, "bg_1024.jpg"}, {2049, 192, "bg_1280.jpg"}, {1280, 120, "bg_1024.jpg"},
      {1366, 120, "bg_1280.jpg"}, {1920, 192, "bg_1024.jpg"}, {2880, 192, "bg_1280.jpg"},
      {1536, 144, "bg_1024.jpg"}, {800, 0, "bg_1024.jpg"},
  };
  for (const Case& c : cases) {
    const TemplateFiles f = FilesForMonitor(c.width, c.dpi);
    EXPECT_STREQ(f.background, c.background) << c.width << "@" << c.dpi;
    EXPECT_STREQ(f.placement, std::string(c.background) == "bg_1024.jpg" ? "config_1024.xml" : "config_1280.xml");
  }
}

TEST(TemplateScale, FrameRectangleScaled) {
  TemplatePlacement p;
  p.width = 400;
  p.height = 300;
  p.toRight = 10;
  p.toBottom = 40;
  TemplatePlacement half = p;
  half.width = 301;
  half.scaleX = 0.5;
  half.toRight = 7;
  half.toBottom = 3;
  struct Case {
    const TemplatePlacement& p;
    int cx, cy;
    double s;
    Rect want;
  } cases[] = {
      {p, 1280, 1024, 1.0, {870, 684, 1270, 984}},  // as the template was drawn
      {p, 1920, 1080, 1.5, {1305, 570, 1905, 1020}},
      {p, 2880, 1800, 2.25, {1957, 1035, 2858, 1710}},
      // 301 × 0.5 × 1.25 = 188.125 and 7 × 1.25 = 8.75: left = trunc(1280 − 196.875), right = 1280 − 8.
      {half, 1280, 1024, 1.25, {1083, 645, 1272, 1021}},
      {TemplatePlacement{}, 1920, 1080, 1.5, {1170, 480, 1920, 1080}},  // the default frame, scaled
      {TemplatePlacement{}, 1280, 1024, 1.0, {780, 624, 1280, 1024}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceTemplate(c.p, c.cx, c.cy, c.s), c.want) << c.cx << " s=" << c.s;
  // Lengths no monitor has stay integers.
  TemplatePlacement huge;
  huge.toRight = 2000000000;
  EXPECT_EQ(PlaceTemplate(huge, 1920, 1080, 3.0).left, -2000000000);
  EXPECT_EQ(PlaceTemplate(huge, 1920, 1080, 3.0).right, -2000000000);
}

TEST(TemplateScale, PlacementFileAttributes) {
  const TemplatePlacement p = ParsePlacement(
      "<config><photo/><TEMPLATE width=\"\" height=\"310\" scaleX=\"0.75\" toRight=\"-4\" />"
      "<template width=\"1\" /></config>");
  EXPECT_EQ(p.width, 500);
  EXPECT_EQ(p.height, 310);
  EXPECT_EQ(p.scaleX, 0.75);
  EXPECT_EQ(p.scaleY, 0.0);  // missing: zero height
  EXPECT_EQ(p.toRight, -4);
  EXPECT_EQ(p.toBottom, 0);
  for (const char* xml : {"", "<config />", "<a><b><template width=\"3\"/></b></a>"}) {
    const TemplatePlacement d = ParsePlacement(xml);
    EXPECT_EQ(PlaceTemplate(d, 1024, 768, 1.0), (Rect{524, 368, 1024, 768})) << xml;
  }
  EXPECT_EQ(ReadPlacementFile("/no/such/config_1280.xml").width, 500);
}

}  // namespace
}  // namespace lumora
