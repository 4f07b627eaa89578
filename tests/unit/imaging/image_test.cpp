// The image kit: decoding every format we take, the failures, the resamplers and the editing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <new>

#include <lcms2.h>
#include <webp/encode.h>

#include <algorithm>

#include "imaging/area_resampler.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "tests/support/icc_profile.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_fixtures.h"

namespace lumora {
namespace {

using test::MakePng;
using test::Pattern;

std::string Jpeg(const Image& img, int quality = 95) {
  std::string out;
  EXPECT_TRUE(EncodeJpeg(img, quality, out));
  return out;
}

int MaxDiff(const Image& a, const Image& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (size_t x = 0; x < a.Stride(); ++x) worst = std::max(worst, std::abs(a.Row(y)[x] - b.Row(y)[x]));
  return worst;
}

Image Solid(int w, int h, Rgb c) {
  Image img = Image::Create(w, h);
  img.Fill(c);
  return img;
}

// A 2 × 1 GIF with a red and a blue pixel.
const std::string kGif("GIF89a\x02\x00\x01\x00\x80\x00\x00"
                       "\xFF\x00\x00\x00\x00\xFF"
                       "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00"
                       "\x02\x02\x44\x0A\x00\x3B",
                       36);

TEST(ImageDecode, EveryFormatFromItsContent) {
  const Rgb orange{250, 163, 30};
  std::string bmp;
  ASSERT_TRUE(EncodeBmp(Solid(3, 2, orange), bmp));
  std::string rgb8 = MakePng(2, 1, 2, 8, {std::string("\x10\x20\x30\x40\x50\x60", 6)});
  std::string rgb16 = MakePng(1, 1, 2, 16, {std::string("\xAB\xCD\x12\x34\xFF\xFF", 6)});
  std::string grey16 = MakePng(1, 1, 0, 16, {std::string("\x80\x01", 2)});
  std::string rgba = MakePng(1, 1, 6, 8, {std::string("\x01\x02\x03\x00", 4)});
  struct Case {
    const char* what;
    std::string data;
    ImageFormat format;
    int w, h, channels;
    Rgb first;
  } cases[] = {
      {"BMP 24-bit", bmp, ImageFormat::Bmp, 3, 2, 3, orange},
      {"PNG 8-bit RGB", rgb8, ImageFormat::Png, 2, 1, 3, {0x10, 0x20, 0x30}},
      {"PNG 16-bit RGB", rgb16, ImageFormat::Png, 1, 1, 3, {0xAB, 0x12, 0xFF}},
      {"PNG 16-bit grey stays grey", grey16, ImageFormat::Png, 1, 1, 1, {0x80, 0x80, 0x80}},
      {"PNG with alpha: what is transparent becomes white", rgba, ImageFormat::Png, 1, 1, 3, {255, 255, 255}},
      {"GIF", kGif, ImageFormat::Gif, 2, 1, 3, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DetectImageFormat(c.data.data(), c.data.size()), c.format);
    auto img = DecodeImage(c.data.data(), c.data.size());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), c.w);
    EXPECT_EQ(img->height(), c.h);
    EXPECT_EQ(img->channels(), c.channels);
    EXPECT_EQ(img->GetPixel(0, 0), c.first);
  }
  auto gif = DecodeImage(kGif.data(), kGif.size());
  EXPECT_EQ(gif->GetPixel(1, 0), (Rgb{0, 0, 255}));
}

// Pictures as Windows tools and old programs write them: top-down BMPs, palettes of every depth,
// transparency (composed onto white, as viewers show it).
TEST(ImageDecode, PalettesTopDownRowsAndTransparency) {
  const std::string rgb("\xFF\x00\x00\x00\x80\x00\x00\x00\xFF\x10\x20\x30", 12);  // red, green, blue, dark
  const std::vector<int> idx = {0, 1, 2, 3, 3, 2};  // 3 × 2
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, dark{16, 32, 48}, white{255, 255, 255};
  std::string paletteRow = std::string("\x00\x01\x02", 3), paletteRow2 = std::string("\x03\x03\x02", 3);
  std::string palettePng = test::WithPngChunk(MakePng(3, 2, 3, 8, {paletteRow, paletteRow2}), "PLTE", rgb);
  std::string fourBit = test::WithPngChunk(MakePng(3, 2, 3, 4, {std::string("\x01\x20", 2), std::string("\x33\x20", 2)}), "PLTE", rgb);
  std::string trnsPng = test::WithPngChunk(
      test::WithPngChunk(MakePng(3, 2, 3, 8, {paletteRow, paletteRow2}), "tRNS", std::string("\x00\xFF\xFF\x80", 4)), "PLTE",
      rgb);
  std::string halfAlpha = MakePng(1, 1, 6, 8, {std::string("\x00\x00\x00\x80", 4)});
  struct Case {
    const char* what;
    std::string data;
    Rgb at00, at21;
  } cases[] = {
      {"BMP 8-bit bottom-up", test::MakePaletteBmp(3, 2, 8, rgb, idx), red, blue},
      {"BMP 8-bit top-down", test::MakePaletteBmp(3, 2, 8, rgb, idx, true), red, blue},
      {"BMP 4-bit top-down", test::MakePaletteBmp(3, 2, 4, rgb, idx, true), red, blue},
      {"PNG palette", palettePng, red, blue},
      {"PNG 4-bit palette", fourBit, red, blue},
      {"PNG palette with a transparent entry", trnsPng, white, blue},
      {"GIF", test::MakeGif(3, 2, rgb, idx), red, blue},
      {"GIF with a transparent index", test::MakeGif(3, 2, rgb, idx, 0), white, blue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto img = DecodeImage(c.data.data(), c.data.size());
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width(), 3);
    ASSERT_EQ(img->height(), 2);
    EXPECT_EQ(img->GetPixel(0, 0), c.at00);
    EXPECT_EQ(img->GetPixel(2, 1), c.at21);
  }
  auto half = DecodeImage(halfAlpha.data(), halfAlpha.size());
  ASSERT_TRUE(half);
  EXPECT_EQ(half->GetPixel(0, 0), (Rgb{127, 127, 127})) << "black at half alpha over white";

  std::string bmp;
  ASSERT_TRUE(EncodeBmp(Pattern(5, 4), bmp));
  std::string topDown = bmp;  // the same picture with its rows stored first to last
  const size_t stride = 16;
  for (int y = 0; y < 4; ++y) topDown.replace(54 + stride * y, stride, bmp, 54 + stride * (3 - y), stride);
  int32_t negative = -4;
  std::memcpy(&topDown[22], &negative, 4);
  auto a = DecodeImage(bmp.data(), bmp.size()), b = DecodeImage(topDown.data(), topDown.size());
  ASSERT_TRUE(a && b);
  EXPECT_EQ(MaxDiff(*a, *b), 0);
}

