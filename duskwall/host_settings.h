#pragma once
// "Glowpane.ini": the host's few settings and the recovery mark of the user's wallpaper. The main
// program writes "Photo" too, so the names and value forms are shared with it.
#include <optional>
#include <string>

namespace lumora::host {

inline constexpr char kSettingsFile[] = "Glowpane.ini";
inline constexpr char kSection[] = "Glowpane";
inline constexpr char kKeyPhoto[] = "Photo";
inline constexpr char kKeyShortCut0[] = "ShortCut0";
inline constexpr char kKeyShortCut1[] = "ShortCut1";
inline constexpr char kKeyWallpaper[] = "Wallpaper";
inline constexpr char kKeyHwnd[] = "HWND";

inline constexpr int kPhotoDefault = 0;
inline constexpr int kShortCutDefault = 1;
inline constexpr char kNoWallpaper[] = "null";    // no wallpaper is held by a host
inline constexpr size_t kWallpaperBufferChars = 1024;  // so at most 1023 characters come back

// "1" or "0", the only values the host writes for its switches.
inline const char* SwitchText(bool on) { return on ? "1" : "0"; }

// A set is opened in the menu movie only for exactly 1; the tray offers "enable" only for 0.
inline bool ShortcutOpens(int value) { return value == 1; }
inline bool ShortcutShowsEnableText(int value) { return value == 0; }
// The tray toggle: 1 becomes 0, anything else (0, 2, -1, ...) becomes 1.
inline int ToggleShortcut(int value) { return value == 1 ? 0 : 1; }

// The window handle as the "HWND" key holds it: a signed decimal number.
std::string HandleText(long long handle);

// What the start-up keeps as the user's wallpaper. stored is the key as read; a value other than
// "null" was left by a host that ended without restoring it and is kept as it is. Otherwise the
// system's current wallpaper is taken and must be written to the key (writeBack).
struct WallpaperSave {
  std::string wallpaper;
  bool writeBack = false;
};
WallpaperSave SaveWallpaper(const std::string& stored, const std::string& systemWallpaper);

// What the exit may set back as the system wallpaper. The value comes from a file anyone can edit,
// so it must look like a path of a picture on this machine: not "null", no control characters,
// not longer than a path may be, and not the template's own "background.bmp" (a host that crashed
// while a template was shown may have saved that one as the "user's" wallpaper; restoring it
// would keep the template's picture for good). An empty text clears the wallpaper, as the system
// reports an empty path when there is none.
std::optional<std::string> WallpaperToRestore(const std::string& saved, const std::string& templateBackground);

}  // namespace lumora::host
