#pragma once
// Reading ZIP archives: template packages and update packages. Entries are visited in the order
// of the central directory; stored and deflated entries are supported. Every size, offset and
// count the archive declares is checked against the real file before it is used, and entry data
// is streamed in fixed chunks, so a lying or hostile archive fails cleanly instead of making us
// allocate what it claims.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumora::zip {

struct EntryInfo {
  // UTF-8. A name without the UTF-8 flag is taken as UTF-8 when its bytes are valid UTF-8, as GBK
  // when they are valid GBK, and as code page 437 (which maps every byte) otherwise; a Unicode
  // Path extra field whose CRC-32 matches the stored bytes wins over all of these.
  std::string name;
  std::string storedName;  // the bytes of the central header's name field
  uint32_t attributes = 0;  // platform attribute bits (read-only, hidden, system, folder, archive)
  bool isFolder = false;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;  // ZIP64 extra field values where the header defers to them
  uint64_t uncompressedSize = 0;
  uint16_t dosDate = 0, dosTime = 0;
  uint64_t localHeaderOffset = 0;
  std::vector<unsigned char> centralExtra;
};

// File times of an entry in seconds since 1970 UTC.
struct EntryTimes {
  int64_t created = 0, accessed = 0, written = 0;
};

// Chunk size of every write to a target file.
inline constexpr size_t kWriteChunk = 16384;

// The most uncompressed bytes the file entries of one archive may declare together. Each entry
// may claim up to 4 GB, and several may share the same compressed data, so a small package could
// otherwise fill the disk; reading never produces more than an entry declares. Template and
// update packages are a few megabytes, so 2 GB leaves them ample room.
inline constexpr uint64_t kDefaultMaxTotalBytes = uint64_t{2} << 30;

class Archive {
 public:
  Archive();
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The cap on the declared uncompressed total (kDefaultMaxTotalBytes unless set); set it before
  // Open. An archive over it does not open.
  void SetMaxTotalBytes(uint64_t bytes) { maxTotalBytes_ = bytes; }

  bool Open(const std::string& path);
  // The archive held in memory (the fuzz target and tests use this).
  bool OpenMemory(std::string bytes);

  // Open reads the whole central directory (ZIP64 end records included) and refuses an archive
  // whose directory does not parse to its end, or whose end record counts other entries than
  // the directory holds: a listing that missed entries would let an unpack stop early and
  // report success. (Writers without ZIP64 store the count of more than 65,535 entries cut to
  // 16 bits; such a count is taken when the directory accounts for it exactly.)
  int Count() const { return static_cast<int>(entries_.size()); }
  const EntryInfo* Info(int index) const;

  // Streams the entry's uncompressed bytes to sink in chunks of at most kWriteChunk. Fails on an
  // unknown method, encryption, damaged data, a size or CRC-32 that does not match, or when the
  // sink answers false.
  bool Read(int index, const std::function<bool(const char*, size_t)>& sink) const;
  // The times the entry carries: its "UT" extra field where present, else its MS-DOS fields.
  EntryTimes Times(int index) const;

  // Extracts the entry to exactly target: a folder entry creates the folder with its parents; a
  // file entry replaces target (its folder must exist), takes the entry's attributes without
  // read-only and the entry's times. A file whose data turns out damaged is removed again.
  // Paths of files written are appended to written.
  bool Extract(int index, const std::string& target, std::vector<std::string>* written = nullptr) const;
  // Extracts the entry to baseFolder + '\' + its stored name, refusing unsafe names. The folders
  // on the way to a file are created as a folder entry would create them: many tools list no
  // folders, only files.
  bool ExtractUnder(int index, const std::string& baseFolder, std::vector<std::string>* written = nullptr) const;

 private:
  bool ReadAt(uint64_t offset, void* buf, size_t n) const;
  bool Load();
  bool LocalDataOffset(const EntryInfo& e, uint64_t* dataOffset, std::vector<unsigned char>* extra) const;
  bool ParseDirectory(const std::vector<unsigned char>& cd);

  FILE* file_ = nullptr;
  std::string memory_;
  bool inMemory_ = false;
  uint64_t size_ = 0;
  uint64_t maxTotalBytes_ = kDefaultMaxTotalBytes;
  std::vector<EntryInfo> entries_;
};

// A stored name that can be joined onto a base folder without leaving it: not empty, not
// beginning with a separator or a drive ("C:"), and without a ".." component.
bool IsSafeEntryName(const std::string& name);

}  // namespace lumora::zip
