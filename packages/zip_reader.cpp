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
  declaredCount_ = Le16(end + 10);
  uint32_t cdSize = Le32(end + 12);
  uint32_t cdOffset = Le32(end + 16);
  uint64_t endOffset = tailStart + at;
  if (static_cast<uint64_t>(cdOffset) + cdSize > endOffset) return false;

  std::vector<unsigned char> cd(cdSize);
  if (!ReadAt(cdOffset, cd.data(), cd.size())) return false;
  size_t pos = 0;
  uint64_t totalBytes = 0;
  while (static_cast<int>(entries_.size()) < declaredCount_ && pos + kCentralSize <= cd.size()) {
    const unsigned char* h = &cd[pos];
    if (Le32(h) != kSigCentral) break;
    size_t nameLen = Le16(h + 28), extraLen = Le16(h + 30), commentLen = Le16(h + 32);
    size_t next = pos + kCentralSize + nameLen + extraLen + commentLen;
    if (next > cd.size()) break;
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
    std::string raw(reinterpret_cast<const char*>(h + kCentralSize), nameLen);
    raw = raw.substr(0, raw.find('\0'));  // the name ends where a C string would
    e.name = (e.flags & kFlagUtf8) ? raw : FromAnsi(raw);
    e.centralExtra.assign(h + kCentralSize + nameLen, h + kCentralSize + nameLen + extraLen);
    e.attributes = AttributesOf(madeBy, Le32(h + 38));
    char last = e.name.empty() ? '\0' : e.name.back();
    e.isFolder = (e.attributes & files::kAttrFolder) || last == '/' || last == '\\';
    if (!e.isFolder) {
      totalBytes += e.uncompressedSize;
      if (totalBytes > maxTotalBytes_) return false;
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
  uint64_t extraAt = static_cast<uint64_t>(e.localHeaderOffset) + kLocalSize + Le16(h + 26);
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
  uint32_t remainingIn = e->compressedSize;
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
      remainingIn -= static_cast<uint32_t>(n);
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
        remainingIn -= static_cast<uint32_t>(n);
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
  return Extract(index, JoinPath(baseFolder, relative), written);
}

bool IsSafeEntryName(const std::string& name) { return IsSafeRelativePath(name, false); }

}  // namespace lumora::zip