// A picture whose data ends early or whose indices lie beyond its palette is refused, whatever
// the format: shown, it would have a black band or colours from memory nobody wrote.
TEST(ImageDecode, DamagedPicturesAreRefusedNotHalfShown) {
  const std::string rgb("\xFF\x00\x00\x00\x80\x00\x00\x00\xFF", 9);
  const std::vector<int> idx = {0, 1, 2, 2, 1, 0, 0, 0, 1, 2, 2, 1};  // 4 × 3
  std::string gif = test::MakeGif(4, 3, rgb, idx);
  std::string bmp8 = test::MakePaletteBmp(4, 3, 8, rgb, idx);
  std::string bmp24;
  ASSERT_TRUE(EncodeBmp(Pattern(41, 30), bmp24));  // rows of 123 bytes and one of padding
  std::vector<int> beyond = idx;
  beyond[5] = 3;  // the palette has three entries
  std::vector<int> beyondTable = idx;
  beyondTable[5] = 5;  // a GIF's table has four: three colours and a padding entry
  std::string rows(6, '\0');
  std::string png = MakePng(2, 3, 2, 8, {rows, rows, rows});
  std::string shortPng = MakePng(2, 3, 2, 8, {rows, rows});  // its chunks whole, its data two rows
  std::string palettePng = test::WithPngChunk(MakePng(3, 1, 3, 8, {std::string("\x00\x01\x02", 3)}), "PLTE", rgb);
  std::string palettePngBeyond =
      test::WithPngChunk(MakePng(3, 1, 3, 8, {std::string("\x00\x01\x03", 3)}), "PLTE", rgb);
  test::JpegWriteOptions progressive;
  progressive.progressive = true;
  test::JpegRowWriter writer(48, 32, progressive);
  Image pattern = Pattern(48, 32);
  for (int y = 0; y < 32; ++y) writer.Row(pattern.Row(y));
  std::string prog = writer.Finish();
  size_t lastScan = prog.rfind("\xFF\xDA");
  struct Case {
    const char* what;
    std::string data;
    bool reads;
  } cases[] = {
      {"GIF whole", gif, true},
      {"GIF without its trailer", gif.substr(0, gif.size() - 1), true},
      {"GIF cut inside its data", gif.substr(0, gif.size() - 4), false},
      {"GIF whose data ends before the frame", test::MakeGif(4, 3, rgb, std::vector<int>(idx.begin(), idx.begin() + 9)), false},
      {"GIF index beyond its colour table", test::MakeGif(4, 3, rgb, beyondTable, -1, 3), false},
      {"GIF beyond its colour table at the transparent index", test::MakeGif(4, 3, rgb, beyondTable, 5, 3), true},
      {"BMP 8-bit whole", bmp8, true},
      {"BMP 8-bit index beyond its palette", test::MakePaletteBmp(4, 3, 8, rgb, beyond), false},
      {"BMP 8-bit cut by a row", bmp8.substr(0, bmp8.size() - 4), false},
      {"BMP 24-bit cut by half", bmp24.substr(0, bmp24.size() / 2), false},
      {"BMP 24-bit without its last padding", bmp24.substr(0, bmp24.size() - 1), true},
      {"PNG whole", png, true},
      {"PNG whose data holds fewer rows", shortPng, false},
      {"PNG palette", palettePng, true},
      {"PNG index beyond its palette", palettePngBeyond, false},
      {"PNG palette picture without a palette", MakePng(3, 1, 3, 8, {std::string("\x00\x01\x02", 3)}), false},
      {"progressive JPEG whole", prog, true},
      {"progressive JPEG without its last scan", prog.substr(0, lastScan), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeImage(c.data.data(), c.data.size()).has_value(), c.reads);
  }
}

