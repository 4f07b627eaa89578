// The picture readers as the programs carry them: the MinGW builds of libwebp and Little CMS,
// and the system's imaging component for HEIF containers, which Wine (like Windows without the
// codec extensions) has no decoder for.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <webp/encode.h>

#include "imaging/image_codec.h"
#include "tests/support/icc_profile.h"
#include "tests/support/picture_fixtures.h"

namespace lumora {
namespace {

TEST(ImagingUnderWine, WebpProfilesAndHeifWithoutItsCodec) {
  Image pattern = test::Pattern(12, 8);
  uint8_t* out = nullptr;
  size_t n = WebPEncodeLosslessRGB(pattern.Row(0), 12, 8, static_cast<int>(pattern.Stride()), &out);
  std::string webp(reinterpret_cast<char*>(out), n);
  WebPFree(out);
  auto img = DecodeImage(webp.data(), webp.size());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->GetPixel(5, 3), pattern.GetPixel(5, 3));

  // Adobe RGB mid-red: sRGB shows it more saturated.
  const std::string icc = test::RgbProfile(test::kAdobePrimaries, test::kAdobeGamma);
  std::string png = test::WithProfile(test::MakePng(1, 1, 2, 8, {std::string("\x40\xA0\x40", 3)}), icc);
  auto converted = DecodeImage(png.data(), png.size());
  ASSERT_TRUE(converted);
  Rgb c = converted->GetPixel(0, 0);
  EXPECT_LT(c.r, 0x30) << "Adobe RGB's green primary lies outside sRGB: red drops";
  EXPECT_GT(c.g, 0xA0);

  std::string heic = std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + std::string(64, '\0');
  EXPECT_EQ(DetectImageFormat(heic.data(), heic.size()), ImageFormat::Heif);
  EXPECT_FALSE(DecodeImage(heic.data(), heic.size())) << "no decoder takes it: the photo is skipped";
}

}  // namespace
}  // namespace lumora
