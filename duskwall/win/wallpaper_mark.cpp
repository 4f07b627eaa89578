#include "duskwall/win/wallpaper_mark.h"

#include <windows.h>

#include "base/profile.h"
#include "base/win/wstr.h"
#include "duskwall/host_settings.h"
#include "duskwall/user_wallpaper.h"

namespace lumora::host {

std::string TakeUserWallpaper(const std::string& settingsFile, const std::string& programFolder) {
  profile::MakeUnicode(settingsFile);
  const std::string stored =
      profile::ReadString(settingsFile, kSection, kKeyWallpaper, kNoWallpaper, kWallpaperBufferChars);
  wchar_t current[MAX_PATH + 1] = {};
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
  WallpaperSave save = KeepWallpaperAtStart(stored, U8(current), programFolder);
  if (save.writeBack) profile::WriteString(settingsFile, kSection, kKeyWallpaper, save.wallpaper);
  return save.wallpaper;
}

void PutBackUserWallpaper(const std::string& settingsFile, const std::string& mark,
                          const std::string& templateBackground, bool sessionEnding) {
  if (auto path = WallpaperToRestore(mark, templateBackground)) {
    std::wstring w = W(*path);
    // While the session ends the other programs are ending too: the profile is what counts.
    const UINT flags = sessionEnding ? SPIF_UPDATEINIFILE : (SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], flags);
  }
  if (!sessionEnding) profile::WriteString(settingsFile, kSection, kKeyWallpaper, kNoWallpaper);
}

}  // namespace lumora::host
