#pragma once
// Where the user's own desktop pictures are kept while the suite shows its own: under the user's
// local application data, never in the program folder, so an uninstall cannot take them along.
#include <string>

namespace lumora::win {

// "%LOCALAPPDATA%\Lumora", created; empty when the system names no such folder.
std::string UserPictureFolder();

// A picture that lies inside programFolder is copied into UserPictureFolder() and the copy is
// what to use; any other path is used as it is. Empty when a copy was needed and failed.
std::string KeepOutside(const std::string& picture, const std::string& programFolder);

}  // namespace lumora::win
