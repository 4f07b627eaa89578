#include "tests/support/folder_link.h"

#ifdef _WIN32
#include <windows.h>

#include "base/files.h"
#include "base/win/wstr.h"
#else
#include <unistd.h>

#include "base/posix/native_path.h"
#endif

namespace lumora::test {

#ifdef _WIN32
namespace {

bool IsFolderLink(const std::string& path) {
  DWORD a = GetFileAttributesW(W(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Wine makes no links of its own, but shows a Unix symbolic link as a reparse point: make one with
// the system's ln, which Wine can start.
bool MakeUnixLink(const std::string& link, const std::string& target) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return false;
  auto take = [&](const std::string& path) {
    char* name = unixName(W(path).c_str());
    std::string out = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return out;
  };
  std::string unixTarget = take(target), unixLink = take(link);
  if (unixTarget.empty() || unixLink.empty()) return false;
  std::wstring cmd = W("/bin/ln -s \"" + unixTarget + "\" \"" + unixLink + "\"");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(L"Z:\\bin\\ln", &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Wine does not follow a Unix process to its end: wait for the link itself.
  for (int i = 0; i < 1500 && !IsFolderLink(link); ++i) Sleep(20);
  return IsFolderLink(link);
}

}  // namespace
#endif

bool MakeFolderLink(const std::string& link, const std::string& target) {
#ifdef _WIN32
  if (CreateSymbolicLinkW(W(link).c_str(), W(target).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged */) &&
      IsFolderLink(link))
    return true;
  return MakeUnixLink(link, target) && IsFolderLink(link);
#else
  return symlink(NativePath(target).c_str(), NativePath(link).c_str()) == 0;
#endif
}

}  // namespace lumora::test
