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

bool MakeFolderLink(const std::string& link, const std::string& target) {
#ifdef _WIN32
  if (!CreateSymbolicLinkW(W(link).c_str(), W(target).c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged */))
    return false;
  // Only a link the listing reports as one is the case under test.
  return (GetFileAttributesW(W(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (GetFileAttributesW(W(link).c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
  return symlink(NativePath(target).c_str(), NativePath(link).c_str()) == 0;
#endif
}

}  // namespace lumora::test