// The orientation a camera records is applied: the picture comes out upright, whatever byte order
// the EXIF block uses and whichever format carries it.
TEST(ImageOrientation, EveryTagTurnsThePictureUpright) {
  // Stored 3 × 2: A B C over D E F, each a different grey.
  std::string png = MakePng(3, 2, 0, 8, {std::string("\x0A\x0B\x0C", 3), std::string("\x0D\x0E\x0F", 3)});
  const struct {
    int orientation;
    const char* upright;  // rows, top to bottom, separated by '/'
  } cases[] = {
      {1, "ABC/DEF"}, {2, "CBA/FED"}, {3, "FED/CBA"}, {4, "DEF/ABC"},
      {5, "AD/BE/CF"}, {6, "DA/EB/FC"}, {7, "FC/EB/DA"}, {8, "CF/BE/AD"},
  };
  for (const auto& c : cases) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
      std::string tagged = test::WithOrientation(png, test::OrientationTiff(c.orientation, bigEndian));
      auto img = DecodeImage(tagged.data(), tagged.size());
      ASSERT_TRUE(img);
      std::string got;
      for (int y = 0; y < img->height(); ++y) {
        if (y) got += '/';
        for (int x = 0; x < img->width(); ++x) got += static_cast<char>('A' + img->Row(y)[x] - 0x0A);
      }
      EXPECT_EQ(got, c.upright);
    }
  }

  // Tags that say nothing usable leave the picture as stored.
  const struct { const char* what; std::string tiff; } ignored[] = {
      {"value 0", test::OrientationTiff(0)},
      {"value 9", test::OrientationTiff(9)},
      {"stored as a long", test::OrientationTiff(6, false, 4)},
      {"two values", test::OrientationTiff(6, false, 3, 2)},
      {"directory cut short", test::OrientationTiff(6).substr(0, 24)},
      {"not TIFF", "XX" + test::OrientationTiff(6).substr(2)},
  };
  for (const auto& c : ignored) {
    std::string tagged = test::WithOrientation(png, c.tiff);
    auto img = DecodeImage(tagged.data(), tagged.size());
    ASSERT_TRUE(img) << c.what;
    EXPECT_EQ(img->width(), 3) << c.what;
    EXPECT_EQ(img->Row(0)[0], 0x0A) << c.what;
  }

  // A JPEG stored sideways (left half red, right half blue) with tag 6: upright it is portrait,
  // red above blue, and a sink that reduces is asked with the upright size.
  Image halves = Image::Create(64, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) halves.SetPixel(x, y, x < 32 ? Rgb{230, 20, 20} : Rgb{20, 20, 230});
  std::string jpeg = test::WithOrientation(Jpeg(halves), test::OrientationTiff(6));
  struct Reducing : ImageRowSink {
    int askedW = 0, askedH = 0;
    Image out;
    int ReducedScale(int w, int h) override {
      askedW = w;
      askedH = h;
      return 2;
    }
    bool Begin(int w, int h, int channels) override { return out.Reset(w, h, channels); }
    void Row(int y, const uint8_t* p) override { std::memcpy(out.Row(y), p, out.Stride()); }
  } sink;
  ASSERT_TRUE(DecodeImageRows(jpeg.data(), jpeg.size(), sink));
  EXPECT_EQ(sink.askedW, 32);
  EXPECT_EQ(sink.askedH, 64);
  EXPECT_EQ(sink.out.width(), 16);
  EXPECT_EQ(sink.out.height(), 32);
  EXPECT_GT(sink.out.GetPixel(8, 4).r, 180);
  EXPECT_GT(sink.out.GetPixel(8, 28).b, 180);
}

// ---- Colour profiles ----

using test::Primaries;
using test::RgbProfile;
using test::kSrgbPrimaries;
using test::kP3Primaries;
using test::kAdobePrimaries;
using test::kAdobeGamma;
constexpr double kD65x = 0.3127, kD65y = 0.3290;

// The same conversion worked out by hand: to linear light, through CIE XYZ (both whites are
// D65), to linear sRGB, clipped and encoded.
struct Matrix {
  double m[3][3];
};
Matrix Inverse(const Matrix& a) {
  const auto& m = a.m;
  double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  Matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      int a1 = (j + 1) % 3, a2 = (j + 2) % 3, b1 = (i + 1) % 3, b2 = (i + 2) % 3;
      r.m[i][j] = (m[a1][b1] * m[a2][b2] - m[a1][b2] * m[a2][b1]) / det;
    }
  return r;
}
Matrix ToXyz(const Primaries& p) {
  const double xy[3][2] = {{p.rx, p.ry}, {p.gx, p.gy}, {p.bx, p.by}};
  Matrix prim;
  for (int c = 0; c < 3; ++c) {
    prim.m[0][c] = xy[c][0] / xy[c][1];
    prim.m[1][c] = 1;
    prim.m[2][c] = (1 - xy[c][0] - xy[c][1]) / xy[c][1];
  }
  const double white[3] = {kD65x / kD65y, 1, (1 - kD65x - kD65y) / kD65y};
  Matrix inv = Inverse(prim);
  Matrix out = prim;
  for (int c = 0; c < 3; ++c) {
    double s = inv.m[c][0] * white[0] + inv.m[c][1] * white[1] + inv.m[c][2] * white[2];
    for (int r = 0; r < 3; ++r) out.m[r][c] = prim.m[r][c] * s;
  }
  return out;
}
double SrgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }
Rgb ByHand(Rgb in, const Primaries& p, double gamma) {
  const double v[3] = {in.r / 255.0, in.g / 255.0, in.b / 255.0};
  double lin[3], xyz[3] = {0, 0, 0}, out[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) lin[i] = gamma > 0 ? std::pow(v[i], gamma) : SrgbToLinear(v[i]);
  Matrix to = ToXyz(p), from = Inverse(ToXyz(kSrgbPrimaries));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) xyz[r] += to.m[r][c] * lin[c];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r] += from.m[r][c] * xyz[c];
  auto enc = [](double x) { return static_cast<uint8_t>(std::lround(255 * LinearToSrgb(std::clamp(x, 0.0, 1.0)))); };
  return {enc(out[0]), enc(out[1]), enc(out[2])};
}

