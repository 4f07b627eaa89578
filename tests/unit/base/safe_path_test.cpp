// The one rule for relative paths from outside: nothing that climbs, and nothing that Windows
// would store under another name or read as a device.
#include "base/safe_path.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(SafePath, RefusesWhatWindowsWouldRenameOrReadAsADevice) {
  const struct { const char* path; bool safe; } cases[] = {
      {"bin\\Duskwall.exe", true},   {"a..b\\c.txt", true},        {".hidden\\x", true},
      {"Templates\\", true},         {"console.txt", true},         {"COM10", true},
      {"LPT0.txt", true},            {"nulls\\x", true},            {"auxiliary.dll", true},
      {"Duskwall.exe.", false},      {"Duskwall.exe ", false},      {"Duskwall.exe. .", false},
      {"bin.\\x.dll", false},        {"bin \\x.dll", false},        {".", false},
      {"..", false},                 {"a\\..\\x", false},           {"a\\... \\x", false},
      {"CON", false},                {"con.txt", false},            {"bin\\Nul.tar.gz", false},
      {"AUX\\x.txt", false},         {"prn", false},                {"COM1", false},
      {"lpt9.log", false},           {"nul .txt", false},           {"COM\xC2\xB9.txt", false},
      {"CONIN$", false},             {"x:stream", false},           {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path, false), c.safe) << "\"" << c.path << "\"";
  EXPECT_TRUE(IsSafeRelativePath("\\Menu\\x.swf", true)) << "a doubled separator is allowed where asked for";
  EXPECT_FALSE(IsSafeRelativePath("\\Menu\\x.swf", false));
}

}  // namespace
}  // namespace lumora
