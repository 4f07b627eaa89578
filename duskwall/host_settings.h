#pragma once
// "Glowpane.ini": the host's few settings and the recovery mark of the user's wallpaper. The main
// program writes "Photo" too, so the names and value forms are shared with it.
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

// How the user's wallpaper is kept, taken and put back (the mark above among it): see
// base/wallpaper_protocol.h.

}  // namespace lumora::host