// A JPEG with the second of its leading segments taken out.
std::string FirstSegmentOnly(const std::string& jpeg) {
  auto length = [&](size_t at) { return (static_cast<uint8_t>(jpeg[at + 2]) << 8) | static_cast<uint8_t>(jpeg[at + 3]); };
  size_t second = 2 + 2 + length(2);
  return jpeg.substr(0, second) + jpeg.substr(second + 2 + length(second));
}

int Distance(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// Photos shot in Display P3 or Adobe RGB show the colours they were shot in: converted to sRGB,
// from a PNG's iCCP chunk or a JPEG's APP2 segments (also split in parts).
TEST(ImageProfile, WideGamutPhotosAreConvertedToSrgb) {
  const std::string p3 = RgbProfile(kP3Primaries, 0, "Display P3");
  const std::string adobe = RgbProfile(kAdobePrimaries, kAdobeGamma, "Adobe RGB (1998)");
  const std::string srgb = RgbProfile(kSrgbPrimaries, 0, "sRGB IEC61966-2.1");
  const Rgb colours[] = {{200, 100, 50}, {60, 180, 90}, {40, 60, 200}, {128, 128, 128}};
  auto png = [](Rgb c) {
    std::string row;
    for (int i = 0; i < 4; ++i) row += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    return MakePng(4, 2, 2, 8, {row, row});
  };
  for (Rgb c : colours) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    const Rgb wantP3 = ByHand(c, kP3Primaries, 0), wantAdobe = ByHand(c, kAdobePrimaries, kAdobeGamma);
    const struct {
      const char* what;
      std::string data;
      Rgb want;
      int tolerance;
    } cases[] = {
        {"Display P3 PNG", test::WithProfile(png(c), p3), wantP3, 2},
        {"Adobe RGB PNG", test::WithProfile(png(c), adobe), wantAdobe, 2},
        {"Display P3 JPEG", test::WithProfile(Jpeg(Solid(16, 16, c), 100), p3), wantP3, 3},
        {"Adobe RGB JPEG in three segments", test::WithProfile(Jpeg(Solid(16, 16, c), 100), adobe, adobe.size() / 3 + 1),
         wantAdobe, 3},
        {"sRGB profile: as stored", test::WithProfile(png(c), srgb), c, 0},
        {"damaged profile: as stored", test::WithProfile(png(c), std::string(300, 'x')), c, 0},
        {"one of two segments: as stored", FirstSegmentOnly(test::WithProfile(Jpeg(Solid(16, 16, c), 100), p3, p3.size() / 2 + 1)),
         c, 3},
    };
    for (const auto& k : cases) {
      auto img = DecodeImage(k.data.data(), k.data.size());
      ASSERT_TRUE(img) << k.what;
      EXPECT_LE(Distance(img->GetPixel(1, 1), k.want), k.tolerance) << k.what;
    }
    if (c.r != c.g) {
      EXPECT_GT(Distance(wantP3, c), 5) << "the case tells a conversion from none";
      EXPECT_GT(Distance(wantAdobe, c), 5);
    } else {
      EXPECT_LE(Distance(wantP3, c), 1) << "grey stays grey";
    }
  }
}

// ---- WebP ----

std::string WebpOf(const Image& rgb, bool lossless, const std::vector<uint8_t>& alpha = {}) {
  uint8_t* out = nullptr;
  size_t n = 0;
  if (!alpha.empty()) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < rgb.height(); ++y)
      for (int x = 0; x < rgb.width(); ++x) {
        Rgb p = rgb.GetPixel(x, y);
        rgba.insert(rgba.end(), {p.r, p.g, p.b, alpha[static_cast<size_t>(y * rgb.width() + x)]});
      }
    n = WebPEncodeLosslessRGBA(rgba.data(), rgb.width(), rgb.height(), rgb.width() * 4, &out);
  } else if (lossless) {
    n = WebPEncodeLosslessRGB(rgb.Row(0), rgb.width(), rgb.height(), static_cast<int>(rgb.Stride()), &out);
  } else {
    n = WebPEncodeRGB(rgb.Row(0), rgb.width(), rgb.height(), static_cast<int>(rgb.Stride()), 95, &out);
  }
  std::string file(reinterpret_cast<char*>(out), n);
  WebPFree(out);
  return file;
}

std::string RiffChunk(const char* id, const std::string& body) {
  std::string c = std::string(id, 4);
  for (int i = 0; i < 4; ++i) c += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
  return c + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
}

// The extended container phone software writes: VP8X, an ICC profile, the picture, EXIF.
std::string WebpWith(const std::string& simple, int w, int h, const std::string& icc, const std::string& exif) {
  std::string vp8x(10, '\0');
  vp8x[0] = static_cast<char>((icc.empty() ? 0 : 0x20) | (exif.empty() ? 0 : 0x08));
  for (int i = 0; i < 3; ++i) {
    vp8x[4 + i] = static_cast<char>(((w - 1) >> (8 * i)) & 0xFF);
    vp8x[7 + i] = static_cast<char>(((h - 1) >> (8 * i)) & 0xFF);
  }
  std::string body = "WEBP" + RiffChunk("VP8X", vp8x) + (icc.empty() ? "" : RiffChunk("ICCP", icc)) + simple.substr(12) +
                     (exif.empty() ? "" : RiffChunk("EXIF", exif));
  std::string riff = "RIFF";
  for (int i = 0; i < 4; ++i) riff += static_cast<char>((body.size() >> (8 * i)) & 0xFF);
  return riff + body;
}

