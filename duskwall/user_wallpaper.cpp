#include "duskwall/user_wallpaper.h"

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"

namespace lumora::host {

bool ShellMayRewrite(const std::string& path) {
  if (path.empty()) return false;
  const std::string p = AsciiLower(NormalisedForCompare(path));
  if (p.find("\\microsoft\\windows\\themes\\") != std::string::npos) return true;
  return AsciiLower(FileNameOf(path)).rfind("transcodedwallpaper", 0) == 0;
}

std::string PictureExtension(const std::string& head, const std::string& fallback) {
  auto starts = [&](const char* sig, size_t n) { return head.size() >= n && head.compare(0, n, sig, n) == 0; };
  if (starts("\xFF\xD8\xFF", 3)) return "jpg";
  if (starts("\x89PNG\r\n\x1A\n", 8)) return "png";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("BM", 2)) return "bmp";
  return fallback;
}

WallpaperSave KeepWallpaperAtStart(const std::string& stored, const std::string& systemWallpaper,
                                   const std::string& keepFolder) {
  WallpaperSave save = SaveWallpaper(stored, systemWallpaper);
  if (!save.writeBack || !ShellMayRewrite(save.wallpaper)) return save;
  std::string data;
  if (keepFolder.empty() || !files::ReadAll(save.wallpaper, data) || data.empty()) return save;
  std::string ext = ExtensionOf(FileNameOf(save.wallpaper));
  const std::string copy =
      JoinPath(keepFolder, std::string(kWallpaperCopyStem) + "." + PictureExtension(data, ext.empty() ? "jpg" : ext));
  if (files::WriteAll(copy, data)) save.wallpaper = copy;
  return save;
}

}  // namespace lumora::host
