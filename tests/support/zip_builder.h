#pragma once
// Builds small ZIP archives in memory for the tests, including damaged and lying ones.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora::test {

struct ZipSpec {
  std::string name;
  std::string data;
  bool deflate = false;
  uint16_t madeBy = 0x0014;  // made on DOS/Windows, version 2.0
  uint32_t external = 0x20;  // archive attribute
  uint16_t flags = 0;
  uint16_t method = 0xFFFF;  // 0xFFFF: 0 or 8 as deflate says
  uint16_t dosDate = (29 << 9) | (6 << 5) | 15;  // 2009-06-15
  uint16_t dosTime = (12 << 11) | (34 << 5) | 28;  // 12:34:56
  std::optional<int32_t> utWritten, utAccessed, utCreated;  // "UT" extra field in the local header
  std::optional<uint32_t> crc;  // override
  std::optional<uint32_t> uncompressedSize;  // override
  bool damageData = false;  // flips bytes in the middle of the stored data
};

inline void PutLe16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void PutLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t GetLe32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

inline std::string RawDeflate(const std::string& data) {
  z_stream zs{};
  deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

inline std::string Le16(uint16_t v) { std::string s(2, '\0'); PutLe16(s, 0, v); return s; }
inline std::string Le32(uint32_t v) { std::string s(4, '\0'); PutLe32(s, 0, v); return s; }

// Offsets inside a built archive, for tests that make it lie.
struct ZipLayout {
  std::vector<size_t> localOffsets, centralOffsets;
  size_t endOffset = 0;
};

inline std::string BuildZip(const std::vector<ZipSpec>& specs, ZipLayout* layout = nullptr) {
  std::string out, central;
  ZipLayout l;
  for (const ZipSpec& s : specs) {
    std::string payload = s.deflate ? RawDeflate(s.data) : s.data;
    if (s.damageData && payload.size() > 2) {
      for (size_t i = payload.size() / 3; i < payload.size() / 2 + 1; ++i) payload[i] = static_cast<char>(payload[i] ^ 0x5A);
    }
    uint32_t crc = s.crc ? *s.crc : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data.data()), static_cast<uInt>(s.data.size())));
    uint32_t usize = s.uncompressedSize ? *s.uncompressedSize : static_cast<uint32_t>(s.data.size());
    uint16_t method = s.method != 0xFFFF ? s.method : (s.deflate ? 8 : 0);
    std::string extra;
    if (s.utWritten || s.utAccessed || s.utCreated) {
      std::string body(1, static_cast<char>((s.utWritten ? 1 : 0) | (s.utAccessed ? 2 : 0) | (s.utCreated ? 4 : 0)));
      for (auto t : {s.utWritten, s.utAccessed, s.utCreated}) if (t) body += Le32(static_cast<uint32_t>(*t));
      extra = Le16(0x5455) + Le16(static_cast<uint16_t>(body.size())) + body;
    }
    size_t local = out.size();
    l.localOffsets.push_back(local);
    out += Le32(0x04034b50) + Le16(20) + Le16(s.flags) + Le16(method) + Le16(s.dosTime) + Le16(s.dosDate) + Le32(crc) +
           Le32(static_cast<uint32_t>(payload.size())) + Le32(usize) + Le16(static_cast<uint16_t>(s.name.size())) +
           Le16(static_cast<uint16_t>(extra.size())) + s.name + extra + payload;
    l.centralOffsets.push_back(central.size());
    central += Le32(0x02014b50) + Le16(s.madeBy) + Le16(20) + Le16(s.flags) + Le16(method) + Le16(s.dosTime) +
               Le16(s.dosDate) + Le32(crc) + Le32(static_cast<uint32_t>(payload.size())) + Le32(usize) +
               Le16(static_cast<uint16_t>(s.name.size())) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le32(s.external) +
               Le32(static_cast<uint32_t>(local)) + s.name;
  }
  size_t cdOffset = out.size();
  for (size_t& c : l.centralOffsets) c += cdOffset;
  out += central;
  l.endOffset = out.size();
  out += Le32(0x06054b50) + Le16(0) + Le16(0) + Le16(static_cast<uint16_t>(specs.size())) +
         Le16(static_cast<uint16_t>(specs.size())) + Le32(static_cast<uint32_t>(central.size())) +
         Le32(static_cast<uint32_t>(cdOffset)) + Le16(0);
  if (layout) *layout = l;
  return out;
}

inline ZipSpec Folder(const std::string& name) {
  ZipSpec s;
  s.name = name;
  s.external = 0x10;
  return s;
}
inline ZipSpec File(const std::string& name, const std::string& data, bool deflate = false) {
  ZipSpec s;
  s.name = name;
  s.data = data;
  s.deflate = deflate;
  return s;
}

}  // namespace lumora::test
