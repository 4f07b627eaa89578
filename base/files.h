#pragma once
// Files and folders. Paths are UTF-8 with '\' separators (see paths.h).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lumora::files {

struct Entry {
  std::string name;  // without folder; never "." or ".."
  bool isFolder = false;
  uint64_t size = 0;
  // A symbolic link or junction (a reparse point). Our walks never follow a link to a folder: it
  // may lead back into the folder being walked.
  bool isLink = false;
};

// The entries of a folder in the order the platform lists them: names sorted without regard to
// case (NTFS and Wine do so; the POSIX side sorts the same way). Empty when the folder is missing.
std::vector<Entry> List(const std::string& folder);

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
bool IsFile(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolders(const std::string& path);

// Shell-style file operations: silent, no confirmation, no recycle bin.
// Deletes a file or a folder with everything in it; true when nothing is left (a missing path too).
bool DeleteTree(const std::string& path);
// Copies a file or a folder to exactly dst. Into an existing folder it merges; existing files
// are replaced. Links to folders inside the copied tree are left out.
bool CopyTree(const std::string& src, const std::string& dst);  // missing parents of dst are made
// Copies each source (file or folder) into the folder dstFolder under its own name, merging.
bool CopyInto(const std::vector<std::string>& sources, const std::string& dstFolder);
// Moves a file or a folder to exactly dst, merging into an existing folder and replacing existing
// files (our own walk: the platform's move does not merge). The source is gone afterwards.
bool MoveTree(const std::string& src, const std::string& dst);
// Moves every entry of srcFolder into dstFolder (merging); srcFolder stays, empty.
bool MoveContents(const std::string& srcFolder, const std::string& dstFolder);

// What makes a file or folder itself, whatever path reaches it (8.3 names, mapped or substituted
// drives, "\\localhost\c$", links): the volume serial number and file index on Windows, the
// device and inode on POSIX.
struct Identity {
  uint64_t volume = 0, file = 0;
  friend bool operator==(const Identity& a, const Identity& b) { return a.volume == b.volume && a.file == b.file; }
};
// False when the path is missing or its identity cannot be read.
bool IdentityOf(const std::string& path, Identity* out);
// The full path the file system reaches path by, links and junctions followed; empty when the
// path is missing or cannot be resolved.
std::string ResolvedPath(const std::string& path);
// True when inner is the folder outer or lies anywhere below it: outer's identity is compared
// with that of inner and of each of its parents, as written and as resolved (a link's parents are
// those of what it points to). The text comparison (IsSameOrInside) is kept as well, so that a
// path whose identity cannot be read is still caught when its text says so.
bool IsSameOrInsideOnDisk(const std::string& inner, const std::string& outer);

// fopen with a UTF-8 path; mode as for fopen ("rb", "wb", ...).
FILE* Open(const std::string& path, const char* mode);
bool ReadAll(const std::string& path, std::string& out);
bool WriteAll(const std::string& path, const std::string& data);  // create or truncate

}  // namespace lumora::files

namespace lumora::files {

// Attribute bits as the platform defines them. The POSIX side knows only read-only (the owner's
// write permission) and folder.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrHidden = 0x02;
inline constexpr uint32_t kAttrSystem = 0x04;
inline constexpr uint32_t kAttrFolder = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrNormal = 0x80;
inline constexpr uint32_t kAttrInvalid = 0xFFFFFFFFu;

// kAttrInvalid when the path is missing.
uint32_t GetAttributes(const std::string& path);
bool SetAttributes(const std::string& path, uint32_t attributes);

// File times in seconds since 1970-01-01 UTC. The POSIX side has no creation time and ignores it.
bool SetTimes(const std::string& path, int64_t created, int64_t accessed, int64_t written);
// The last-write time; -1 when the path is missing.
int64_t LastWriteTime(const std::string& path);
// An MS-DOS date and time (local time, two-second steps) as seconds since 1970 UTC.
int64_t LocalDosTimeToUnix(uint16_t dosDate, uint16_t dosTime);

}  // namespace lumora::files
