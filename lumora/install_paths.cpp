#include "lumora/install_paths.h"

#include "base/profile.h"
#include "base/protocol.h"

namespace lumora {

InstallPaths InstallPaths::For(const std::string& installFolder) {
  InstallPaths p;
  p.installFolder = installFolder;
  p.wallpaper = installFolder + "Wallpaper";
  p.share = installFolder + "Share";
  p.screensaver = installFolder + "Screensaver";
  p.templates = installFolder + "Template";
  p.screensaverProgram = installFolder + protocol::kScreensaverFile;
  p.host = installFolder + protocol::kHostExe;
  p.settings = installFolder + kSettingsFile;
  p.hostSettings = installFolder + kHostSettingsFile;
  return p;
}

bool WritePhotoFolder(const std::string& settingsFile, const std::string& folder) {
  if (!profile::FitsAnsi(folder) && !profile::MakeUnicode(settingsFile)) return false;
  return profile::WriteString(settingsFile, kSettingsSection, kSettingsPhotoFolderKey, folder);
}

int CentredOrigin(int fullScreenExtent, int windowExtent) {
  int origin = (fullScreenExtent - windowExtent) / 2;
  return origin < 0 ? 0 : origin;
}

}  // namespace lumora