// Found by fuzzing: a profile whose colorants are far out of range made the integer conversion
// overflow. Such a profile is taken by the general transform; the photo still decodes.
TEST(ImageProfile, ProfilesWithWildColorantsDecode) {
  std::string icc = RgbProfile(kP3Primaries, 0, "Display P3");
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  ASSERT_TRUE(profile);
  cmsCIEXYZ wild{3.0e5, -2.0e5, 1.0e5};
  cmsWriteTag(profile, cmsSigRedColorantTag, &wild);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string changed(size, '\0');
  cmsSaveProfileToMem(profile, &changed[0], &size);
  cmsCloseProfile(profile);
  std::string jpeg = test::WithProfile(Jpeg(Pattern(24, 16), 90), changed);
  EXPECT_TRUE(DecodeImage(jpeg.data(), jpeg.size()));
}

TEST(ImageDecode, WebpStillPictures) {
  Image pattern = Pattern(24, 16);
  Image halves = Image::Create(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) halves.SetPixel(x, y, x < 20 ? Rgb{230, 20, 20} : Rgb{20, 20, 230});
  std::vector<uint8_t> alpha(24 * 16, 255);
  alpha[0] = 0;
  alpha[1] = 128;
  const std::string lossless = WebpOf(pattern, true), lossy = WebpOf(halves, false);
  const std::string withAlpha = WebpOf(pattern, true, alpha);

  auto a = DecodeImage(lossless.data(), lossless.size());
  ASSERT_TRUE(a);
  EXPECT_EQ(DetectImageFormat(lossless.data(), lossless.size()), ImageFormat::Webp);
  EXPECT_EQ(MaxDiff(*a, pattern), 0) << "lossless is exact";
  auto b = DecodeImage(lossy.data(), lossy.size());
  ASSERT_TRUE(b);
  EXPECT_LE(Distance(b->GetPixel(5, 10), {230, 20, 20}), 12);
  auto c = DecodeImage(withAlpha.data(), withAlpha.size());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetPixel(0, 0), (Rgb{255, 255, 255})) << "transparent shows white";
  Rgb half = c->GetPixel(1, 0), solid = pattern.GetPixel(1, 0);
  EXPECT_LE(Distance(half, {static_cast<uint8_t>((solid.r + 255) / 2), static_cast<uint8_t>((solid.g + 255) / 2),
                            static_cast<uint8_t>((solid.b + 255) / 2)}), 1);
  EXPECT_EQ(c->GetPixel(5, 5), pattern.GetPixel(5, 5));

  // A phone's WebP: stored sideways with its orientation, in Display P3.
  const std::string p3 = RgbProfile(kP3Primaries, 0, "Display P3");
  const std::string phone = WebpWith(lossy, 40, 20, p3, test::OrientationTiff(6));
  auto d = DecodeImage(phone.data(), phone.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->width(), 20);
  EXPECT_EQ(d->height(), 40);
  Rgb top = d->GetPixel(10, 5);
  EXPECT_LE(Distance(top, ByHand(b->GetPixel(5, 10), kP3Primaries, 0)), 4) << "the stored left half, converted, on top";

  for (const auto& [what, data] : {std::pair{"lossless cut short", lossless.substr(0, lossless.size() - 10)},
                                   std::pair{"lossy cut short", lossy.substr(0, lossy.size() * 2 / 3)},
                                   std::pair{"only the header", lossy.substr(0, 30)}}) {
    EXPECT_FALSE(DecodeImage(data.data(), data.size())) << what;
  }
}

// HEIC and AVIF photos are known by their container's brands; only the system's codec reads them
// (Windows with the codec extensions), so here, as on Windows without them, they are refused.
TEST(ImageDecode, HeifContainersAreRecognisedAndNeedTheSystemCodec) {
  auto ftyp = [](const std::string& brands, int declared = 0) {
    std::string box = "ftyp" + brands;
    size_t n = declared ? static_cast<size_t>(declared) : box.size() + 4;
    std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    return out + box + std::string(64, '\0');
  };
  const struct { const char* what; std::string data; ImageFormat format; } cases[] = {
      {"iPhone HEIC", ftyp(std::string("heic\0\0\0\0mif1heic", 16)), ImageFormat::Heif},
      {"AVIF by a compatible brand", ftyp(std::string("mif1\0\0\0\0avifmiaf", 16)), ImageFormat::Heif},
      {"MP4 video", ftyp(std::string("isom\0\0\x02\0isomiso2mp41", 20)), ImageFormat::Unknown},
      {"box longer than the file", ftyp(std::string("heic\0\0\0\0", 8), 5000), ImageFormat::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DetectImageFormat(c.data.data(), c.data.size()), c.format) << c.what;
    EXPECT_FALSE(DecodeImage(c.data.data(), c.data.size())) << c.what;
  }
}

TEST(ImageDecode, JpegRoundTripKeepsSizeColourAndGrey) {
  Image colour = Solid(37, 21, {200, 40, 90});
  auto back = DecodeImage(Jpeg(colour).data(), Jpeg(colour).size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 37);
  EXPECT_EQ(back->height(), 21);
  EXPECT_EQ(back->channels(), 3);
  EXPECT_LE(MaxDiff(colour, *back), 3);

  Image grey = Pattern(16, 9, 1);
  std::string g = Jpeg(grey, 100);
  auto greyBack = DecodeImage(g.data(), g.size());
  ASSERT_TRUE(greyBack);
  EXPECT_TRUE(greyBack->IsGrey()) << "a grey JPEG stays an 8-bit grey picture";
}

