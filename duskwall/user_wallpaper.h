#pragma once
// The user's own wallpaper, kept while the photo desktop shows the template's: which file to
// remember at the first start, and a copy of it when the shell would overwrite the original.
#include <string>

#include "duskwall/host_settings.h"

namespace lumora::host {

// The copy (under the user's local application data, never in the program folder, which an
// uninstall removes): this name and the extension its content has.
inline constexpr char kWallpaperCopyStem[] = "UserWallpaper";

// True for a file the shell writes itself and will overwrite with the template's background:
// its transcoded wallpaper cache, or anything else in its "Themes" folder (cached sizes, the
// slide show's current picture).
bool ShellMayRewrite(const std::string& path);

// The extension for a picture with these first bytes ("jpg", "bmp", "png", "gif"); fallback when
// the content is none of them.
std::string PictureExtension(const std::string& head, const std::string& fallback);

// What the start keeps, as SaveWallpaper decides; when it takes the system's wallpaper and the
// shell may rewrite that file, the file is copied into keepFolder first and the copy is what is
// kept. A copy that cannot be made leaves the original path (the best there is).
WallpaperSave KeepWallpaperAtStart(const std::string& stored, const std::string& systemWallpaper,
                                   const std::string& keepFolder);

}  // namespace lumora::host
