#include "base/win/user_pictures.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "base/paths.h"
#include "base/win/close_suite.h"
#include "base/win/wstr.h"

namespace lumora::win {

std::string UserPictureFolder() {
  wchar_t base[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base)) || !base[0])
    return {};
  const std::string folder = JoinPath(U8(base), "Lumora");
  return files::CreateFolders(folder) ? folder : std::string();
}

std::string KeepOutside(const std::string& picture, const std::string& programFolder) {
  if (picture.empty() || !LiesInside(picture, programFolder)) return picture;
  const std::string folder = UserPictureFolder();
  if (folder.empty()) return {};
  const std::string kept = JoinPath(folder, FileNameOf(picture));
  if (LiesInside(kept, programFolder)) return {};  // local application data inside the program folder
  return CopyFileW(W(picture).c_str(), W(kept).c_str(), FALSE) ? kept : std::string();
}

}  // namespace lumora::win
