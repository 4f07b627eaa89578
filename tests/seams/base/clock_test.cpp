/*
 * Checks the replaceable tick source, the temp folder path and the GBK conversions by direct
 * calls.
 */
#include <gtest/gtest.h>

#include "base/ansi.h"
#include "base/clock.h"
#include "base/files.h"

namespace lumora {
namespace {

TEST(Clock, TickSourceCanBeMadeKnown) {
  uint32_t first = TickCount();
  uint32_t next = 0x00ABCDEF;
  SetTickSource([&] { return next++; });
  EXPECT_EQ(TickCount(), 0x00ABCDEFu);
  EXPECT_EQ(TickCount(), 0x00ABCDF0u);
  // The lambda refers to the local next, so it has to be unhooked before this scope ends.
  SetTickSource(nullptr);
  EXPECT_GE(TickCount() - first, 0u);
}

TEST(Clock, TempFolderExistsAndEndsWithSeparator) {
  std::string t = TempFolder();
  ASSERT_FALSE(t.empty());
  EXPECT_TRUE(t.back() == '\\' || t.back() == '/');
  EXPECT_TRUE(files::IsFolder(t));
}

TEST(Ansi, RoundTripsChineseThroughGbk) {
  const struct { const char* utf8; const char* gbk; } cases[] = {
      {"照片", "\xD5\xD5\xC6\xAC"},
      {"提示", "\xCC\xE1\xCA\xBE"},
      {"abc & <x>", "abc & <x>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToAnsi(c.utf8), c.gbk);
    EXPECT_EQ(FromAnsi(c.gbk), c.utf8);
  }
  // U+1F600 is one character of four UTF-8 bytes but two UTF-16 surrogates, D83D and DE00, hence
  // two marks.
  EXPECT_EQ(ToAnsi("\xF0\x9F\x98\x80"), "??") << "one '?' per UTF-16 unit the code page lacks";
}

}  // namespace
}  // namespace lumora
