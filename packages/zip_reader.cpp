#include "packages/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/ansi.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/safe_path.h"

namespace lumora::zip {
namespace {

constexpr uint32_t kSigLocal = 0x04034b50;
constexpr uint32_t kSigCentral = 0x02014b50;
constexpr uint32_t kSigEnd = 0x06054b50;
constexpr uint32_t kSigZip64End = 0x06064b50;
constexpr uint32_t kSigZip64Locator = 0x07064b50;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr uint16_t kExtraZip64 = 0x0001;
constexpr uint16_t kExtraUnicodePath = 0x7075;
constexpr size_t kEndSize = 22;
constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint16_t kExtraUnixTime = 0x5455;  // "UT"
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint8_t kHostUnix = 3;

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Le64(const unsigned char* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

// The body of the first extra field with this id, or false.
bool FindExtra(const std::vector<unsigned char>& extra, uint16_t wanted, const unsigned char** body, size_t* len) {
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    uint16_t id = Le16(&extra[pos]);
    size_t n = Le16(&extra[pos + 2]);
    if (pos + 4 + n > extra.size()) return false;
    if (id == wanted) {
      *body = extra.data() + pos + 4;
      *len = n;
      return true;
    }
    pos += 4 + n;
  }
  return false;
}

// The ZIP64 extra field holds, in this order, each of the uncompressed size, compressed size,
// local header offset and disk number whose header field is all ones. A field it should hold
// and does not makes the entry unreadable.
bool ApplyZip64Extra(const std::vector<unsigned char>& extra, uint16_t disk, EntryInfo* e) {
  constexpr uint32_t kDeferred = 0xFFFFFFFF;
  bool wantU = e->uncompressedSize == kDeferred, wantC = e->compressedSize == kDeferred,
       wantO = e->localHeaderOffset == kDeferred;
  if (!wantU && !wantC && !wantO && disk != 0xFFFF) return true;
  const unsigned char* body = nullptr;
  size_t len = 0;
  if (!FindExtra(extra, kExtraZip64, &body, &len)) return false;
  size_t at = 0;
  for (auto [want, field] : {std::pair{wantU, &e->uncompressedSize}, std::pair{wantC, &e->compressedSize},
                             std::pair{wantO, &e->localHeaderOffset}}) {
    if (!want) continue;
    if (at + 8 > len) return false;
    *field = Le64(body + at);
    at += 8;
  }
  return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t more = 0;
    uint32_t cp = 0, min = 0;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { more = 1; cp = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { more = 2; cp = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { more = 3; cp = c & 0x07; min = 0x10000; }
    else return false;
    if (i + more >= s.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

// GBK's byte structure: a lead byte 0x81-0xFE and a trail byte 0x40-0xFE other than 0x7F.
bool IsValidGbk(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) continue;
    if (c == 0x80 || c == 0xFF || i + 1 >= s.size()) return false;
    unsigned char t = static_cast<unsigned char>(s[++i]);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
  }
  return true;
}

// Code page 437, the format's original code page, from 0x80 up.
std::string FromCp437(const std::string& s) {
  static const char16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
      0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
      0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
      0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
      0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
      0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
      0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
      0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
      0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::string out;
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    uint32_t cp = c < 0x80 ? c : kHigh[c - 0x80];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string CutAtNul(const std::string& s) { return s.substr(0, s.find('\0')); }  // where a C string would end

// The entry's name as UTF-8 (see EntryInfo::name).
std::string DecodeName(const std::string& stored, bool flaggedUtf8, const std::vector<unsigned char>& extra) {
  const unsigned char* body = nullptr;
  size_t len = 0;
  if (FindExtra(extra, kExtraUnicodePath, &body, &len) && len >= 5 && body[0] == 1) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()));
    std::string unicode(reinterpret_cast<const char*>(body + 5), len - 5);
    if (Le32(body + 1) == crc && IsValidUtf8(unicode)) return CutAtNul(unicode);
  }
  std::string raw = CutAtNul(stored);
  if (flaggedUtf8 || IsValidUtf8(raw)) return raw;
  if (IsValidGbk(raw)) return FromGbk(raw);
  return FromCp437(raw);
}

// The platform attribute bits of an entry. Archives made on Unix carry the file mode in the
// high half of the external attributes; others carry the platform bits in the low byte.
uint32_t AttributesOf(uint16_t madeBy, uint32_t external) {
  constexpr uint32_t kKnown = files::kAttrReadOnly | files::kAttrHidden | files::kAttrSystem |
                              files::kAttrFolder | files::kAttrArchive;
  uint32_t attrs = external & kKnown;
  uint32_t mode = external >> 16;
  if ((madeBy >> 8) == kHostUnix && mode != 0) {
    if ((mode & 0170000) == 0040000) attrs |= files::kAttrFolder;
    if (!(mode & 0200)) attrs |= files::kAttrReadOnly;
  }
  return attrs;
}

// The "UT" extra field: a flag byte, then the Unix times it announces (modified, accessed,
// created), four bytes each. The central copy holds at most the modified time.
struct UnixTimes {
  bool has[3] = {false, false, false};
  int64_t value[3] = {0, 0, 0};
};

UnixTimes ParseUnixTimes(const std::vector<unsigned char>& extra) {
  UnixTimes t;
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    uint16_t id = Le16(&extra[pos]);
    uint16_t len = Le16(&extra[pos + 2]);
    size_t body = pos + 4;
    if (body + len > extra.size()) break;
    if (id == kExtraUnixTime && len >= 1) {
      uint8_t flags = extra[body];
      size_t at = body + 1;
      for (int i = 0; i < 3; ++i) {
        if (!(flags & (1 << i))) continue;
        if (at + 4 > body + len) break;
        t.has[i] = true;
        t.value[i] = static_cast<int32_t>(Le32(&extra[at]));
        at += 4;
      }
      return t;
    }
    pos = body + len;
  }
  return t;
}

}  // namespace

