#include "imaging/image_profile.h"

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "imaging/picture_chunks.h"

namespace lumora {
namespace {

constexpr size_t kMaxProfileBytes = 4 << 20;  // real profiles are a few kilobytes; LUT ones < 1 MB

std::string JpegProfile(const uint8_t* data, size_t size) {
  // APP2 segments "ICC_PROFILE\0", sequence number (from 1), count; the profile is their bodies
  // in sequence order.
  std::map<int, std::string> parts;
  int count = 0;
  bool damaged = false;
  chunks::JpegSegments(data, size, [&](uint8_t marker, const uint8_t* body, size_t bodySize) {
    if (marker != 0xE2 || bodySize <= 14 || std::memcmp(body, "ICC_PROFILE\0", 12) != 0) return false;
    const int seq = body[12], n = body[13];
    if (seq < 1 || seq > n || (count && n != count) || parts.count(seq)) return damaged = true;
    count = n;
    parts[seq].assign(reinterpret_cast<const char*>(body + 14), bodySize - 14);
    return false;
  });
  if (damaged || !count || static_cast<int>(parts.size()) != count) return std::string();
  std::string icc;
  for (const auto& part : parts) icc += part.second;
  return icc;
}

// The profile of an iCCP chunk: a name of 1 to 79 bytes, its terminator, the compression method
// (0), a zlib stream. Empty when damaged.
std::string InflateIccp(const uint8_t* body, size_t length) {
  const void* nul = std::memchr(body, 0, std::min<size_t>(length, 80));
  if (!nul) return std::string();
  size_t at = static_cast<const uint8_t*>(nul) - body + 1;
  if (at + 1 > length || body[at] != 0) return std::string();
  ++at;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return std::string();
  std::string icc;
  std::vector<uint8_t> chunk(16384);
  zs.next_in = const_cast<Bytef*>(body + at);
  zs.avail_in = static_cast<uInt>(length - at);
  int rc = Z_OK;
  while (rc == Z_OK && icc.size() <= kMaxProfileBytes) {
    zs.next_out = chunk.data();
    zs.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&zs, Z_NO_FLUSH);
    icc.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - zs.avail_out);
  }
  inflateEnd(&zs);
  return rc == Z_STREAM_END ? icc : std::string();
}

std::string PngProfile(const uint8_t* data, size_t size) {
  std::string icc;
  chunks::PngChunks(data, size, [&](const uint8_t* type, const uint8_t* body, size_t length) {
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return true;
    if (std::memcmp(type, "iCCP", 4) != 0) return false;
    icc = InflateIccp(body, length);
    return true;
  });
  return icc;
}

std::string WebpProfile(const uint8_t* data, size_t size) {
  std::string icc;
  chunks::RiffChunks(data, size, [&](const uint8_t* id, const uint8_t* body, size_t length) {
    if (std::memcmp(id, "ICCP", 4) != 0) return false;
    icc.assign(reinterpret_cast<const char*>(body), length);
    return true;
  });
  return icc;
}

// A conversion to sRGB. Most profiles of photos (Display P3, Adobe RGB, camera profiles) are
// matrix-shaper profiles: a tone curve per channel and a 3 × 3 matrix into the connection space.
// Those are worked here with integer tables (a few nanoseconds a pixel); any other goes through
// a Little CMS transform.
struct Conversion {
  cmsHTRANSFORM transform = nullptr;
  bool tables = false;
  std::vector<int32_t> toLinear[3];  // 8-bit value -> linear light in kLinearOne units
  int32_t matrix[3][3] = {};          // linear source -> linear sRGB, in kMatrixOne units
  std::vector<uint8_t> toSrgb;        // linear light in kLinearOne units -> 8-bit sRGB
  ~Conversion() {
    if (transform) cmsDeleteTransform(transform);
  }
};

constexpr int kLinearBits = 14, kLinearOne = 1 << kLinearBits;
constexpr int kMatrixBits = 12, kMatrixOne = 1 << kMatrixBits;
// Real profiles' matrices into sRGB stay well within this; one beyond it (a damaged or hostile
// profile) goes to the general transform, so the integer sums below cannot overflow.
constexpr double kMatrixLimit = 4.0;

void Convert(const Conversion& c, uint8_t* rgb, int width) {
  if (!c.tables) {
    cmsDoTransform(c.transform, rgb, rgb, static_cast<cmsUInt32Number>(width));
    return;
  }
  const int32_t* lr = c.toLinear[0].data();
  const int32_t* lg = c.toLinear[1].data();
  const int32_t* lb = c.toLinear[2].data();
  const uint8_t* enc = c.toSrgb.data();
  for (int x = 0; x < width; ++x, rgb += 3) {
    const int32_t r = lr[rgb[0]], g = lg[rgb[1]], b = lb[rgb[2]];
    for (int k = 0; k < 3; ++k) {
      int32_t v = (c.matrix[k][0] * r + c.matrix[k][1] * g + c.matrix[k][2] * b + (kMatrixOne >> 1)) >> kMatrixBits;
      rgb[k] = enc[v < 0 ? 0 : v > kLinearOne ? kLinearOne : v];
    }
  }
}

