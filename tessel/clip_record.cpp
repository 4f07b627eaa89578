#include "tessel/clip_record.h"

#include "base/files.h"
#include "base/profile.h"

namespace lumora::tessel {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int32_t Field(const uint8_t* b, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
                              (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

void Put(uint8_t* b, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
}  // namespace

bool operator==(const ClipRecord& a, const ClipRecord& b) { return RecordBytes(a) == RecordBytes(b); }

std::array<uint8_t, kRecordSize> RecordBytes(const ClipRecord& r) {
  std::array<uint8_t, kRecordSize> b{};
  const int32_t fields[] = {r.scrollX, r.scrollY, r.docWidth, r.docHeight, r.viewWidth, r.viewHeight,
                            r.clipX,   r.clipY,   r.clipWidth, r.clipHeight, r.windowLeft, r.windowTop};
  for (size_t i = 0; i < 12; ++i) Put(b.data(), 4 * i, fields[i]);
  b[48] = r.present ? 1 : 0;
  return b;
}

bool DescribesClip(const ClipRecord& r) {
  return r.clipWidth >= 1 && r.clipHeight >= 1 && r.clipX >= 0 && r.clipY >= 0 &&
         int64_t{r.clipX} + r.clipWidth <= INT32_MAX && int64_t{r.clipY} + r.clipHeight <= INT32_MAX;
}

std::string EncodeInfo(const ClipRecord& record) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(kInfoDigits);
  unsigned sum = 0;
  for (uint8_t byte : RecordBytes(record)) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
    sum += byte;
  }
  out += kHex[(sum >> 4) & 15];
  out += kHex[sum & 15];
  return out;
}

std::optional<ClipRecord> DecodeInfo(const std::string& value) {
  if (value.size() != kInfoDigits) return std::nullopt;
  uint8_t b[kRecordSize + 1];
  for (size_t i = 0; i <= kRecordSize; ++i) {
    int hi = HexValue(value[2 * i]), lo = HexValue(value[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  unsigned sum = 0;
  for (size_t i = 0; i < kRecordSize; ++i) sum += b[i];
  if ((sum & 0xFF) != b[kRecordSize]) return std::nullopt;
  if (b[48] > 1 || b[49] || b[50] || b[51]) return std::nullopt;
  ClipRecord r;
  int32_t* fields[] = {&r.scrollX, &r.scrollY, &r.docWidth, &r.docHeight, &r.viewWidth, &r.viewHeight,
                       &r.clipX,   &r.clipY,   &r.clipWidth, &r.clipHeight, &r.windowLeft, &r.windowTop};
  for (size_t i = 0; i < 12; ++i) *fields[i] = Field(b, 4 * i);
  r.present = b[48] != 0;
  if (!DescribesClip(r)) return std::nullopt;
  return r;
}

std::string ClipFilePath(const std::string& programFolder, const std::string& identifier) {
  return programFolder + kClipFolder + "\\" + identifier + ".conf";
}

std::optional<ClipRecord> ReadClipFile(const std::string& path) {
  // One digit more than a record needs, so that a longer value is seen as too long, not cut.
  return DecodeInfo(profile::ReadString(path, kClipSection, kClipKey, "", kInfoDigits + 2));
}

bool WriteClipFile(const std::string& path, const ClipRecord& record) {
  size_t slash = path.find_last_of('\\');
  if (slash != std::string::npos) files::CreateFolders(path.substr(0, slash));
  return profile::WriteString(path, kClipSection, kClipKey, EncodeInfo(record));
}

}  // namespace lumora::tessel