Archive::Archive() = default;
Archive::~Archive() {
  if (file_) fclose(file_);
}

bool Archive::Open(const std::string& path) {
  file_ = files::Open(path, "rb");
  if (!file_) return false;
  if (fseek(file_, 0, SEEK_END) != 0) return false;
  long end = ftell(file_);
  if (end < 0) return false;
  size_ = static_cast<uint64_t>(end);
  return Load();
}

bool Archive::OpenMemory(std::string bytes) {
  memory_ = std::move(bytes);
  inMemory_ = true;
  size_ = memory_.size();
  return Load();
}

bool Archive::ReadAt(uint64_t offset, void* buf, size_t n) const {
  if (offset > size_ || n > size_ - offset) return false;
  if (n == 0) return true;
  if (inMemory_) {
    std::memcpy(buf, memory_.data() + offset, n);
    return true;
  }
  if (fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return fread(buf, 1, n, file_) == n;
}

bool Archive::Load() {
  if (size_ < kEndSize) return false;
  // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
  size_t tail = static_cast<size_t>(std::min<uint64_t>(size_, kEndSize + kMaxComment));
  std::vector<unsigned char> buf(tail);
  uint64_t tailStart = size_ - tail;
  if (!ReadAt(tailStart, buf.data(), tail)) return false;
  size_t at = tail - kEndSize + 1;
  bool found = false;
  while (at-- > 0) {
    if (Le32(&buf[at]) == kSigEnd) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  const unsigned char* end = &buf[at];
  uint64_t count = Le16(end + 10);
  uint64_t cdSize = Le32(end + 12);
  uint64_t cdOffset = Le32(end + 16);
  uint64_t directoryEnd = tailStart + at;  // the directory ends where the end records begin
  bool zip64 = false;

  // A ZIP64 end record, found through the locator just before the end record, holds the full
  // count, size and offset; writers put it in when a field of the end record overflows (and some
  // always do).
  unsigned char locator[kZip64LocatorSize];
  if (directoryEnd >= kZip64LocatorSize && ReadAt(directoryEnd - kZip64LocatorSize, locator, sizeof locator) &&
      Le32(locator) == kSigZip64Locator) {
    uint64_t recordAt = Le64(locator + 8);
    unsigned char record[kZip64EndSize];
    if (recordAt > directoryEnd - kZip64LocatorSize || !ReadAt(recordAt, record, sizeof record) ||
        Le32(record) != kSigZip64End)
      return false;
    count = Le64(record + 32);
    cdSize = Le64(record + 40);
    cdOffset = Le64(record + 48);
    directoryEnd = recordAt;
    zip64 = true;
  }
  if (cdOffset > directoryEnd || cdSize > directoryEnd - cdOffset) return false;

  std::vector<unsigned char> cd(static_cast<size_t>(cdSize));
  if (!ReadAt(cdOffset, cd.data(), cd.size())) return false;
  if (!ParseDirectory(cd)) return false;
  uint64_t held = entries_.size();
  if (held == count) return true;
  // Without ZIP64 a count beyond 65,535 is stored cut to 16 bits, or as 0xFFFF.
  return !zip64 && held > 0xFFFF && (count == (held & 0xFFFF) || count == 0xFFFF);
}

bool Archive::ParseDirectory(const std::vector<unsigned char>& cd) {
  size_t pos = 0;
  uint64_t totalBytes = 0;
  while (pos < cd.size()) {
    if (cd.size() - pos < kCentralSize) return false;
    const unsigned char* h = &cd[pos];
    if (Le32(h) != kSigCentral) return false;
    size_t nameLen = Le16(h + 28), extraLen = Le16(h + 30), commentLen = Le16(h + 32);
    size_t next = pos + kCentralSize + nameLen + extraLen + commentLen;
    if (next > cd.size()) return false;
    EntryInfo e;
    uint16_t madeBy = Le16(h + 4);
    e.flags = Le16(h + 8);
    e.method = Le16(h + 10);
    e.dosTime = Le16(h + 12);
    e.dosDate = Le16(h + 14);
    e.crc = Le32(h + 16);
    e.compressedSize = Le32(h + 20);
    e.uncompressedSize = Le32(h + 24);
    e.localHeaderOffset = Le32(h + 42);
    e.storedName.assign(reinterpret_cast<const char*>(h + kCentralSize), nameLen);
    e.centralExtra.assign(h + kCentralSize + nameLen, h + kCentralSize + nameLen + extraLen);
    if (!ApplyZip64Extra(e.centralExtra, Le16(h + 34), &e)) return false;
    e.name = DecodeName(e.storedName, (e.flags & kFlagUtf8) != 0, e.centralExtra);
    e.attributes = AttributesOf(madeBy, Le32(h + 38));
    char last = e.name.empty() ? '\0' : e.name.back();
    e.isFolder = (e.attributes & files::kAttrFolder) || last == '/' || last == '\\';
    if (!e.isFolder) {
      totalBytes += e.uncompressedSize;
      if (e.uncompressedSize > maxTotalBytes_ || totalBytes > maxTotalBytes_) return false;
    }
    entries_.push_back(std::move(e));
    pos = next;
  }
  return true;
}

const EntryInfo* Archive::Info(int index) const {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return nullptr;
  return &entries_[static_cast<size_t>(index)];
}

bool Archive::LocalDataOffset(const EntryInfo& e, uint64_t* dataOffset, std::vector<unsigned char>* extra) const {
  unsigned char h[kLocalSize];
  if (!ReadAt(e.localHeaderOffset, h, sizeof h) || Le32(h) != kSigLocal) return false;
  // The local header must name the entry the directory lists: a reader that walks the local
  // headers would otherwise see another file there.
  uint16_t nameLen = Le16(h + 26);
  if (nameLen != e.storedName.size()) return false;
  std::string localName(nameLen, '\0');
  if (!ReadAt(e.localHeaderOffset + kLocalSize, &localName[0], nameLen) || localName != e.storedName) return false;
  uint64_t extraAt = e.localHeaderOffset + kLocalSize + nameLen;
  uint16_t extraLen = Le16(h + 28);
  if (extra) {
    extra->resize(extraLen);
    if (!ReadAt(extraAt, extra->data(), extraLen)) return false;
  }
  *dataOffset = extraAt + extraLen;
  return *dataOffset <= size_ && e.compressedSize <= size_ - *dataOffset;
}

bool Archive::Read(int index, const std::function<bool(const char*, size_t)>& sink) const {
  const EntryInfo* e = Info(index);
  if (!e || (e->flags & kFlagEncrypted)) return false;
  if (e->method != 0 && e->method != 8) return false;
  uint64_t offset = 0;
  if (!LocalDataOffset(*e, &offset, nullptr)) return false;

  std::vector<char> in(kWriteChunk), out(kWriteChunk);
  uint64_t remainingIn = e->compressedSize;
  uint64_t produced = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  auto emit = [&](const char* data, size_t n) {
    produced += n;
    if (produced > e->uncompressedSize) return false;  // more than the entry declared
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
    return n == 0 || sink(data, n);
  };

  if (e->method == 0) {
    if (e->compressedSize != e->uncompressedSize) return false;
    while (remainingIn > 0) {
      size_t n = std::min<size_t>(remainingIn, in.size());
      if (!ReadAt(offset, in.data(), n) || !emit(in.data(), n)) return false;
      offset += n;
      remainingIn -= n;
    }
  } else {
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
    bool ok = true;
    for (;;) {
      if (zs.avail_in == 0 && remainingIn > 0) {
        size_t n = std::min<size_t>(remainingIn, in.size());
        if (!ReadAt(offset, in.data(), n)) {
          ok = false;
          break;
        }
        offset += n;
        remainingIn -= n;
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(n);
      }
      uInt inBefore = zs.avail_in;
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = static_cast<uInt>(out.size());
      int rc = inflate(&zs, Z_NO_FLUSH);
      size_t n = out.size() - zs.avail_out;
      // Z_BUF_ERROR means no progress was possible: the data ended before the stream did.
      if ((rc != Z_OK && rc != Z_STREAM_END) || !emit(out.data(), n)) {
        ok = false;
        break;
      }
      if (rc == Z_STREAM_END) break;
      if (n == 0 && zs.avail_in == inBefore && remainingIn == 0) {
        ok = false;
        break;
      }
    }
    inflateEnd(&zs);
    if (!ok) return false;
  }
  return produced == e->uncompressedSize && crc == e->crc;
}

EntryTimes Archive::Times(int index) const {
  EntryTimes t;
  const EntryInfo* e = Info(index);
  if (!e) return t;
  std::vector<unsigned char> localExtra;
  uint64_t dataOffset = 0;
  UnixTimes ut;
  if (LocalDataOffset(*e, &dataOffset, &localExtra)) ut = ParseUnixTimes(localExtra);
  if (!ut.has[0] && !ut.has[1] && !ut.has[2]) ut = ParseUnixTimes(e->centralExtra);
  int64_t written = ut.has[0] ? ut.value[0] : files::LocalDosTimeToUnix(e->dosDate, e->dosTime);
  t.written = written;
  t.accessed = ut.has[1] ? ut.value[1] : written;
  t.created = ut.has[2] ? ut.value[2] : written;
  return t;
}

bool Archive::Extract(int index, const std::string& target, std::vector<std::string>* written) const {
  const EntryInfo* e = Info(index);
  if (!e) return false;
  if (e->isFolder) return files::CreateFolders(target);
  FILE* f = files::Open(target, "wb");
  if (!f) return false;
  bool ok = Read(index, [f](const char* data, size_t n) { return fwrite(data, 1, n, f) == n; });
  ok = fclose(f) == 0 && ok;
  if (!ok) {
    files::DeleteTree(target);
    return false;
  }
  uint32_t attrs = e->attributes & ~(files::kAttrReadOnly | files::kAttrFolder);
  if (attrs) files::SetAttributes(target, attrs);
  EntryTimes t = Times(index);
  files::SetTimes(target, t.created, t.accessed, t.written);
  if (written) written->push_back(target);
  return true;
}

bool Archive::ExtractUnder(int index, const std::string& baseFolder, std::vector<std::string>* written) const {
  const EntryInfo* e = Info(index);
  if (!e || !IsSafeEntryName(e->name)) return false;
  std::string relative = e->name;
  for (char& c : relative) if (c == '/') c = '\\';
  std::string target = JoinPath(baseFolder, relative);
  // The name was checked whole, so every folder on its way is as safe as a folder entry.
  std::string parent = ParentOf(target);
  if (!e->isFolder && !files::IsFolder(parent) && !files::CreateFolders(parent)) return false;
  return Extract(index, target, written);
}

bool IsSafeEntryName(const std::string& name) { return IsSafeRelativePath(name, false); }

}  // namespace lumora::zip
