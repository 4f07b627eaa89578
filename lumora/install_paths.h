#pragma once
// Where the main program keeps and finds things: every path is the install folder (the
// executable's folder, with its trailing backslash) plus a fixed name.
#include <string>

namespace lumora {

inline constexpr char kSettingsFile[] = "Wallpaper.ini";
inline constexpr char kSettingsSection[] = "WallPaper";
inline constexpr char kSettingsPhotoFolderKey[] = "ImagePath";
inline constexpr size_t kPhotoFolderBufferChars = 260;  // so at most 259 characters come back
inline constexpr char kHostSettingsFile[] = "Glowpane.ini";
inline constexpr char kHostSettingsSection[] = "Glowpane";
inline constexpr char kHostPhotoKey[] = "Photo";
inline constexpr char kHostMonitorKey[] = "Monitor";  // the monitor the host shows the photo desktop on
inline constexpr char kSplashOverride[] = "loading.jpg";

struct InstallPaths {
  std::string installFolder;   // with trailing backslash
  std::string wallpaper;       // folders: no trailing backslash
  std::string share;
  std::string screensaver;
  std::string templates;
  std::string screensaverProgram;  // files: full paths
  std::string host;
  std::string settings;
  std::string hostSettings;

  static InstallPaths For(const std::string& installFolder);
};

// Writes the photo folder to "Wallpaper.ini". A folder the ANSI code page cannot hold (Hangul or
// emoji on a Chinese system) would come back as '?' at the next start: the file is turned into
// UTF-16 with a byte-order mark first, which the profile functions read and keep. An ANSI file
// stays ANSI for every other folder. False when the file cannot be written.
bool WritePhotoFolder(const std::string& settingsFile, const std::string& folder);

// The main window's place: centred in the full-screen area, never above or left of (0, 0).
int CentredOrigin(int fullScreenExtent, int windowExtent);

}  // namespace lumora
