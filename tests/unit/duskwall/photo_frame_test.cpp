// How the photo player puts a photo into the template's window: fill or fit, the soft mask and
// the blend through it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "duskwall/background.h"
#include "duskwall/photo_frame.h"
#include "duskwall/photo_show.h"
#include "imaging/image_codec.h"
#include "tests/support/large_jpeg.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"

namespace lumora::host {
namespace {

TEST(PhotoFrame, FillCoversTheWindowWithTheCentreAndFitShowsTheWholePhoto) {
  struct Case {
    int w, h, boxW, boxH;
    PhotoFit fit;
    Rect crop, at;
  } cases[] = {
      {600, 450, 400, 300, PhotoFit::Fill, {0, 0, 600, 450}, {0, 0, 400, 300}},        // same proportions
      {450, 600, 400, 300, PhotoFit::Fill, {0, 131, 450, 469}, {0, 0, 400, 300}},      // portrait in landscape
      {600, 800, 300, 400, PhotoFit::Fill, {0, 0, 600, 800}, {0, 0, 300, 400}},        // portrait in portrait
      {600, 200, 400, 300, PhotoFit::Fill, {166, 0, 433, 200}, {0, 0, 400, 300}},      // panorama
      {100, 50, 400, 300, PhotoFit::Fill, {16, 0, 83, 50}, {0, 0, 400, 300}},          // enlarged as needed
      {1, 1000, 400, 300, PhotoFit::Fill, {0, 499, 1, 500}, {0, 0, 400, 300}},         // never less than a pixel
      {450, 600, 400, 300, PhotoFit::Fit, {0, 0, 450, 600}, {87, 0, 312, 300}},
      {100, 50, 400, 300, PhotoFit::Fit, {0, 0, 100, 50}, {100, 100, 300, 200}},
      {0, 50, 400, 300, PhotoFit::Fill, {}, {}},
      {600, 450, 400, 0, PhotoFit::Fill, {}, {}},
  };
  for (const Case& c : cases) {
    PhotoPlace p = PlacePhoto(c.w, c.h, c.boxW, c.boxH, c.fit);
    EXPECT_EQ(p.crop, c.crop) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
    EXPECT_EQ(p.at, c.at) << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH;
  }
}

TEST(PhotoFrame, OnlyTheTemplateElementAsksForFit) {
  struct Case {
    const char* xml;
    PhotoFit want;
  } cases[] = {
      {"<config><template width=\"400\" /></config>", PhotoFit::Fill},
      {"<config><template photoFit=\"fit\" /></config>", PhotoFit::Fit},
      {"<c><other photoFit=\"fit\"/><TEMPLATE photoFit=\" FIT \"/></c>", PhotoFit::Fit},
      {"<c><other photoFit=\"fit\"/><template/></c>", PhotoFit::Fill},
      {"<c><template photoFit=\"fill\"/></c>", PhotoFit::Fill},
      {"<c><template photoFit=\"stretch\"/></c>", PhotoFit::Fill},
      {"<c><template photoFit=\"fit\"", PhotoFit::Fill},  // broken
      {"", PhotoFit::Fill},
  };
  for (const Case& c : cases) EXPECT_EQ(PhotoFitFromText(c.xml), c.want) << c.xml;
  EXPECT_EQ(ReadPhotoFit("/no/such/config_1280.xml"), PhotoFit::Fill);
}

// A portrait camera photo filling a landscape window is cropped while it is decoded (rows reduced
// by the decoder, rows and columns outside the crop dropped) and shows what the full decode would.
TEST(PhotoFrame, AFilledPhotoIsCroppedWhileItIsRead) {
  test::TempDir dir;
  const std::string big = dir.Write("big.jpg", test::LargeJpeg(3001, 4003));
  FittedPhoto photo;
  ASSERT_TRUE(LoadFittedPhoto(big, 480, 360, PhotoFit::Fill, 4096ull * 4096ull, photo));
  EXPECT_EQ(photo.fit, (Rect{0, 0, 480, 360}));
  ASSERT_EQ(photo.picture.width(), 480);
  ASSERT_EQ(photo.picture.height(), 360);
  auto full = LoadImageFile(big);
  ASSERT_TRUE(full);
  Image want = ComposeSlide(Image(), *full, 480, 360, PhotoFit::Fill), got = ComposeSlide(Image(), photo, 480, 360);
  int worst = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 480; ++x) {
      Rgb a = want.GetPixel(x, y), b = got.GetPixel(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 24) << "the red and blue halves meet in the middle of the window, as in the full decode";
  EXPECT_GT(got.GetPixel(5, 180).r, 180);   // the photo reaches both sides: no band of background
  EXPECT_GT(got.GetPixel(474, 180).b, 180);

  // A picture its decoder cannot reduce is cropped too.
  Image small = Image::Create(40, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x) small.SetPixel(x, y, y < 40 ? Rgb{200, 0, 0} : Rgb{0, 200, 0});
  ASSERT_TRUE(SaveBmp(small, dir / "small.bmp"));
  ASSERT_TRUE(LoadFittedPhoto(dir / "small.bmp", 80, 40, PhotoFit::Fill, 4096ull * 4096ull, photo));
  EXPECT_EQ(photo.fit, (Rect{0, 0, 80, 40}));
  EXPECT_EQ(photo.picture.GetPixel(40, 0), (Rgb{200, 0, 0}));  // the crop is rows 30-50: top red
  EXPECT_EQ(photo.picture.GetPixel(40, 39), (Rgb{0, 200, 0}));
}

// One pure-black region in a white mask; what the smoothed mask is at each distance from its edge.
TEST(PhotoFrame, TheWindowMaskFadesInwardsFromTheRegionsEdge) {
  Image mask = Image::Create(100, 60);
  mask.Fill({255, 255, 255});
  for (int y = 0; y < 60; ++y)
    for (int x = 20; x < 100; ++x) mask.SetPixel(x, y, {0, 0, 0});
  mask.SetPixel(60, 30, {1, 0, 0});  // not pure black: outside
  ASSERT_EQ(SoftEdgeWidth(100, 60), 3);
  Image a = SoftMaskFromRegion(mask, 100, 60);
  ASSERT_EQ(a.channels(), 1);
  ASSERT_EQ(a.width(), 100);
  struct Case {
    int x, y, want;
  } cases[] = {
      {0, 15, 0}, {19, 15, 0},                                 // outside
      {20, 15, 19}, {21, 15, 128}, {22, 15, 236}, {23, 15, 255}, {50, 15, 255},  // from the region's edge
      {99, 15, 19}, {98, 15, 128},                             // the window's own edge is an edge too
      {50, 0, 19}, {50, 59, 19},
      {60, 30, 0}, {61, 30, 19}, {60, 31, 19}, {62, 32, 222},   // around the near-black pixel: d 1, 1, 2.83
  };
  for (const Case& c : cases) EXPECT_EQ(a.GetPixel(c.x, c.y).r, c.want) << c.x << "," << c.y;

  // A diagonal edge fades over the same distance as a straight one: Euclidean, not counted in steps.
  Image diagonal = Image::Create(80, 80);
  diagonal.Fill({255, 255, 255});
  for (int y = 0; y < 80; ++y)
    for (int x = y + 1; x < 80; ++x) diagonal.SetPixel(x, y, {0, 0, 0});
  Image d = SoftMaskFromRegion(diagonal, 80, 80);
  ASSERT_EQ(SoftEdgeWidth(80, 80), 3);
  // (40 + k, 40) is k / √2 from the line of outside pixels' edge: at k = 4, 2.83 pixels.
  EXPECT_EQ(d.GetPixel(44, 40).r, 222);
  EXPECT_EQ(d.GetPixel(45, 40).r, 255);

  // A mask of another size is stretched by nearest pixel first, as the window's region is.
  Image half = mask.ResampleNearest(50, 30);
  Image stretched = SoftMaskFromRegion(half, 100, 60), direct = SoftMaskFromRegion(half.ResampleNearest(100, 60), 100, 60);
  EXPECT_EQ(stretched.GetPixel(21, 15).r, direct.GetPixel(21, 15).r);
  EXPECT_TRUE(SoftMaskFromRegion(Image(), 100, 60).Empty());
  EXPECT_TRUE(SoftMaskFromRegion(mask, 0, 60).Empty());
}

// The template's own soft mask: alpha when it has one, else grey level, stretched to the window.
TEST(PhotoFrame, ATemplatesSoftMaskIsItsAlphaOrItsGreyLevel) {
  struct Case {
    const char* name;
    std::string png;
    uint8_t left, right;
  } cases[] = {
      {"grey + alpha", test::MakePng(2, 1, 4, 8, {std::string("\xff\x00\x00\xc8", 4)}), 0, 200},
      {"RGBA", test::MakePng(2, 1, 6, 8, {std::string("\xff\xff\xff\x10\x00\x00\x00\xff", 8)}), 16, 255},
      {"grey", test::MakePng(2, 1, 0, 8, {std::string("\x40\xff", 2)}), 64, 255},
      {"RGB", test::MakePng(2, 1, 2, 8, {std::string("\x00\x00\x00\xff\xff\xff", 6)}), 0, 255},
  };
  for (const Case& c : cases) {
    Image coverage;
    ASSERT_TRUE(DecodeCoverage(c.png.data(), c.png.size(), coverage)) << c.name;
    Image a = SoftMaskFromPicture(coverage, 4, 2);
    ASSERT_EQ(a.width(), 4) << c.name;
    EXPECT_EQ(a.GetPixel(0, 1).r, c.left) << c.name;
    EXPECT_EQ(a.GetPixel(3, 0).r, c.right) << c.name;
  }
  Image none;
  EXPECT_FALSE(DecodeCoverage("not a picture", 13, none));
  EXPECT_TRUE(none.Empty());
}

// Every base value under every alpha rounds as the exact quotient does; the layer is clipped.
TEST(PhotoFrame, BlendingThroughTheMaskIsExact) {
  Image base = Image::Create(256, 256), layer = Image::Create(256, 256), alpha = Image::Create(256, 256, 1);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint8_t v = static_cast<uint8_t>(x);
      base.SetPixel(x, y, {v, 0, 255});
      layer.SetPixel(x, y, {static_cast<uint8_t>(255 - x), 255, 0});
      alpha.Row(y)[x] = static_cast<uint8_t>(y);
    }
  Image out = base;
  BlendThroughMask(out, layer, 0, 0, alpha);
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; ++v) {
      const Rgb got = out.GetPixel(v, a);
      ASSERT_EQ(got.r, (v * (255 - a) + (255 - v) * a + 127) / 255) << v << " " << a;
      ASSERT_EQ(got.g, (255 * a + 127) / 255) << v << " " << a;
      ASSERT_EQ(got.b, (255 * (255 - a) + 127) / 255) << v << " " << a;
    }
  // The cross-fade's blend of raw bitmap bytes, on a length that is no multiple of its blocks.
  std::vector<uint8_t> a(101), b(101), mixed(101);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 37), b[i] = static_cast<uint8_t>(255 - i * 11);
  for (int w : {0, 1, 128, 254, 255}) {
    BlendBytes(a.data(), b.data(), a.size(), w, mixed.data());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(mixed[i], (a[i] * (255 - w) + b[i] * w + 127) / 255) << i << " " << w;
  }
  // Offset and clipped, without a mask: the layer covers what it overlaps and nothing else.
  Image small = Image::Create(4, 4);
  small.Fill({9, 9, 9});
  Image target = Image::Create(3, 3);
  BlendThroughMask(target, small, -2, 1, Image());
  EXPECT_EQ(target.GetPixel(1, 1), (Rgb{9, 9, 9}));
  EXPECT_EQ(target.GetPixel(2, 1), Rgb{});
  EXPECT_EQ(target.GetPixel(1, 0), Rgb{});
}

