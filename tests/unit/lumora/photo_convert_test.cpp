// Shrink-on-load in the photo conversion: the DCT scale chosen, output sizes that never change with
// it, and how close its pixels stay to the exact average of the full decode.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "imaging/image_codec.h"
#include "lumora/photo_convert.h"
#include "tests/support/icc_profile.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_fixtures.h"

namespace lumora {
namespace {

TEST(ShrinkOnLoad, ScaleLeavesAtLeastTheOutputSize) {
  struct Case {
    int w, h, scale;
  } cases[] = {
      {600, 450, 1},    // already the output size
      {320, 200, 1},    // smaller
      {1201, 900, 2},   // 601 × 450 covers 600 × 449; a quarter would not
      {1199, 900, 2},   // 1199 × 900 → 600 × 450, which half (rounded up) just covers
      {4000, 3000, 4},  // 1000 × 750; an eighth (500 × 375) is too small
      {12000, 9000, 8},
      {10000, 300, 8},  // a strip: 1250 × 38 covers 600 × 18
      {300, 10000, 8},
      {1600, 1200, 2},
      {4001, 3001, 4},
  };
  for (const Case& c : cases) {
    PhotoSize out = PhotoOutputSize(c.w, c.h);
    int scale = ShrinkOnLoadScale(c.w, c.h, out.width, out.height);
    EXPECT_EQ(scale, c.scale) << c.w << "x" << c.h;
    // Whatever is chosen, the reduced picture covers the output in both directions.
    EXPECT_GE((c.w + scale - 1) / scale, out.width) << c.w << "x" << c.h;
    EXPECT_GE((c.h + scale - 1) / scale, out.height) << c.w << "x" << c.h;
  }
}

struct JpegOptions {
  int w = 0, h = 0;
  enum Kind { Rgb420, Rgb444, Progressive, Grey, Cmyk } kind = Rgb420;
};

// Photo-like content: smooth gradients with edges, the structure of a scene.
uint8_t Smooth(int x, int y, int c) {
  double v = 128 + 60 * std::sin(x * 0.011 + c) * std::cos(y * 0.017) + 40 * std::sin((x + 2 * y) * 0.003);
  if ((x / 97 + y / 131) % 3 == 0) v += 35;  // hard-edged shapes
  return static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, v))));
}

// Fine detail: strokes of text above, a fence of thin bars below.
uint8_t Detail(int x, int y, int c) {
  if (y < 600) {
    int line = y % 20, cell = x / 7;
    bool ink = line < 12 && ((cell * 2654435761u >> (line % 13)) & 1) && x % 7 < 5 && (cell % 6 != 5);
    return ink ? 25 : static_cast<uint8_t>(230 - c * 8);
  }
  int phase = (x + y / 9) % 5;
  return phase < 2 ? static_cast<uint8_t>(205 - c * 15) : static_cast<uint8_t>(40 + c * 30);
}

std::string MakeJpeg(const JpegOptions& o, const std::function<uint8_t(int, int, int)>& pixel) {
  test::JpegWriteOptions w;
  w.components = o.kind == JpegOptions::Grey ? 1 : o.kind == JpegOptions::Cmyk ? 4 : 3;
  w.quality = 92;
  if (o.kind == JpegOptions::Rgb444) w.lumaH = w.lumaV = 1;
  w.progressive = o.kind == JpegOptions::Progressive;
  test::JpegRowWriter jpeg(o.w, o.h, w);
  std::vector<unsigned char> row(static_cast<size_t>(o.w) * w.components);
  for (int y = 0; y < o.h; ++y) {
    for (int x = 0; x < o.w; ++x)
      for (int k = 0; k < w.components; ++k) row[static_cast<size_t>(x) * w.components + k] = pixel(x, y, k % 3);
    jpeg.Row(row.data());
  }
  return jpeg.Finish();
}

