// Win32 side of the file seam: FindFirstFile order, the shell's delete and copy (flags 0x214 and
// no error box, no recycle bin), and our own merging move walk (the shell's move does not merge
// folders).
#include "base/files.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "base/paths.h"
#include "base/win/shell_file_op.h"
#include "base/win/wstr.h"

namespace lumora::files {

std::vector<Entry> List(const std::string& folder) {
  std::vector<Entry> out;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(W(JoinPath(folder, "*.*")).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = U8(fd.cFileName);
    if (name == "." || name == "..") continue;
    bool dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool link = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    uint64_t size = dir ? 0 : (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    out.push_back({name, dir, size, link});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return out;
}

static DWORD Attributes(const std::string& path) { return GetFileAttributesW(W(path).c_str()); }

bool Exists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const std::string& path) {
  DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolders(const std::string& path) {
  std::string p = TrimTrailingSeparators(path);
  for (char& c : p) if (c == '/') c = '\\';
  if (IsFolder(p)) return true;
  SHCreateDirectoryExW(nullptr, W(p).c_str(), nullptr);
  return IsFolder(p);
}

// A double-zero-terminated path list for SHFileOperation.
static std::wstring PathList(const std::vector<std::string>& paths) {
  std::wstring list;
  for (const std::string& p : paths) {
    list += W(p);
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  return list;
}

static bool ShellOp(UINT op, const std::vector<std::string>& from, const std::string* to) {
  std::wstring src = PathList(from);
  std::wstring dst = to ? PathList({*to}) : std::wstring();
  SHFILEOPSTRUCTW fo{};
  fo.wFunc = op;
  fo.pFrom = src.c_str();
  fo.pTo = to ? dst.c_str() : nullptr;
  fo.fFlags = kShellOperationFlags;
  return SHFileOperationW(&fo) == 0 && !fo.fAnyOperationsAborted;
}

bool DeleteTree(const std::string& path) {
  if (!Exists(path)) return true;
  ShellOp(FO_DELETE, {TrimTrailingSeparators(path)}, nullptr);
  return !Exists(path);
}

// The folder's children without links to folders, or nothing when such a link sits anywhere below:
// the shell's copy follows links, so a tree with one is copied by our own walk instead.
static bool ChildrenWithoutLinks(const std::string& folder, std::vector<std::string>& children) {
  for (const Entry& e : List(folder)) {
    if (e.isFolder && e.isLink) return false;
    std::vector<std::string> below;
    if (e.isFolder && !ChildrenWithoutLinks(JoinPath(folder, e.name), below)) return false;
    children.push_back(JoinPath(folder, e.name));
  }
  return true;
}

bool CopyTree(const std::string& src, const std::string& dst) {
  if (IsFolder(src)) {
    if (!CreateFolders(dst)) return false;
    std::vector<std::string> children;
    if (ChildrenWithoutLinks(src, children)) return children.empty() || ShellOp(FO_COPY, children, &dst);
    bool ok = true;
    for (const Entry& e : List(src))
      if (!(e.isFolder && e.isLink)) ok = CopyTree(JoinPath(src, e.name), JoinPath(dst, e.name)) && ok;
    return ok;
  }
  if (!IsFile(src)) return false;
  if (!ParentOf(dst).empty() && !CreateFolders(ParentOf(dst))) return false;
  return CopyFileW(W(src).c_str(), W(dst).c_str(), FALSE) != 0;
}

bool CopyInto(const std::vector<std::string>& sources, const std::string& dstFolder) {
  if (!CreateFolders(dstFolder)) return false;
  if (sources.empty()) return true;
  std::vector<std::string> trimmed;
  for (const std::string& s : sources) trimmed.push_back(TrimTrailingSeparators(s));
  return ShellOp(FO_COPY, trimmed, &dstFolder);
}

bool MoveTree(const std::string& src, const std::string& dst) {
  if (!Exists(src)) return false;
  if (IsFolder(src) && IsFolder(dst)) {
    if (!MoveContents(src, dst)) return false;
    return RemoveDirectoryW(W(src).c_str()) != 0;
  }
  if (IsFolder(dst)) return false;
  return MoveFileExW(W(src).c_str(), W(dst).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

bool IdentityOf(const std::string& path, Identity* out) {
  // No access rights are needed to read the identity; backup semantics open folders as well.
  HANDLE h = CreateFileW(W(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return false;
  out->volume = info.dwVolumeSerialNumber;
  out->file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::string ResolvedPath(const std::string& path) {
  HANDLE h = CreateFileW(W(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::wstring buf(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, &buf[0], static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, &buf[0], static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= buf.size()) return std::string();
  buf.resize(n);
  // "\\?\C:\..." and "\\?\UNC\server\share\..." back to their ordinary forms.
  if (buf.compare(0, 8, L"\\\\?\\UNC\\") == 0) buf = L"\\\\" + buf.substr(8);
  else if (buf.compare(0, 4, L"\\\\?\\") == 0) buf = buf.substr(4);
  return U8(buf);
}

FILE* Open(const std::string& path, const char* mode) { return _wfopen(W(path).c_str(), W(mode).c_str()); }

}  // namespace lumora::files

// Attributes, times.
namespace lumora::files {

uint32_t GetAttributes(const std::string& path) { return GetFileAttributesW(W(path).c_str()); }

bool SetAttributes(const std::string& path, uint32_t attributes) {
  return SetFileAttributesW(W(path).c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL) != 0;
}

// 100-nanosecond steps since 1601 ↔ seconds since 1970.
static const int64_t kEpochDelta = 11644473600LL;

static FILETIME ToFileTime(int64_t unixSeconds) {
  uint64_t v = static_cast<uint64_t>((unixSeconds + kEpochDelta) * 10000000LL);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(v);
  ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return ft;
}

static int64_t FromFileTime(const FILETIME& ft) {
  uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<int64_t>(v / 10000000ULL) - kEpochDelta;
}

bool SetTimes(const std::string& path, int64_t created, int64_t accessed, int64_t written) {
  HANDLE h = CreateFileW(W(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME c = ToFileTime(created), a = ToFileTime(accessed), w = ToFileTime(written);
  bool ok = SetFileTime(h, &c, &a, &w) != 0;
  CloseHandle(h);
  return ok;
}

int64_t LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  return FromFileTime(data.ftLastWriteTime);
}

int64_t LocalDosTimeToUnix(uint16_t dosDate, uint16_t dosTime) {
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(dosDate, dosTime, &local) || !LocalFileTimeToFileTime(&local, &utc)) return 0;
  return FromFileTime(utc);
}

}  // namespace lumora::files
