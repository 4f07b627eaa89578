// POSIX side of the file seam. Folder listings are sorted the way the platform lists them.
#include "base/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/paths.h"
#include "base/posix/native_path.h"
#include "base/text.h"

namespace lumora::files {

std::vector<Entry> List(const std::string& folder) {
  std::vector<Entry> out;
  std::string native = NativePath(folder);
  DIR* dir = opendir(native.c_str());
  if (!dir) return out;
  while (dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {}, lst {};
    const std::string full = native + "/" + name;
    if (stat(full.c_str(), &st) != 0) continue;
    bool link = lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    out.push_back({name, S_ISDIR(st.st_mode), S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size), link});
  }
  closedir(dir);
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return NameLess(a.name, b.name); });
  return out;
}

static bool Stat(const std::string& path, struct stat* st) { return stat(NativePath(path).c_str(), st) == 0; }

bool Exists(const std::string& path) {
  struct stat st {};
  return Stat(path, &st);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return Stat(path, &st) && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return Stat(path, &st) && S_ISREG(st.st_mode);
}

bool CreateFolders(const std::string& path) {
  std::string native = NativePath(TrimTrailingSeparators(path));
  if (native.empty()) return false;
  for (size_t pos = 1; pos <= native.size(); ++pos) {
    if (pos == native.size() || native[pos] == '/') {
      std::string part = native.substr(0, pos);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  return IsFolder(path);
}

bool DeleteTree(const std::string& path) {
  std::string native = NativePath(path);
  struct stat st {};
  if (lstat(native.c_str(), &st) != 0) return true;
  if (S_ISDIR(st.st_mode)) {
    for (const Entry& e : List(path)) DeleteTree(JoinPath(path, e.name));
    return rmdir(native.c_str()) == 0;
  }
  return unlink(native.c_str()) == 0;
}

static bool CopyFile(const std::string& src, const std::string& dst) {
  std::string data;
  if (!ReadAll(src, data)) return false;
  return WriteAll(dst, data);
}

bool CopyTree(const std::string& src, const std::string& dst) {
  if (IsFolder(src)) {
    if (!CreateFolders(dst)) return false;
    bool ok = true;
    for (const Entry& e : List(src))
      if (!(e.isFolder && e.isLink)) ok = CopyTree(JoinPath(src, e.name), JoinPath(dst, e.name)) && ok;
    return ok;
  }
  if (!IsFile(src)) return false;
  if (IsFolder(dst)) return false;
  if (!ParentOf(dst).empty() && !CreateFolders(ParentOf(dst))) return false;
  return CopyFile(src, dst);
}

bool CopyInto(const std::vector<std::string>& sources, const std::string& dstFolder) {
  if (!CreateFolders(dstFolder)) return false;
  bool ok = true;
  for (const std::string& src : sources) ok = CopyTree(src, JoinPath(dstFolder, FileNameOf(TrimTrailingSeparators(src)))) && ok;
  return ok;
}

bool MoveTree(const std::string& src, const std::string& dst) {
  if (!Exists(src)) return false;
  if (IsFolder(src) && IsFolder(dst)) {
    if (!MoveContents(src, dst)) return false;
    return rmdir(NativePath(src).c_str()) == 0;
  }
  if (IsFolder(dst)) return false;  // a file cannot replace a folder
  return rename(NativePath(src).c_str(), NativePath(dst).c_str()) == 0;
}

bool IdentityOf(const std::string& path, Identity* out) {
  struct stat st {};
  if (!Stat(path, &st)) return false;
  out->volume = static_cast<uint64_t>(st.st_dev);
  out->file = static_cast<uint64_t>(st.st_ino);
  return true;
}

std::string ResolvedPath(const std::string& path) {
  char* resolved = realpath(NativePath(path).c_str(), nullptr);
  if (!resolved) return std::string();
  std::string out = resolved;
  free(resolved);
  return out;
}

FILE* Open(const std::string& path, const char* mode) { return fopen(NativePath(path).c_str(), mode); }

}  // namespace lumora::files

// Attributes, times.
#include <fcntl.h>
#include <sys/time.h>

#include <ctime>

namespace lumora::files {

uint32_t GetAttributes(const std::string& path) {
  struct stat st {};
  if (!Stat(path, &st)) return kAttrInvalid;
  uint32_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kAttrFolder;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a ? a : kAttrNormal;
}

bool SetAttributes(const std::string& path, uint32_t attributes) {
  struct stat st {};
  if (!Stat(path, &st)) return false;
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return chmod(NativePath(path).c_str(), mode) == 0;
}

bool SetTimes(const std::string& path, int64_t created, int64_t accessed, int64_t written) {
  timespec ts[2] = {};
  ts[0].tv_sec = static_cast<time_t>(accessed);
  ts[1].tv_sec = static_cast<time_t>(written);
  return utimensat(AT_FDCWD, NativePath(path).c_str(), ts, 0) == 0;
}

int64_t LastWriteTime(const std::string& path) {
  struct stat st {};
  if (!Stat(path, &st)) return -1;
  return static_cast<int64_t>(st.st_mtime);
}

int64_t LocalDosTimeToUnix(uint16_t dosDate, uint16_t dosTime) {
  std::tm tm{};
  tm.tm_year = ((dosDate >> 9) & 0x7F) + 80;
  tm.tm_mon = ((dosDate >> 5) & 0x0F) - 1;
  tm.tm_mday = dosDate & 0x1F;
  tm.tm_hour = (dosTime >> 11) & 0x1F;
  tm.tm_min = (dosTime >> 5) & 0x3F;
  tm.tm_sec = (dosTime & 0x1F) * 2;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

}  // namespace lumora::files