// A CMYK JPEG as print software writes it: Adobe marker, ink values stored inverted.
std::string CmykJpeg(const uint8_t cmyk[4]) {
  test::JpegWriteOptions o;
  o.components = 4;
  o.quality = 100;
  test::JpegRowWriter jpeg(8, 8, o);
  std::vector<uint8_t> row(8 * 4);
  for (size_t i = 0; i < row.size(); ++i) row[i] = cmyk[i % 4];
  for (int y = 0; y < 8; ++y) jpeg.Row(row.data());
  return jpeg.Finish();
}

TEST(ImageDecode, CmykJpegBecomesRgb) {
  const uint8_t red[4] = {255, 0, 0, 255};  // inverted: no cyan ink, full magenta and yellow, no black
  std::string jpeg = CmykJpeg(red);
  auto img = DecodeImage(jpeg.data(), jpeg.size());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->channels(), 3);
  Rgb p = img->GetPixel(3, 3);
  EXPECT_GE(p.r, 250);
  EXPECT_LE(p.g, 5);
  EXPECT_LE(p.b, 5);
}

TEST(ImageDecode, DamagedOrHostileInputFailsCleanly) {
  std::string jpeg = Jpeg(Pattern(64, 64), 90);
  std::string png = MakePng(4, 4, 2, 8, std::vector<std::string>(4, std::string(12, 'x')));
  // A PNG header claiming 100000 × 100000 pixels with almost no data behind it.
  std::string huge = MakePng(100000, 100000, 2, 8, {});
  std::string bmp;
  EncodeBmp(Pattern(8, 8), bmp);
  // Found by fuzzing: a second data chunk declares 0x45000009 bytes in a file of 86 bytes; the
  // decoder reserved two gigabytes for it before finding the data missing (the sanitizer run of
  // these tests fails any allocation over 1 GB).
  const std::string lyingChunk(
      "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x10\x00\x00"
      "\x00\x03\x01\x00\x00\x00\x00\xB2\xCA\xB2\xF9\x00\x00\x00\x08\x49\x44\x41\x54\x78\xDA\x63"
      "\xC8\xF1\x64\xAC\x6C\xFE\x50\x4C\x54\x45\x00\x00\x09\x49\x44\x41\x54\x63\xE2\x64\x01\x00"
      "\x09\xFF\x01\xC5\x80\x0B\xE9\x64\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
      86);
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"not a picture", "hello, world"},
      {"JPEG cut inside its data", jpeg.substr(0, jpeg.size() / 2)},
      {"JPEG cut inside its header", jpeg.substr(0, 40)},
      {"only the JPEG signature", jpeg.substr(0, 3)},
      {"PNG cut short", png.substr(0, png.size() - 20)},
      {"PNG over the pixel cap", huge},
      {"PNG chunk longer than the file", lyingChunk},
      {"BMP cut inside its header", bmp.substr(0, 20)},
      {"GIF without image data", kGif.substr(0, 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image out = Pattern(2, 2);
    EXPECT_FALSE(DecodeImage(c.data.data(), c.data.size(), out));
    EXPECT_TRUE(out.Empty());
  }
  EXPECT_FALSE(DecodeImage(jpeg.data(), jpeg.size(), 64 * 64 - 1)) << "the cap holds for JPEG too";
  EXPECT_TRUE(DecodeImage(jpeg.data(), jpeg.size(), 64 * 64));
  std::string noEnd = jpeg.substr(0, jpeg.size() - 2);  // all data, only the end marker missing
  EXPECT_TRUE(DecodeImage(noEnd.data(), noEnd.size())) << "a missing end marker loses nothing";
}

TEST(ImageEncode, BmpIs24BitBottomUpWithPaddedRows) {
  Image img = Image::Create(1, 2);
  img.SetPixel(0, 0, {1, 2, 3});  // top
  img.SetPixel(0, 1, {4, 5, 6});  // bottom
  std::string bmp;
  ASSERT_TRUE(EncodeBmp(img, bmp));
  ASSERT_EQ(bmp.size(), 54u + 2 * 4);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<uint8_t>(bmp[2]), 62);
  EXPECT_EQ(bmp[28], 24);
  EXPECT_EQ(bmp.substr(54, 4), std::string("\x06\x05\x04\x00", 4)) << "bottom row first, B G R, padded";
  EXPECT_EQ(bmp.substr(58, 4), std::string("\x03\x02\x01\x00", 4));
}

// The definition, computed the slow way: every target pixel is the overlap-weighted mean of the
// source area it covers.
Image AreaReference(const Image& src, int w, int h) {
  Image out = Image::Create(w, h, src.channels());
  const double sx = double(src.width()) / w, sy = double(src.height()) / h;
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      for (int c = 0; c < src.channels(); ++c) {
        double sum = 0;
        for (int k = int(i * sy); k < src.height() && k < (i + 1) * sy; ++k)
          for (int l = int(j * sx); l < src.width() && l < (j + 1) * sx; ++l) {
            double oy = std::min(k + 1.0, (i + 1) * sy) - std::max(double(k), i * sy);
            double ox = std::min(l + 1.0, (j + 1) * sx) - std::max(double(l), j * sx);
            sum += ox * oy * src.Row(k)[l * src.channels() + c];
          }
        out.Row(i)[j * src.channels() + c] = static_cast<uint8_t>(std::floor(sum / (sx * sy) + 0.5 + 1e-9));
      }
  return out;
}

