#include "duskwall/win/wallpaper_mark.h"

#include <windows.h>

#include "base/paths.h"
#include "base/profile.h"
#include "base/win/user_pictures.h"
#include "base/win/wstr.h"
#include "duskwall/host_settings.h"
#include "duskwall/user_wallpaper.h"

namespace lumora::host {

std::string TakeUserWallpaper(const std::string& settingsFile) {
  profile::MakeUnicode(settingsFile);
  const std::string stored =
      profile::ReadString(settingsFile, kSection, kKeyWallpaper, kNoWallpaper, kWallpaperBufferChars);
  wchar_t current[MAX_PATH + 1] = {};
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
  // Only looked for when a copy is needed.
  const std::string keep = stored == kNoWallpaper && ShellMayRewrite(U8(current)) ? win::UserPictureFolder() : "";
  WallpaperSave save = KeepWallpaperAtStart(stored, U8(current), keep);
  if (save.writeBack) profile::WriteString(settingsFile, kSection, kKeyWallpaper, save.wallpaper);
  return save.wallpaper;
}

bool PutBackUserWallpaper(const std::string& settingsFile, const std::string& programFolder, const std::string& mark,
                          const std::string& templateBackground, bool sessionEnding) {
  bool restored = false;
  if (auto path = WallpaperToRestore(mark, templateBackground)) {
    std::wstring w = W(win::KeepOutside(*path, programFolder));
    if (!path->empty() && w.empty()) w = W(*path);  // no copy could be made: the folder is still there
    // While the session ends the other programs are ending too: the profile is what counts.
    const UINT flags = sessionEnding ? SPIF_UPDATEINIFILE : (SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
    restored = SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], flags) != 0;
  }
  const bool templatesOwn = !templateBackground.empty() && mark != kNoWallpaper &&
                            NormalisedForCompare(mark) == NormalisedForCompare(templateBackground);
  if (!sessionEnding && (restored || templatesOwn)) profile::WriteString(settingsFile, kSection, kKeyWallpaper, kNoWallpaper);
  return restored;
}

}  // namespace lumora::host
