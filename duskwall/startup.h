#pragma once
// Start-up decisions of the host that need no window: the command line, the names it loads.
#include <string>

namespace lumora::host {

// The shortcut identifier on the host's command line: what follows the program path. The
// path may be quoted (a start by the system) or unquoted with blanks inside (the shortcut
// launcher writes "<folder>Glowpane.exe <id>" without quotes), so an unquoted path ends at the
// first ".exe" followed by a blank, or else at the first blank. Blanks around it are dropped.
std::string ShortcutArgument(const std::string& commandLine);

// The visibility check of the photo desktop.
inline constexpr unsigned kVisibilityTimerId = 1;
inline constexpr unsigned kVisibilityPeriodMs = 3000;

inline constexpr char kEmptyMovie[] = "empty.swf";
inline constexpr char kPhotoMovie[] = "main.swf";
inline constexpr char kTemplateInfo[] = "template.info";
inline constexpr char kWallpaperFolder[] = "Wallpaper";

}  // namespace lumora::host
