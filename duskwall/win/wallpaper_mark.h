#pragma once
// The mark of the user's wallpaper in "Glowpane.ini": taken at the start, set back at the exit
// and at the end of the session.
#include <string>

namespace lumora::host {

// Puts the settings file into its Unicode form (any path survives), then reads the mark or takes
// the system's wallpaper as it (a copy in programFolder when the shell would overwrite the
// file) and stores it. Returns the mark.
std::string TakeUserWallpaper(const std::string& settingsFile, const std::string& programFolder);

// Sets the marked wallpaper back when it may be (see WallpaperToRestore). At the exit the mark
// is then cleared; at the end of the session it is kept, as after a crash, so that the next start
// restores it even if this one is cut short, and no one is sent the change.
void PutBackUserWallpaper(const std::string& settingsFile, const std::string& mark,
                          const std::string& templateBackground, bool sessionEnding);

}  // namespace lumora::host