// What a generated folder asks for, and a slide composed with it: photo inside, background where
// the mask is 0, in between on the soft edge.
TEST(PhotoFrame, TheFoldersMasksAndPlacementMakeTheSlide) {
  test::TempDir dir;
  dir.Write("config_1280.xml", "<config><template width=\"40\" height=\"20\" photoFit=\"fit\"/></config>");
  dir.Write("config_1024.xml", "<config><template width=\"40\" height=\"20\"/></config>");
  SlideLook none = ReadSlideLook(dir.path(), "config_1024.xml", 40, 20);
  EXPECT_EQ(none.fit, PhotoFit::Fill);
  EXPECT_TRUE(none.alpha.Empty());
  EXPECT_EQ(ReadSlideLook(dir.path(), "config_1280.xml", 40, 20).fit, PhotoFit::Fit);

  Image region = Image::Create(40, 20);  // all black: the whole window, faded at its edges
  std::string gif;
  ASSERT_TRUE(EncodeBmp(region, gif));
  dir.Write(kMaskFile, gif);
  SlideLook smoothed = ReadSlideLook(dir.path(), "config_1024.xml", 40, 20);
  ASSERT_FALSE(smoothed.alpha.Empty());
  EXPECT_EQ(smoothed.alpha.GetPixel(20, 10).r, 255);
  EXPECT_LT(smoothed.alpha.GetPixel(0, 10).r, 40);

  dir.Write(kSoftMaskFile, "broken");  // a soft mask that does not read: the window's mask serves
  EXPECT_EQ(ReadSlideLook(dir.path(), "config_1024.xml", 40, 20).alpha.GetPixel(0, 10).r,
            smoothed.alpha.GetPixel(0, 10).r);
  dir.Write(kSoftMaskFile, test::MakePng(2, 1, 0, 8, {std::string("\x00\xff", 2)}));
  SlideLook own = ReadSlideLook(dir.path(), "config_1024.xml", 40, 20);
  ASSERT_EQ(own.alpha.width(), 40);

  Image bg = Image::Create(40, 20);
  bg.Fill({0, 0, 200});
  Image photo = Image::Create(30, 30);
  photo.Fill({200, 0, 0});
  Image slide = ComposeSlide(bg, photo, 40, 20, own.fit, own.alpha);
  EXPECT_EQ(slide.GetPixel(2, 10), (Rgb{0, 0, 200}));   // mask 0: the background
  EXPECT_EQ(slide.GetPixel(37, 10), (Rgb{200, 0, 0}));  // mask 255: the photo
  Image soft = ComposeSlide(bg, photo, 40, 20, smoothed.fit, smoothed.alpha);
  const Rgb edge = soft.GetPixel(0, 10);  // alpha 19
  EXPECT_GT(edge.b, 100);
  EXPECT_GT(edge.r, 0);
}

}  // namespace
}  // namespace lumora::host
