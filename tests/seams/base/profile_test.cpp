// One table of profile cases, run natively against the POSIX side and under Wine against the
// platform's own profile functions, so that the two cannot drift apart.
#include <gtest/gtest.h>

#include "base/ansi.h"
#include "base/files.h"
#include "base/profile.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace lumora {
namespace {

const char kIni[] =
    "; comment\r\n"
    "[WallPaper]\r\n"
    "ImagePath=C:\\照片\\家\r\n"
    "Padded =   spaced value  \r\n"
    "Quoted=\"in quotes\"\r\n"
    "Empty=\r\n"
    "\r\n"
    "[Numbers]\r\n"
    "plain=42\r\n"
    "spaced= 7 \r\n"
    "negative=-3\r\n"
    "trailing=12abc\r\n"
    "word=abc\r\n"
    "hex=0x1A\r\n"
    "empty=\r\n";

struct StringCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(Profile, ReadsStringsLikeThePlatform) {
  test::TempDir dir;
  std::string ini = dir.Write("a.ini", ToAnsi(kIni));
  const StringCase cases[] = {
      {"WallPaper", "ImagePath", "C:\\照片\\家"},
      {"wallpaper", "IMAGEPATH", "C:\\照片\\家"},  // names match without regard to case
      {"WallPaper", "Padded", "spaced value"},
      {"WallPaper", "Quoted", "in quotes"},
      {"WallPaper", "Empty", ""},
      {"WallPaper", "Missing", "default"},
      {"Nowhere", "ImagePath", "default"},
      {"Numbers", "plain", "42"},
  };
  for (const StringCase& c : cases)
    EXPECT_EQ(profile::ReadString(ini, c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(profile::ReadString(dir / "missing.ini", "WallPaper", "ImagePath", "d"), "d");
}

TEST(Profile, ReadsIntegersLikeThePlatform) {
  test::TempDir dir;
  std::string ini = dir.Write("n.ini", kIni);
  const struct { const char* key; int expected; } cases[] = {
      {"plain", 42}, {"spaced", 7}, {"negative", -3}, {"trailing", 12},
      {"word", 0},   {"hex", 26},   {"empty", 99},    {"missing", 99},
  };
  for (const auto& c : cases) EXPECT_EQ(profile::ReadInt(ini, "Numbers", c.key, 99), c.expected) << c.key;
}

TEST(Profile, BufferOf260CharactersYieldsAtMost259) {
  test::TempDir dir;
  std::string ini = dir / "long.ini";
  std::string longPath = "C:\\" + std::string(300, 'x');
  ASSERT_TRUE(profile::WriteString(ini, "WallPaper", "ImagePath", longPath));
  std::string back = profile::ReadString(ini, "WallPaper", "ImagePath", "", 260);
  EXPECT_EQ(back.size(), 259u);
  EXPECT_EQ(back, longPath.substr(0, 259));
  // Chinese characters count as characters, not bytes.
  std::string chinese;
  for (int i = 0; i < 300; ++i) chinese += "照";
  ASSERT_TRUE(profile::WriteString(ini, "WallPaper", "Chinese", chinese));
  EXPECT_EQ(profile::ReadString(ini, "WallPaper", "Chinese", "", 260).size(), 259u * 3);
}

TEST(Profile, WritesCreateFileSectionAndKeyAndStoreGbk) {
  test::TempDir dir;
  std::string ini = dir / "new.ini";
  ASSERT_TRUE(profile::WriteString(ini, "Glowpane", "Photo", "1"));
  ASSERT_TRUE(profile::WriteString(ini, "WallPaper", "ImagePath", "D:\\相册"));
  ASSERT_TRUE(profile::WriteString(ini, "Glowpane", "Other", "x"));
  ASSERT_TRUE(profile::WriteString(ini, "glowpane", "PHOTO", "0"));  // replaces, keeps one key
  EXPECT_EQ(profile::ReadString(ini, "Glowpane", "Photo"), "0");
  EXPECT_EQ(profile::ReadString(ini, "Glowpane", "Other"), "x");
  EXPECT_EQ(profile::ReadString(ini, "WallPaper", "ImagePath"), "D:\\相册");
  std::string raw;
  ASSERT_TRUE(files::ReadAll(ini, raw));
  EXPECT_NE(raw.find(ToAnsi("D:\\相册")), std::string::npos) << "ANSI (GBK) bytes on disk";
  EXPECT_EQ(raw.find("\xE7\x9B\xB8"), std::string::npos) << "no UTF-8 on disk";
  size_t photo = raw.find("Photo=0"), wall = raw.find("[WallPaper]"), other = raw.find("Other=x");
  ASSERT_NE(photo, std::string::npos);
  EXPECT_LT(photo, wall);
  EXPECT_LT(other, wall) << "a new key goes into its own section";
}

TEST(Profile, AUnicodeFileKeepsWhatAnsiCannotHoldAndStaysUnicode) {
  test::TempDir dir;
  std::string ini = dir / "Wallpaper.ini";
  const std::string hangul = "D:\\사진 😀";
  EXPECT_TRUE(profile::FitsAnsi("C:\\照片\\家"));
  EXPECT_FALSE(profile::FitsAnsi(hangul));
  ASSERT_TRUE(profile::WriteString(ini, "Other", "Kept", "相册"));
  ASSERT_TRUE(profile::MakeUnicode(ini));
  ASSERT_TRUE(profile::MakeUnicode(ini)) << "a second call leaves the file alone";
  ASSERT_TRUE(profile::WriteString(ini, "WallPaper", "ImagePath", hangul));
  EXPECT_EQ(profile::ReadString(ini, "WallPaper", "ImagePath"), hangul);
  EXPECT_EQ(profile::ReadString(ini, "Other", "Kept"), "相册") << "the ANSI content was carried over";
  std::string raw;
  ASSERT_TRUE(files::ReadAll(ini, raw));
  EXPECT_EQ(raw.substr(0, 2), "\xFF\xFE") << "UTF-16 with its byte-order mark, kept by the write";

  std::string fresh = dir / "missing.ini";
  ASSERT_TRUE(profile::MakeUnicode(fresh));
  ASSERT_TRUE(profile::WriteString(fresh, "WallPaper", "ImagePath", hangul));
  EXPECT_EQ(profile::ReadString(fresh, "WallPaper", "ImagePath"), hangul);
}

#ifndef _WIN32
// A disk that fills up while the file is turned into UTF-16 (the new form is twice the size): the
// old file, the only record of the user's wallpaper, must come out whole, and no half-written
// new file is left beside it.
TEST(Profile, AFailedConversionLeavesTheOldFileWhole) {
  test::TempDir dir;
  const std::string ini = dir / "Glowpane.ini";
  const std::string value = "D:\\相册\\" + std::string(600, 'a') + ".jpg";
  const std::string old = "[Glowpane]\r\nWallpaper=" + ToAnsi(value) + "\r\n";
  ASSERT_TRUE(files::WriteAll(ini, old));

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = old.size() + 100;  // room for the old file, not for the new one
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool converted = profile::MakeUnicode(ini);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  EXPECT_FALSE(converted);
  EXPECT_EQ(test::Read(ini), old);
  EXPECT_EQ(test::Names(dir.path()), std::vector<std::string>{"Glowpane.ini"});
  ASSERT_TRUE(profile::MakeUnicode(ini)) << "with room again";
  EXPECT_EQ(profile::ReadString(ini, "Glowpane", "Wallpaper", "", 1024), value);
}
#endif

}  // namespace
}  // namespace lumora