TEST(ImageResample, AreaAveragingMatchesTheDefinition) {
  struct Case {
    int sw, sh, w, h, channels;
  } cases[] = {
      {800, 600, 599, 449, 3}, {40, 30, 7, 5, 3}, {13, 17, 13, 17, 3}, {9, 7, 4, 3, 1},
      {5, 1, 2, 1, 3},         {1, 5, 1, 2, 3},   {3, 2, 8, 5, 3},     {6, 4, 4, 6, 1},
      {4000, 3000, 600, 450, 1},  // a camera photo's weights: a large divisor for every sum
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h);
    Image src = Pattern(c.sw, c.sh, c.channels, c.sw * 31 + c.h);
    Image got = src.ResampleArea(c.w, c.h);
    ASSERT_EQ(got.width(), c.w);
    ASSERT_EQ(got.height(), c.h);
    EXPECT_EQ(MaxDiff(got, AreaReference(src, c.w, c.h)), 0);
  }
}

TEST(ImageResample, AreaAveragingWeighsPartialPixels) {
  Image src = Image::Create(3, 1);
  src.SetPixel(0, 0, {0, 0, 0});
  src.SetPixel(1, 0, {90, 90, 90});
  src.SetPixel(2, 0, {255, 255, 255});
  Image got = src.ResampleArea(2, 1);
  // Target 0 covers pixel 0 and half of pixel 1: (0 + 45) / 1.5 = 30; target 1: (45 + 255) / 1.5.
  EXPECT_EQ(got.GetPixel(0, 0), (Rgb{30, 30, 30}));
  EXPECT_EQ(got.GetPixel(1, 0), (Rgb{200, 200, 200}));
}

// Rows reduced by the decoder stand for scale × scale cells, the last ones of a row or column only
// for what is left of the picture: on a picture made of such uniform cells the reduced resample
// must give exactly the full one, including sizes that leave partial cells at the edges.
TEST(ImageResample, ReducedRowsCoverTheSamePartsAsTheFullPicture) {
  struct Case {
    int w, h, scale, dw, dh;
  } cases[] = {{33, 17, 4, 7, 5}, {4801, 9, 8, 600, 1}, {1201, 900, 2, 600, 449}, {10, 10, 2, 5, 5}, {9, 9, 8, 2, 2}};
  for (const Case& c : cases) {
    const int rw = (c.w + c.scale - 1) / c.scale, rh = (c.h + c.scale - 1) / c.scale;
    Image reduced = Pattern(rw, rh, 3, static_cast<uint32_t>(c.w));
    Image full = Image::Create(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) full.SetPixel(x, y, reduced.GetPixel(x / c.scale, y / c.scale));
    Image want = full.ResampleArea(c.dw, c.dh);
    Image got = Image::Create(c.dw, c.dh);
    AreaResampler r;
    ASSERT_TRUE(r.StartReduced(c.w, c.h, c.scale, &got));
    for (int y = 0; y < rh; ++y) r.PushRow(reduced.Row(y));
    EXPECT_TRUE(r.Done());
    bool same = true;
    for (int y = 0; y < c.dh && same; ++y)
      for (int x = 0; x < c.dw && same; ++x) same = got.GetPixel(x, y) == want.GetPixel(x, y);
    EXPECT_TRUE(same) << c.w << "x" << c.h << " at 1/" << c.scale;
  }
}

TEST(ImageResample, NearestTakesThePixelUnderTheCentre) {
  Image src = Image::Create(4, 2);
  for (int x = 0; x < 4; ++x) src.SetPixel(x, 1, {static_cast<uint8_t>(x * 10), 0, 0});
  Image got = src.ResampleNearest(2, 1);
  EXPECT_EQ(got.GetPixel(0, 0).r, 10);
  EXPECT_EQ(got.GetPixel(1, 0).r, 30);
  Image wide = src.ResampleNearest(8, 4);
  EXPECT_EQ(wide.GetPixel(7, 3).r, 30);
  EXPECT_TRUE(src.ResampleNearest(0, 5).Empty());
}

TEST(ImageEdit, CropPastePixelsAndFillClipToThePicture) {
  Image img = Pattern(10, 8);
  Image part = img.Crop(6, 5, 20, 20);  // clipped to (6,5)-(10,8)
  ASSERT_EQ(part.width(), 4);
  ASSERT_EQ(part.height(), 3);
  EXPECT_EQ(part.GetPixel(0, 0), img.GetPixel(6, 5)) << "coordinates count from the top";
  EXPECT_TRUE(img.Crop(5, 5, 5, 9).Empty());

  Image canvas = Image::Create(5, 4);
  canvas.Paste(Solid(3, 3, {9, 9, 9}), 3, -1);  // only 2 × 2 of it lands
  EXPECT_EQ(canvas.GetPixel(2, 0), Rgb{});
  EXPECT_EQ(canvas.GetPixel(3, 0), (Rgb{9, 9, 9}));
  EXPECT_EQ(canvas.GetPixel(4, 1), (Rgb{9, 9, 9}));
  EXPECT_EQ(canvas.GetPixel(4, 2), Rgb{});

  canvas.SetPixel(-1, 0, {1, 1, 1});
  canvas.SetPixel(5, 0, {1, 1, 1});
  EXPECT_EQ(canvas.GetPixel(99, 99), Rgb{});
  Image grey = Image::Create(2, 2, 1);
  grey.Fill({255, 0, 0});
  EXPECT_EQ(grey.GetPixel(1, 1), (Rgb{76, 76, 76})) << "colour into grey becomes its luminance";
  grey.ToRgb();
  EXPECT_EQ(grey.channels(), 3);
  EXPECT_EQ(grey.GetPixel(1, 1), (Rgb{76, 76, 76}));
  EXPECT_TRUE(Image::Create(1 << 20, 1 << 20).Empty()) << "over the cap";
}

