// The smooth resample that enlarges a template's background.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/smooth_resample.h"
#include "tests/support/picture_fixtures.h"

namespace lumora {
namespace {

// Checks the smooth resample by properties instead of stored pictures. An unchanged size must
// return the same bytes, which Same compares, a flat colour must stay flat, a ramp must stay in
// order, and a window must equal the matching cut of the whole. Tolerances appear only where
// filtering may shift a value.
bool Same(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.channels() != b.channels()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (size_t x = 0; x < a.Stride(); ++x)
      if (a.Row(y)[x] != b.Row(y)[x]) return false;
  return true;
}

TEST(SmoothResample, SameSizeIsTheSamePictureAndFlatStaysFlat) {
  const Image pic = test::Pattern(37, 23);
  EXPECT_TRUE(Same(ResampleSmooth(pic, 37, 23), pic));
  const Image grey = test::Pattern(9, 5, 1);
  EXPECT_TRUE(Same(ResampleSmooth(grey, 9, 5), grey));
  Image flat = Image::Create(7, 5);
  flat.Fill({200, 10, 99});
  // 1000 × 3 widens 7 to 1000 while it lowers 5 to 3, so one call both enlarges and shrinks.
  // Filter weights that did not add up to one would change the flat colour.
  for (auto [w, h] : {std::pair{16, 11}, std::pair{3, 2}, std::pair{1000, 3}}) {
    const Image big = ResampleSmooth(flat, w, h);
    ASSERT_EQ(big.width(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(big.GetPixel(x, y), (Rgb{200, 10, 99})) << w << " " << x << "," << y;
  }
}

TEST(SmoothResample, DoublingKeepsEdgesAndStaysBetweenNeighbours) {
  // A ramp doubled: the corner pixels keep their colour, the ramp stays a ramp.
  Image ramp = Image::Create(8, 1, 1);
  for (int x = 0; x < 8; ++x) ramp.Row(0)[x] = static_cast<uint8_t>(x * 30);
  const Image big = ResampleSmooth(ramp, 16, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 1; x < 16; ++x) EXPECT_GE(big.Row(y)[x], big.Row(y)[x - 1]) << x;
    // The ramp's ends are 0 and 7 × 30 = 210; 8 allows about a quarter of the step of 30.
    EXPECT_LE(std::abs(big.Row(y)[0] - 0), 8);
    EXPECT_LE(std::abs(big.Row(y)[15] - 210), 8);
  }
}

TEST(SmoothResample, AWindowIsThatPartOfTheWholeResample) {
  const Image pic = test::Pattern(40, 30);
  const Image whole = ResampleSmooth(pic, 97, 61);
  // 50 + 47 = 97 and 20 + 41 = 61, so the window also reaches the right and bottom edges.
  const Image part = ResampleSmoothWindow(pic, 97, 61, 50, 20, 47, 41);
  ASSERT_EQ(part.width(), 47);
  ASSERT_EQ(part.height(), 41);
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 47; ++x) ASSERT_EQ(part.GetPixel(x, y), whole.GetPixel(50 + x, 20 + y)) << x << "," << y;
  // Clipped to the resampled picture; nothing left is empty.
  EXPECT_EQ(ResampleSmoothWindow(pic, 97, 61, 90, 60, 50, 50).width(), 7);
  // Columns run from 0 to 96, so a window starting at 97 has none left.
  EXPECT_TRUE(ResampleSmoothWindow(pic, 97, 61, 97, 0, 5, 5).Empty());
  EXPECT_TRUE(ResampleSmoothWindow(Image(), 10, 10, 0, 0, 10, 10).Empty());
  EXPECT_TRUE(ResampleSmooth(pic, 0, 10).Empty());
  // Shrinking widens the filter: a fine checkerboard halves to an even grey, not to a moiré.
  Image checker = Image::Create(64, 64, 1);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) checker.Row(y)[x] = ((x + y) & 1) ? 255 : 0;
  const Image small = ResampleSmooth(checker, 21, 21);
  // An even mix of 0 and 255 is 127.5; the two outermost rows and columns are not checked.
  for (int y = 2; y < 19; ++y)
    for (int x = 2; x < 19; ++x) EXPECT_NEAR(small.Row(y)[x], 128, 12) << x << "," << y;
}

}  // namespace
}  // namespace lumora
