#include <gtest/gtest.h>

#include "lumora/install_paths.h"

namespace lumora {
namespace {

TEST(InstallPaths, AllBuiltOnTheInstallFolder) {
  InstallPaths p = InstallPaths::For("C:\\Program Files\\Lumora\\");
  EXPECT_EQ(p.wallpaper, "C:\\Program Files\\Lumora\\Wallpaper");
  EXPECT_EQ(p.screensaver, "C:\\Program Files\\Lumora\\Screensaver");
  EXPECT_EQ(p.share, "C:\\Program Files\\Lumora\\Share");
  EXPECT_EQ(p.templates, "C:\\Program Files\\Lumora\\Template");
  EXPECT_EQ(p.screensaverProgram, "C:\\Program Files\\Lumora\\Nightveil.scr");
  EXPECT_EQ(p.host, "C:\\Program Files\\Lumora\\Duskwall.exe");
  EXPECT_EQ(p.settings, "C:\\Program Files\\Lumora\\Wallpaper.ini");
  EXPECT_EQ(p.hostSettings, "C:\\Program Files\\Lumora\\Glowpane.ini");
}

TEST(InstallPaths, WindowIsCentredButNeverOffTheTopLeft) {
  EXPECT_EQ(CentredOrigin(1280, 1000), 140);
  EXPECT_EQ(CentredOrigin(1024, 445), 289);  // integer division
  EXPECT_EQ(CentredOrigin(800, 1000), 0);
  EXPECT_EQ(CentredOrigin(1000, 1000), 0);
}

}  // namespace
}  // namespace lumora
