// The host's settings rules, its command line, the call texts of the movies and the photo show.
#include <gtest/gtest.h>

#include "duskwall/flash_call.h"
#include "duskwall/host_settings.h"
#include "duskwall/photo_show.h"
#include "duskwall/startup.h"
#include "imaging/image_codec.h"
#include "tests/support/large_jpeg.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"

namespace lumora::host {
namespace {

TEST(HostSettings, ShortcutValuesOpenOnlyAtOneAndOfferEnableOnlyAtZero) {
  struct Case {
    int value;
    bool opens, enableText;
    int toggled;
  } cases[] = {{1, true, false, 0}, {0, false, true, 1}, {2, false, false, 1}, {-1, false, false, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ShortcutOpens(c.value), c.opens) << c.value;
    EXPECT_EQ(ShortcutShowsEnableText(c.value), c.enableText) << c.value;
    EXPECT_EQ(ToggleShortcut(c.value), c.toggled) << c.value;
  }
}

TEST(CommandLine, ShortcutIdentifierFollowsTheProgramPath) {
  struct Case {
    const char* line;
    const char* id;
  } cases[] = {
      {"C:\\Lumora\\Duskwall.exe", ""},
      {"Duskwall.exe 12", "12"},
      {"C:\\Program Files\\Lumora\\Glowpane.exe -5", "-5"},
      {"\"C:\\Program Files\\Lumora\\Duskwall.exe\"", ""},
      {"\"C:\\Program Files\\Lumora\\Duskwall.exe\"  7 ", "7"},
      {"Duskwall 3", "3"},
      {"\"unterminated", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutArgument(c.line), c.id) << c.line;
}

TEST(FlashCall, RequestTextsKeepTheirSpacing) {
  EXPECT_EQ(InvokeRequest("pause"),
            "<invoke name=\"pause\" returntype=\"xml\">\t\t\t\t\t\t\t   <arguments></arguments>\t\t\t\t\t\t\t   "
            "</invoke>");
  EXPECT_EQ(InvokeShortcutSet("openShortcut", 1),
            "<invoke name=\"openShortcut\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><number>1</number>"
            "</arguments>\t\t\t\t\t\t   </invoke>");
  EXPECT_EQ(InvokeName(InvokeRequest("pause")), "pause");
  EXPECT_EQ(InvokeName(InvokeRunAfterFullScreen()), "run");
  EXPECT_EQ(InvokeName("<invoke>"), "");
  EXPECT_EQ(InvokeRunAfterFullScreen(),
            "<invoke name=\"run\" returntype=\"xml\">\t\t\t\t\t\t\t\t\t\t   <arguments></arguments>"
            "\t\t\t\t\t\t\t\t\t\t   </invoke>");
}

TEST(FlashCall, OnlyOnFlashFullWithAnArgumentIsAnswered) {
  struct Case {
    const char* request;
    const char* answer;
    bool fullScreen;
  } cases[] = {
      {"<invoke name=\"onFlashFull\" returntype=\"xml\"><arguments><true/></arguments></invoke>", "<string>1</string>",
       false},
      {"<invoke name=\"onFlashFull\" returntype=\"xml\"><arguments><string>TRUE</string></arguments></invoke>",
       "<string>1</string>", true},
      {"<invoke name=\"onFlashFull\"><arguments><string>false</string></arguments></invoke>", "<string>1</string>",
       false},
      {"<invoke name=\"onFlashFull\"><arguments><string></string></arguments></invoke>", "<string>1</string>", false},
      {"<invoke name=\"onFlashFull\"><arguments></arguments></invoke>", "<string>0</string>", false},
      {"<invoke name=\"onflashfull\"><arguments><string>true</string></arguments></invoke>", "<string>0</string>",
       false},
      {"<invoke name=\"other\"><arguments><string>true</string></arguments></invoke>", "<string>0</string>", false},
      {"garbage <", "<string>0</string>", false},
  };
  for (const Case& c : cases) {
    FlashCallAnswer a = AnswerPhotoMovieCall(c.request);
    EXPECT_EQ(a.returnValue, c.answer) << c.request;
    EXPECT_EQ(a.fullScreen, c.fullScreen) << c.request;
  }
}

TEST(PhotoShow, ListNamesStayInsideTheFolder) {
  std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n"
      "\t<pic file_url=\"0.jpg\" title=\"a &amp; b\" jpg_width=\"600\" jpg_height=\"450\" />\r\n"
      "\t<pic file_url=\"..\\..\\secret.jpg\" />\r\n\t<pic file_url=\"C:\\x.jpg\" />\r\n\t<pic title=\"none\" />\r\n"
      "\t<other file_url=\"9.jpg\" />\r\n\t<pic file_url=\"1.jpg\" />\r\n</photo>";
  EXPECT_EQ(ParsePhotoList(xml), (std::vector<std::string>{"0.jpg", "1.jpg"}));
  EXPECT_TRUE(ParsePhotoList("").empty());
  EXPECT_TRUE(ParsePhotoList("<photo>").empty());
}

TEST(PhotoShow, PhotosAreFittedCentredAndEnlargedAtMostTwice) {
  struct Case {
    int w, h, boxW, boxH;
    Rect want;
  } cases[] = {
      {600, 450, 400, 300, {0, 0, 400, 300}},
      {450, 600, 400, 300, {87, 0, 312, 300}},
      {600, 200, 400, 300, {0, 83, 400, 216}},
      {100, 50, 400, 300, {100, 100, 300, 200}},  // twice its size, no more
      {0, 50, 400, 300, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitPhoto(c.w, c.h, c.boxW, c.boxH), c.want) << c.w << "x" << c.h;
}

// The player reads a camera photo straight into its place in the window, reduced while it is
// decoded, and shows what the full decode would: same place, same colours.
TEST(PhotoShow, APhotoIsReadAtTheSizeItIsShown) {
  test::TempDir dir;
  const std::string big = dir.Write("big.jpg", test::LargeJpeg(4003, 3001));
  FittedPhoto photo;
  ASSERT_TRUE(LoadFittedPhoto(big, 480, 360, PhotoFit::Fit, 4096ull * 4096ull, photo));
  EXPECT_EQ(photo.fit, FitPhoto(4003, 3001, 480, 360));
  ASSERT_EQ(photo.picture.width(), photo.fit.width());
  ASSERT_EQ(photo.picture.height(), photo.fit.height());
  auto full = LoadImageFile(big);
  ASSERT_TRUE(full);
  Image want = ComposeSlide(Image(), *full, 480, 360, PhotoFit::Fit), got = ComposeSlide(Image(), photo, 480, 360);
  int worst = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 480; ++x) {
      Rgb a = want.GetPixel(x, y), b = got.GetPixel(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  // Only the ringing around the hard edge differs; a shifted edge would differ by some 200.
  EXPECT_LE(worst, 24) << "the red and blue halves meet where they do in the full decode";

  // A small photo and a picture of another format are read as they are; a broken one is not.
  Image small = Image::Create(100, 50);
  small.Fill({10, 200, 30});
  ASSERT_TRUE(SaveBmp(small, dir / "small.bmp"));
  ASSERT_TRUE(LoadFittedPhoto(dir / "small.bmp", 480, 360, PhotoFit::Fit, 4096ull * 4096ull, photo));
  EXPECT_EQ(photo.fit, (Rect{140, 130, 340, 230}));
  EXPECT_EQ(photo.picture.GetPixel(0, 0), (Rgb{10, 200, 30}));
  EXPECT_FALSE(LoadFittedPhoto(dir.Write("cut.jpg", test::LargeJpeg(800, 600).substr(0, 3000)), 480, 360, PhotoFit::Fill,
                               4096ull * 4096ull, photo));
  EXPECT_TRUE(photo.picture.Empty());
  EXPECT_FALSE(LoadFittedPhoto(big, 480, 360, PhotoFit::Fill, 1000ull * 1000ull, photo)) << "over the player's pixel cap";

  // A phone's portrait photo, stored sideways with its orientation tag, plays upright.
  const std::string sideways = dir.Write(
      "portrait.jpg", test::WithOrientation(test::LargeJpeg(1600, 1200), test::OrientationTiff(6)));
  ASSERT_TRUE(LoadFittedPhoto(sideways, 480, 360, PhotoFit::Fit, 4096ull * 4096ull, photo));
  EXPECT_EQ(photo.fit, FitPhoto(1200, 1600, 480, 360));
  EXPECT_GT(photo.picture.GetPixel(photo.fit.width() / 2, 10).r, 180) << "the stored left half is on top";
  EXPECT_GT(photo.picture.GetPixel(photo.fit.width() / 2, photo.fit.height() - 10).b, 180);
}

TEST(PhotoShow, SlideKeepsTheBackgroundAroundThePhotoAndBlendsTowardsTheNext) {
  Image bg = Image::Create(40, 20);
  bg.Fill({0, 0, 200});
  Image photo = Image::Create(10, 10);
  photo.Fill({200, 0, 0});
  Image slide = ComposeSlide(bg, photo, 40, 20, PhotoFit::Fit);
  EXPECT_EQ(slide.GetPixel(0, 0), (Rgb{0, 0, 200}));
  EXPECT_EQ(slide.GetPixel(20, 10), (Rgb{200, 0, 0}));
  Image other = ComposeSlide(Image(), photo, 40, 20, PhotoFit::Fit);  // no background: black around
  EXPECT_EQ(other.GetPixel(0, 0), Rgb{});
  Image mid;
  Blend(slide, other, 128, mid);
  EXPECT_EQ(mid.GetPixel(0, 0), (Rgb{0, 0, 100}));
  Blend(slide, other, 255, mid);
  EXPECT_EQ(mid.GetPixel(0, 0), Rgb{});
  // Every pair of values and weights rounds as the exact quotient does.
  Image one = Image::Create(256, 1), two = Image::Create(256, 1);
  for (int v = 0; v < 256; ++v) {
    uint8_t u = static_cast<uint8_t>(v);
    one.SetPixel(v, 0, {u, u, u});
    two.SetPixel(v, 0, {static_cast<uint8_t>(255 - v), 0, 255});
  }
  for (int alpha = 0; alpha < 256; ++alpha) {
    Blend(one, two, alpha, mid);
    for (int v = 0; v < 256; ++v) {
      int want = (v * (255 - alpha) + (255 - v) * alpha + 127) / 255;
      ASSERT_EQ(mid.GetPixel(v, 0).r, want) << v << " " << alpha;
    }
  }
}

}  // namespace
}  // namespace lumora::host
