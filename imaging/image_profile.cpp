#include "imaging/image_profile.h"

#include <lcms2.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <vector>

namespace lumora {
namespace {

constexpr size_t kMaxProfileBytes = 4 << 20;  // real profiles are a few kilobytes; LUT ones < 1 MB

std::string JpegProfile(const uint8_t* data, size_t size) {
  // APP2 segments "ICC_PROFILE\0", sequence number (from 1), count; the profile is their bodies
  // in sequence order.
  std::map<int, std::string> parts;
  int count = 0;
  size_t pos = 2;
  while (pos + 4 <= size && data[pos] == 0xFF) {
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;
    const size_t length = (data[pos + 2] << 8) | data[pos + 3];
    if (length < 2 || length > size - pos - 2) break;
    const uint8_t* body = data + pos + 4;
    const size_t bodySize = length - 2;
    if (marker == 0xE2 && bodySize > 14 && std::memcmp(body, "ICC_PROFILE\0", 12) == 0) {
      const int seq = body[12], n = body[13];
      if (seq < 1 || seq > n || (count && n != count) || parts.count(seq)) return std::string();
      count = n;
      parts[seq].assign(reinterpret_cast<const char*>(body + 14), bodySize - 14);
    }
    pos += 2 + length;
  }
  if (!count || static_cast<int>(parts.size()) != count) return std::string();
  std::string icc;
  for (const auto& part : parts) icc += part.second;
  return icc;
}

std::string PngProfile(const uint8_t* data, size_t size) {
  size_t pos = 8;
  while (size - pos >= 12) {
    const uint32_t length =
        (static_cast<uint32_t>(data[pos]) << 24) | (data[pos + 1] << 16) | (data[pos + 2] << 8) | data[pos + 3];
    if (length > size - pos - 12) break;
    const uint8_t* type = data + pos + 4;
    const uint8_t* body = data + pos + 8;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      // A name of 1 to 79 bytes, its terminator, the compression method (0), a zlib stream.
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
    pos += 12 + static_cast<size_t>(length);
  }
  return std::string();
}

std::string WebpProfile(const uint8_t* data, size_t size) {
  // RIFF chunks after "RIFF", the size and "WEBP"; each a four-letter id, a little-endian size
  // and its body padded to an even length.
  size_t pos = 12;
  while (size - pos >= 8) {
    const uint32_t length = data[pos + 4] | (data[pos + 5] << 8) | (data[pos + 6] << 16) |
                            (static_cast<uint32_t>(data[pos + 7]) << 24);
    if (length > size - pos - 8) break;
    if (std::memcmp(data + pos, "ICCP", 4) == 0) return std::string(reinterpret_cast<const char*>(data + pos + 8), length);
    pos += 8 + static_cast<size_t>(length) + (length & 1);
  }
  return std::string();
}

// The transforms of the last profiles this thread met, by the profile's bytes.
struct TransformCache {
  struct Entry {
    std::string icc;
    cmsHTRANSFORM transform = nullptr;  // null: a profile we leave alone
  };
  std::vector<Entry> entries;
  ~TransformCache() {
    for (Entry& e : entries)
      if (e.transform) cmsDeleteTransform(e.transform);
  }
};

constexpr size_t kCachedTransforms = 4;

bool IsSrgb(cmsHPROFILE profile) {
  char text[128] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  return std::strncmp(text, "sRGB", 4) == 0;
}

cmsHTRANSFORM MakeTransform(const std::string& icc) {
  cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (!source) return nullptr;
  cmsHTRANSFORM transform = nullptr;
  if (cmsGetColorSpace(source) == cmsSigRgbData && !IsSrgb(source)) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb) {
      transform = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
      cmsCloseProfile(srgb);
    }
  }
  cmsCloseProfile(source);
  return transform;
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
  thread_local TransformCache cache;
  transform_ = nullptr;
  for (size_t i = 0; i < cache.entries.size(); ++i) {
    if (cache.entries[i].icc == icc) {
      transform_ = cache.entries[i].transform;
      return transform_ != nullptr;
    }
  }
  if (cache.entries.size() == kCachedTransforms) {
    if (cache.entries.front().transform) cmsDeleteTransform(cache.entries.front().transform);
    cache.entries.erase(cache.entries.begin());
  }
  cache.entries.push_back({icc, MakeTransform(icc)});
  transform_ = cache.entries.back().transform;
  return transform_ != nullptr;
}

void ProfileToSrgb::Convert(uint8_t* rgb, int width) const {
  if (transform_ && width > 0) cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), rgb, rgb, static_cast<cmsUInt32Number>(width));
}

}  // namespace lumora
