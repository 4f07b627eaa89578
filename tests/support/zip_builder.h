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
  std::string centralExtra;  // extra fields of the central header, as they are written
  // Sizes and offset go into ZIP64 extra fields (headers hold all ones), as streaming writers
  // and large archives do.
  bool zip64 = false;
  std::optional<std::string> localName;  // override of the local header's name
};

struct ZipOptions {
  bool zip64End = false;  // a ZIP64 end record and locator, the end record's fields all ones
  std::optional<uint16_t> count;  // override of the end record's count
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
inline std::string Le64(uint64_t v) { return Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32)); }

// A Unicode Path extra field naming the entry utf8, for the stored name bytes stored.
inline std::string UnicodePathExtra(const std::string& stored, const std::string& utf8, uint32_t crcDelta = 0) {
  uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size())));
  std::string body = std::string(1, '\1') + Le32(crc + crcDelta) + utf8;
  return Le16(0x7075) + Le16(static_cast<uint16_t>(body.size())) + body;
}

// Offsets inside a built archive, for tests that make it lie.
struct ZipLayout {
  std::vector<size_t> localOffsets, centralOffsets;
  size_t endOffset = 0;
};

inline std::string BuildZip(const std::vector<ZipSpec>& specs, ZipLayout* layout = nullptr, const ZipOptions& options = {}) {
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
    uint32_t csize = static_cast<uint32_t>(payload.size()), offset = static_cast<uint32_t>(local);
    std::string centralExtra = s.centralExtra;
    if (s.zip64) {
      extra += Le16(1) + Le16(16) + Le64(usize) + Le64(csize);
      centralExtra += Le16(1) + Le16(24) + Le64(usize) + Le64(csize) + Le64(local);
      usize = csize = offset = 0xFFFFFFFF;
    }
    std::string localName = s.localName ? *s.localName : s.name;
    out += Le32(0x04034b50) + Le16(s.zip64 ? 45 : 20) + Le16(s.flags) + Le16(method) + Le16(s.dosTime) + Le16(s.dosDate) +
           Le32(crc) + Le32(csize) + Le32(usize) + Le16(static_cast<uint16_t>(localName.size())) +
           Le16(static_cast<uint16_t>(extra.size())) + localName + extra + payload;
    l.centralOffsets.push_back(central.size());
    central += Le32(0x02014b50) + Le16(s.madeBy) + Le16(s.zip64 ? 45 : 20) + Le16(s.flags) + Le16(method) + Le16(s.dosTime) +
               Le16(s.dosDate) + Le32(crc) + Le32(csize) + Le32(usize) + Le16(static_cast<uint16_t>(s.name.size())) +
               Le16(static_cast<uint16_t>(centralExtra.size())) + Le16(0) + Le16(0) + Le16(0) + Le32(s.external) +
               Le32(offset) + s.name + centralExtra;
  }
  size_t cdOffset = out.size();
  for (size_t& c : l.centralOffsets) c += cdOffset;
  out += central;
  uint16_t count = options.count ? *options.count : static_cast<uint16_t>(specs.size());
  uint32_t cdSize = static_cast<uint32_t>(central.size()), cdAt = static_cast<uint32_t>(cdOffset);
  if (options.zip64End) {
    size_t record = out.size();
    out += Le32(0x06064b50) + Le64(44) + Le16(45) + Le16(45) + Le32(0) + Le32(0) + Le64(specs.size()) +
           Le64(specs.size()) + Le64(central.size()) + Le64(cdOffset);
    out += Le32(0x07064b50) + Le32(0) + Le64(record) + Le32(1);
    count = 0xFFFF;
    cdSize = cdAt = 0xFFFFFFFF;
  }
  l.endOffset = out.size();
  out += Le32(0x06054b50) + Le16(0) + Le16(0) + Le16(count) + Le16(count) + Le32(cdSize) + Le32(cdAt) + Le16(0);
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
