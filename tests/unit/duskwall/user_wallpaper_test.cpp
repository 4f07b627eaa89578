// The user's wallpaper at the first start: a file the shell would overwrite is copied first.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/paths.h"
#include "duskwall/user_wallpaper.h"
#include "tests/support/temp_dir.h"

namespace lumora::host {
namespace {

TEST(UserWallpaper, FilesTheShellRewritesAreItsThemesFolderAndItsCache) {
  struct Case {
    const char* path;
    bool rewritten;
  } cases[] = {
      {"C:\\Users\\李\\AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper", true},
      {"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Themes\\CachedFiles\\CachedImage_1920_1080_POS4.jpg", true},
      {"c:/users/a/appdata/roaming/microsoft/windows/themes/slideshow.jpg", true},
      {"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper.jpg", true},  // Windows 7
      {"D:\\old\\TranscodedWallpaper", true},
      {"C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg", false},
      {"D:\\Themes\\sea.jpg", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellMayRewrite(c.path), c.rewritten) << c.path;
}

TEST(UserWallpaper, ACacheWallpaperIsCopiedAndTheCopyIsKept) {
  test::TempDir dir;
  const std::string program = dir / "程序";
  files::CreateFolders(program);
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture";
  const std::string cache = dir.Write("AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper", jpeg);
  WallpaperSave save = KeepWallpaperAtStart("null", cache, program);
  EXPECT_TRUE(save.writeBack);
  EXPECT_EQ(save.wallpaper, JoinPath(program, "UserWallpaper.jpg"));
  EXPECT_EQ(test::Read(save.wallpaper), jpeg);

  // The content names the extension; a cache of another kind keeps its own, or gets "jpg".
  const std::string bmp = dir.Write("x\\Microsoft\\Windows\\Themes\\TranscodedWallpaper", "BM....");
  EXPECT_EQ(KeepWallpaperAtStart("null", bmp, program).wallpaper, JoinPath(program, "UserWallpaper.bmp"));
  EXPECT_EQ(PictureExtension("\x89PNG\r\n\x1A\nrest", "jpg"), "png");
  EXPECT_EQ(PictureExtension("GIF89a", "jpg"), "gif");
  EXPECT_EQ(PictureExtension("RIFF....WEBP", "webp"), "webp");

  // Left by a crash: kept as it is, nothing copied. An ordinary file and a solid colour: as they are.
  EXPECT_EQ(KeepWallpaperAtStart(cache, cache, program).wallpaper, cache);
  EXPECT_FALSE(KeepWallpaperAtStart(cache, cache, program).writeBack);
  const std::string own = dir.Write("pictures\\sea.jpg", jpeg);
  EXPECT_EQ(KeepWallpaperAtStart("null", own, program).wallpaper, own);
  WallpaperSave colour = KeepWallpaperAtStart("null", "", program);
  EXPECT_TRUE(colour.writeBack);
  EXPECT_EQ(colour.wallpaper, "");

  // A cache that cannot be read (or copied) leaves its path: the best there is.
  const std::string gone = dir / "y\\Microsoft\\Windows\\Themes\\TranscodedWallpaper";
  EXPECT_EQ(KeepWallpaperAtStart("null", gone, program).wallpaper, gone);
  EXPECT_EQ(KeepWallpaperAtStart("null", cache, dir / "no such folder").wallpaper, cache);
}

}  // namespace
}  // namespace lumora::host
