#pragma once
// The mark of the user's wallpaper in "Glowpane.ini": taken at the start, set back at the exit
// and at the end of the session.
#include <string>

namespace lumora::host {

// Puts the settings file into its Unicode form (any path survives), then reads the mark or takes
// the system's wallpaper as it (a copy under the user's local application data when the shell
// would overwrite the file) and stores it. Returns the mark.
std::string TakeUserWallpaper(const std::string& settingsFile);

// Sets the marked wallpaper back when it may be (see WallpaperToRestore); a picture inside
// programFolder (a copy an older host kept there) is first copied out of it. At the exit the mark
// is then cleared, but only once the system took the picture (or when the mark is the template's
// own background, which is nothing of the user's): otherwise the next start still knows it. At
// the end of the session it is kept, as after a crash, so that the next start restores it even if
// this one is cut short, and no one is sent the change. True when the wallpaper was put back.
bool PutBackUserWallpaper(const std::string& settingsFile, const std::string& programFolder, const std::string& mark,
                          const std::string& templateBackground, bool sessionEnding);

}  // namespace lumora::host