double Psnr(const Image& a, const Image& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (size_t i = 0; i < a.Stride(); ++i) {
      double d = double(a.Row(y)[i]) - double(b.Row(y)[i]);
      sum += d * d;
    }
  double mse = sum / (double(a.Stride()) * a.height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(ShrinkOnLoad, SameOutputAsTheFullDecodeForEveryKindOfJpeg) {
  const JpegOptions cases[] = {
      {600, 450, JpegOptions::Rgb420},  {599, 300, JpegOptions::Rgb420},  {1201, 900, JpegOptions::Rgb420},
      {1600, 1200, JpegOptions::Rgb444}, {1600, 1200, JpegOptions::Progressive}, {1500, 1000, JpegOptions::Grey},
      {1300, 975, JpegOptions::Cmyk},   {10000, 300, JpegOptions::Rgb420}, {300, 4801, JpegOptions::Rgb420},
      {4001, 3001, JpegOptions::Rgb420},
  };
  PhotoConverter full(PhotoDecode::Full), shrink;
  for (const JpegOptions& o : cases) {
    SCOPED_TRACE(testing::Message() << o.w << "x" << o.h << " kind " << o.kind);
    const std::string jpeg = MakeJpeg(o, Smooth);
    const Image* exact = full.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(exact);
    const Image reference = *exact;
    const Image* ours = shrink.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(ours);
    const PhotoSize size = PhotoOutputSize(o.w, o.h);
    EXPECT_EQ(reference.width(), size.width);
    EXPECT_EQ(reference.height(), size.height);
    EXPECT_EQ(ours->width(), size.width);
    EXPECT_EQ(ours->height(), size.height);
    EXPECT_EQ(ours->channels(), reference.channels());
    if (ours->width() == reference.width() && ours->height() == reference.height()) {
      EXPECT_GE(Psnr(reference, *ours), 40.0);
    }
  }
}

// A portrait photo stored sideways with its orientation tag comes out upright at the portrait
// size, by both decodes, and still shrunk while it is decoded.
TEST(ShrinkOnLoad, OrientationComesBeforeTheSizeRule) {
  const std::string stored = MakeJpeg({1200, 900, JpegOptions::Rgb420}, Smooth);
  PhotoConverter full(PhotoDecode::Full), shrink;
  for (int orientation : {5, 6, 7, 8, 3}) {
    SCOPED_TRACE(orientation);
    const std::string jpeg = test::WithOrientation(stored, test::OrientationTiff(orientation));
    const Image* exact = full.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(exact);
    const Image reference = *exact;
    const Image* ours = shrink.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(ours);
    const PhotoSize want = orientation == 3 ? PhotoSize{600, 450} : PhotoSize{450, 600};
    EXPECT_EQ((PhotoSize{reference.width(), reference.height()}), want);
    ASSERT_EQ((PhotoSize{ours->width(), ours->height()}), want);
    EXPECT_GE(Psnr(reference, *ours), 40.0);
  }
  // Turned a quarter clockwise: the stored picture's bottom-left corner is the upright top-left.
  const Image* plain = full.Shrink(stored.data(), stored.size());
  ASSERT_TRUE(plain);
  const Image upright0 = *plain;
  const std::string six = test::WithOrientation(stored, test::OrientationTiff(6));
  const Image* turned = full.Shrink(six.data(), six.size());
  ASSERT_TRUE(turned);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{100, 37}, std::pair{449, 599}}) {
    Rgb a = turned->GetPixel(x, y), b = upright0.GetPixel(y, 449 - x);
    EXPECT_EQ(a, b) << x << "," << y;
  }
}

// The generation turns a photo upright and converts its colours after shrinking it, where that
// costs least; the result stays what shrinking the upright, converted full decode gives.
TEST(ShrinkOnLoad, UprightAndConvertedAfterShrinkingAsBefore) {
  const std::string icc = test::RgbProfile(test::kP3Primaries, 2.2);
  const std::string jpeg = test::WithProfile(
      test::WithOrientation(MakeJpeg({1600, 1200, JpegOptions::Rgb420}, Smooth), test::OrientationTiff(8)), icc);
  auto whole = DecodeImage(jpeg.data(), jpeg.size());  // upright and converted while decoded
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->width(), 1200);
  const PhotoSize size = PhotoOutputSize(1200, 1600);
  const Image reference = whole->ResampleArea(size.width, size.height);
  for (PhotoDecode decode : {PhotoDecode::Full, PhotoDecode::ShrinkOnLoad}) {
    PhotoConverter converter(decode);
    const Image* ours = converter.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(ours);
    ASSERT_EQ((PhotoSize{ours->width(), ours->height()}), size);
    EXPECT_GE(Psnr(reference, *ours), 40.0) << static_cast<int>(decode);
  }
}

// Photos stay within 40 dB of the exact average. Detail finer than the output's pixels (text,
// a fence) differs more, because the reduced transform filters it differently from a box; it
// looks the same, and a fault such as a shifted or misaligned picture would fall far lower.
TEST(ShrinkOnLoad, PsnrAgainstTheExactAverage) {
  PhotoConverter full(PhotoDecode::Full), shrink;
  struct Case {
    JpegOptions o;
    uint8_t (*pixel)(int, int, int);
    double minDb;
  } cases[] = {
      {{2400, 1800, JpegOptions::Rgb420}, Smooth, 40},
      {{2000, 1125, JpegOptions::Progressive}, Smooth, 40},
      {{2400, 1800, JpegOptions::Rgb420}, Detail, 24},
  };
  for (const Case& c : cases) {
    const std::string jpeg = MakeJpeg(c.o, c.pixel);
    const Image* exact = full.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(exact);
    const Image reference = *exact;
    const Image* ours = shrink.Shrink(jpeg.data(), jpeg.size());
    ASSERT_TRUE(ours);
    EXPECT_GE(Psnr(reference, *ours), c.minDb) << c.o.w << "x" << c.o.h << (c.pixel == Detail ? " fine detail" : " photo");
  }
}

}  // namespace
}  // namespace lumora
