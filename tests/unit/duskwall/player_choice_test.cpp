// Which player plays the photo desktop: the setting, the Flash control's version and its end of life.
#include <gtest/gtest.h>

#include "duskwall/player_choice.h"

namespace lumora::host {
namespace {

TEST(PlayerChoice, SettingTextsAndVersionTexts) {
  EXPECT_EQ(ParsePlayerSetting(" Flash "), PlayerSetting::Flash);
  EXPECT_EQ(ParsePlayerSetting("NATIVE"), PlayerSetting::Native);
  for (const char* text : {"", "auto", "flash player", "0"}) EXPECT_EQ(ParsePlayerSetting(text), PlayerSetting::Auto) << text;

  struct Case {
    const char* text;
    bool parsed;
    FlashVersion v;
  } cases[] = {
      {"WIN 32,0,0,371", true, {32, 0, 0, 371}},
      {"32.0.0.465", true, {32, 0, 0, 465}},
      {"WIN 10,3,183,90", true, {10, 3, 183, 90}},
      {"WIN 9", true, {9, 0, 0, 0}},
      {"32,0,0,371,7", true, {32, 0, 0, 371}},
      {"", false, {}},
      {"WIN ", false, {}},
      {"WIN 32,0,0,99999999999999999999", false, {}},
  };
  for (const Case& c : cases) {
    auto v = ParseFlashVersion(c.text);
    ASSERT_EQ(v.has_value(), c.parsed) << c.text;
    if (!v) continue;
    EXPECT_EQ(v->major, c.v.major) << c.text;
    EXPECT_EQ(v->minor, c.v.minor) << c.text;
    EXPECT_EQ(v->build, c.v.build) << c.text;
    EXPECT_EQ(v->revision, c.v.revision) << c.text;
  }
  FlashVersion file = FlashVersionFromFile(0x00200000, 0x00000173);
  EXPECT_EQ(file.major, 32);
  EXPECT_EQ(file.revision, 371);
}

TEST(PlayerChoice, AutoKeepsFlashOnlyWhenItsVersionStillPlays) {
  struct Case {
    std::optional<FlashVersion> version;
    bool endOfLife;
  } cases[] = {
      {FlashVersion{32, 0, 0, 370}, false}, {FlashVersion{32, 0, 0, 371}, true},  {FlashVersion{32, 0, 0, 465}, true},
      {FlashVersion{32, 0, 1, 0}, true},    {FlashVersion{34, 0, 0, 0}, true},    {FlashVersion{31, 9, 999, 999}, false},
      {FlashVersion{10, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const FlashVersion& v = *c.version;
    SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) + "." +
                 std::to_string(v.revision));
    EXPECT_EQ(IsEndOfLifeFlash(v), c.endOfLife);
    EXPECT_EQ(KeepFlash(PlayerSetting::Auto, v), !c.endOfLife);
    EXPECT_TRUE(KeepFlash(PlayerSetting::Flash, v));
    EXPECT_FALSE(KeepFlash(PlayerSetting::Native, v));
  }
  // A version nobody can tell may be one that shows nothing: forced only.
  EXPECT_FALSE(KeepFlash(PlayerSetting::Auto, std::nullopt));
  EXPECT_TRUE(KeepFlash(PlayerSetting::Flash, std::nullopt));
}

TEST(PlayerChoice, ATemplateWithoutAMovieIsAlwaysOurs) {
  for (PlayerSetting s : {PlayerSetting::Auto, PlayerSetting::Flash, PlayerSetting::Native})
    EXPECT_FALSE(MayUseFlash(s, false)) << static_cast<int>(s);
  EXPECT_TRUE(MayUseFlash(PlayerSetting::Auto, true));
  EXPECT_TRUE(MayUseFlash(PlayerSetting::Flash, true));
  EXPECT_FALSE(MayUseFlash(PlayerSetting::Native, true));
}

}  // namespace
}  // namespace lumora::host