TEST(ImageEdit, PasteClipsOffsetsNearTheIntLimits) {
  const Image src = Pattern(4, 3);
  const struct { int x, y; } away[] = {{INT_MAX, 0}, {INT_MAX - 2, 1}, {0, INT_MAX - 1}, {INT_MIN, 0}, {INT_MIN + 3, INT_MIN}};
  for (const auto& c : away) {
    Image canvas = Image::Create(5, 4);
    canvas.Paste(src, c.x, c.y);
    EXPECT_EQ(MaxDiff(canvas, Image::Create(5, 4)), 0) << c.x << ", " << c.y << ": nothing lands";
  }
  Image canvas = Image::Create(5, 4);
  canvas.Paste(src, -2, -1);  // the source's (2..3, 1..2) lands at (0..1, 0..1)
  EXPECT_EQ(canvas.GetPixel(0, 0), src.GetPixel(2, 1));
  EXPECT_EQ(canvas.GetPixel(1, 1), src.GetPixel(3, 2));
  EXPECT_EQ(canvas.GetPixel(2, 0), Rgb{});

  Image grey = Pattern(3, 2, 1);
  canvas.Paste(grey, 3, 2);  // grey into colour: widened
  EXPECT_EQ(canvas.GetPixel(4, 3), grey.GetPixel(1, 1));
  Image greyCanvas = Image::Create(3, 3, 1);
  greyCanvas.Paste(Solid(2, 2, {255, 0, 0}), 2, 2);  // colour into grey: its luminance
  EXPECT_EQ(greyCanvas.GetPixel(2, 2), (Rgb{76, 76, 76}));
  EXPECT_EQ(greyCanvas.GetPixel(1, 1), Rgb{});
}

// Stands in for a caller whose storage runs out: the first row it is offered throws.
class ThrowingSink : public ImageRowSink {
 public:
  bool Begin(int, int, int) override { return true; }
  void Row(int, const uint8_t*) override { throw std::bad_alloc(); }
};

// The decoders own what they allocate: an exception out of the sink leaves nothing behind (the
// sanitizer build reports any leak at exit).
TEST(ImageDecode, DecodersReleaseTheirBuffersWhenTheSinkThrows) {
  const std::string pictures[] = {MakePng(3, 2, 2, 8, std::vector<std::string>(2, std::string(9, '\x40'))), kGif,
                                  Jpeg(Pattern(40, 30))};
  for (const std::string& p : pictures) {
    ThrowingSink sink;
    EXPECT_THROW(DecodeImageRows(p.data(), p.size(), sink), std::bad_alloc);
  }
  // The codecs work as before afterwards.
  EXPECT_TRUE(DecodeImage(pictures[2].data(), pictures[2].size()).has_value());
}

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_UNDER_ASAN 1
#endif
#endif

// Caps the address space of this (forked) process a little above what it uses now, so that the
// next large allocation fails as it does in a full 32-bit process.
void LimitAddressSpace(size_t headroom) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
  rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
}

// A strip 16,000,000 × 6 pixels is under the pixel cap, but the resampler's buffers for it take
// hundreds of megabytes. When they cannot be had the picture is refused, nothing is thrown, and
// the next picture resamples normally. Runs in a child process; the result is its exit code.
int ResampleWideStripUnderALimit() {
  Image dst = Image::Create(600, 1);
  AreaResampler resampler;
  LimitAddressSpace(64u << 20);
  bool started = true;
  try {
    started = resampler.Start(16'000'000, 6, &dst);
  } catch (...) {
    return 2;
  }
  if (started) return 3;
  Image small = Image::Create(2, 1);
  const uint8_t row[12] = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
  if (!resampler.Start(4, 1, &small)) return 4;
  resampler.PushRow(row);
  return resampler.Done() && small.GetPixel(0, 0).r == 15 && small.GetPixel(1, 0).r == 35 ? 0 : 5;
}

// The JPEG encoder's output buffer cannot grow: the encode fails, and it leaves through libjpeg's
// error exit only after the allocation's catch block has ended (a jump out of the handler would
// leave the exception caught for ever, and std::current_exception would still see it).
int EncodeWithoutRoomToGrow() {
  Image noise = Pattern(3000, 3000);  // compresses badly: megabytes of output
  std::string out;
  LimitAddressSpace(6u << 20);
  bool ok = true;
  try {
    ok = EncodeJpeg(noise, 90, out);
  } catch (...) {
    return 2;
  }
  if (ok) return 3;
  return std::current_exception() ? 4 : 0;
}

TEST(ImageMemoryDeathTest, AllocationFailuresAreResults) {
#ifdef LUMORA_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
  EXPECT_EXIT(std::_Exit(ResampleWideStripUnderALimit()), ::testing::ExitedWithCode(0), "") << "resampler";
  EXPECT_EXIT(std::_Exit(EncodeWithoutRoomToGrow()), ::testing::ExitedWithCode(0), "") << "JPEG encoder";
#endif
}

}  // namespace
}  // namespace lumora