// The colorants of a matrix-shaper profile as the columns of its matrix into XYZ (D50).
bool Colorants(cmsHPROFILE p, double m[3][3]) {
  const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
  for (int c = 0; c < 3; ++c) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tags[c]));
    if (!xyz) return false;
    m[0][c] = xyz->X;
    m[1][c] = xyz->Y;
    m[2][c] = xyz->Z;
  }
  return true;
}

bool Invert(const double a[3][3], double out[3][3]) {
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (det > -1e-9 && det < 1e-9) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int a1 = (j + 1) % 3, a2 = (j + 2) % 3, b1 = (i + 1) % 3, b2 = (i + 2) % 3;
      out[i][j] = (a[a1][b1] * a[a2][b2] - a[a1][b2] * a[a2][b1]) / det;
    }
  return true;
}

bool MakeTables(cmsHPROFILE source, cmsHPROFILE srgb, Conversion& c) {
  if (!cmsIsMatrixShaper(source)) return false;
  double src[3][3], dst[3][3], dstInv[3][3];
  if (!Colorants(source, src) || !Colorants(srgb, dst) || !Invert(dst, dstInv)) return false;
  const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int k = 0; k < 3; ++k) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(source, trcs[k]));
    if (!curve) return false;
    c.toLinear[k].resize(256);
    for (int v = 0; v < 256; ++v) {
      const double lin = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(v / 255.0));
      c.toLinear[k][v] = static_cast<int32_t>(std::lround(std::min(1.0, std::max(0.0, lin)) * kLinearOne));
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += dstInv[i][k] * src[k][j];
      if (!(v >= -kMatrixLimit && v <= kMatrixLimit)) return false;  // NaN too
      c.matrix[i][j] = static_cast<int32_t>(std::lround(v * kMatrixOne));
    }
  c.toSrgb.resize(kLinearOne + 1);
  for (int v = 0; v <= kLinearOne; ++v) {
    const double lin = static_cast<double>(v) / kLinearOne;
    const double e = lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
    c.toSrgb[v] = static_cast<uint8_t>(std::lround(std::min(1.0, std::max(0.0, e)) * 255));
  }
  c.tables = true;
  return true;
}

// The conversions of the last profiles this thread met, by the profile's bytes.
struct ConversionCache {
  struct Entry {
    std::string icc;
    std::unique_ptr<Conversion> conversion;  // null: a profile we leave alone
  };
  std::vector<Entry> entries;
};

constexpr size_t kCachedConversions = 4;

bool IsSrgb(cmsHPROFILE profile) {
  char text[128] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  return std::strncmp(text, "sRGB", 4) == 0;
}

std::unique_ptr<Conversion> MakeConversion(const std::string& icc) {
  cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (!source) return nullptr;
  std::unique_ptr<Conversion> c;
  if (cmsGetColorSpace(source) == cmsSigRgbData && !IsSrgb(source)) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb) {
      c = std::make_unique<Conversion>();
      if (!MakeTables(source, srgb, *c)) {
        c->transform = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        if (!c->transform) c.reset();
      }
      cmsCloseProfile(srgb);
    }
  }
  cmsCloseProfile(source);
  return c;
}

}  // namespace

std::string PictureProfile(const uint8_t* data, size_t size) {
  std::string icc;
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) icc = JpegProfile(data, size);
  else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) icc = PngProfile(data, size);
  else if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
    icc = WebpProfile(data, size);
  // The header alone is 128 bytes; a profile beyond the bound is no profile we take.
  if (icc.size() < 128 || icc.size() > kMaxProfileBytes) return std::string();
  return icc;
}

ProfileToSrgb::ProfileToSrgb() = default;
ProfileToSrgb::~ProfileToSrgb() = default;

bool ProfileToSrgb::Open(const std::string& icc) {
  thread_local ConversionCache cache;
  transform_ = nullptr;
  for (const ConversionCache::Entry& e : cache.entries) {
    if (e.icc == icc) {
      transform_ = e.conversion.get();
      return transform_ != nullptr;
    }
  }
  if (cache.entries.size() == kCachedConversions) cache.entries.erase(cache.entries.begin());
  cache.entries.push_back({icc, MakeConversion(icc)});
  transform_ = cache.entries.back().conversion.get();
  return transform_ != nullptr;
}

void ProfileToSrgb::Convert(uint8_t* rgb, int width) const {
  if (transform_ && width > 0) lumora::Convert(*static_cast<const Conversion*>(transform_), rgb, width);
}

}  // namespace lumora
