// Update manifests: paths, version numbers, reading, selecting, merging and writing.
#include "packages/manifest.h"

#include <gtest/gtest.h>

#include "base/ansi.h"
#include "base/files.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

TEST(Manifest, PathNormalisation) {
  const struct { const char* in; const char* out; } cases[] = {
      {"bin/a.dll", "bin\\a.dll"},   {"bin//a.dll", "bin\\a.dll"},     {"bin\\\\\\a.dll", "bin\\a.dll"},
      {"/x", "\\x"},                 {"Templates/", "Templates\\"},    {" a /b ", " a \\b "},
      {"Bin\\A.dll", "Bin\\A.dll"},  {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseManifestPath(c.in), c.out) << c.in;
}

TEST(Manifest, VersionNumbers) {
  const struct { const char* text; int32_t value; } cases[] = {
      {"1.2.3.4", 0x01020304}, {"1.2", 0x01020000},     {"5", 0x05000000},      {"1.2.3.4.5", 0x01020304},
      {"", 0},                 {"1..2", 0x01000000},    {".5", 0},              {"1.", 0x01000000},
      {"1.256", 0x01000000},   {"a.b", 0},              {" 7.1", 0x07010000},   {"2.0x", 0x02000000},
      {"128.0", static_cast<int32_t>(0x80000000u)},      {"255.255.255.255", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionNumber(c.text), c.value) << c.text;
}

TEST(Manifest, SelectUpdatesByVersionNumber) {
  const struct { const char* remote; const char* local; bool updated; } cases[] = {
      {"1.0.0.10", "1.0.0.9", true}, {"1.10", "1.9", true},   {"1.256", "1.255", false},
      {"128.0", "1.0", false},       {"1.0", "1.0.0.0", false}, {"2.0", "1.9.9.9", true}, {"1.0", "1.1", false},
  };
  for (const auto& c : cases) {
    ManifestMap updates, local;
    updates["a.dll"].version = c.remote;
    local["a.dll"].version = c.local;
    updates["new.dll"].version = "0.1";
    SelectUpdates(updates, local);
    EXPECT_EQ(updates.count("a.dll"), c.updated ? 1u : 0u) << c.remote << " against " << c.local;
    EXPECT_EQ(updates.count("new.dll"), 1u) << "a file the local list lacks is new";
  }
}

TEST(Manifest, RemoteReadingRules) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n"
      "<Update>\n"
      " <FILE><PATH>bin/a.dll</PATH><Version>1.2</Version><url zip=\"TRUE\">http://s/a.zip</url>"
      "<url>http://s/a2.zip</url><size>10</size><MD5>ABC</MD5><desc>first</desc><desc>second</desc></FILE>\n"
      " <file><path>bin\\a.dll</path><version>9.9</version><url>http://s/dup</url><size>1</size></file>\n"
      " <file><path>Bin/a.dll</path><version>1</version><url zip=\"Yes\">http://s/case</url><size>-5</size></file>\n"
      " <file><path>nosize</path><url>http://s/x</url></file>\n"
      " <file><path>zero</path><url>http://s/x</url><size>0</size></file>\n"
      " <file><path></path><url>http://s/x</url><size>3</size></file>\n"
      " <file><path>nourl</path><size>3</size></file>\n"
      " <file><path>z1</path><url zip=\"1\">u</url><size>1</size></file>\n"
      " <file><path>z2</path><url zip=\"on\">u</url><size>1</size></file>\n"
      " <other><path>skipped</path><url>u</url><size>1</size></other>\n"
      "</Update>\n";
  ManifestMap m;
  ASSERT_TRUE(ParseRemoteManifest(xml, m));
  ASSERT_EQ(m.size(), 4u);
  const UpdateItem& a = m.at("bin\\a.dll");
  EXPECT_EQ(a.version, "1.2") << "the first entry of a duplicated path wins";
  EXPECT_EQ(a.url, "http://s/a2.zip") << "a later child wins";
  EXPECT_TRUE(a.zip) << "but zip stays set once any url set it";
  EXPECT_EQ(a.desc, "second");
  EXPECT_EQ(a.size, 10);
  EXPECT_EQ(a.md5, "ABC");
  EXPECT_TRUE(m.at("Bin\\a.dll").zip) << "another letter case is another file";
  EXPECT_EQ(m.at("Bin\\a.dll").size, -5);
  EXPECT_TRUE(m.at("z1").zip);
  EXPECT_FALSE(m.at("z2").zip);

  ManifestMap bad;
  EXPECT_FALSE(ParseRemoteManifest("not xml at all", bad));
  EXPECT_FALSE(ParseRemoteManifest("", bad));
  EXPECT_FALSE(ReadRemoteManifest("/nonexistent/version.xml", bad));
}

TEST(Manifest, SafePaths) {
  const struct { const char* path; bool safe; } cases[] = {
      {"bin\\a.dll", true},  {"Templates\\", true},  {"\\Menu\\x.swf", true}, {"a..b", true},
      {"..\\x", false},      {"a\\..\\..\\x", false}, {"C:\\x", false},       {"c:x", false},
      {"a\\...\\x", false},  {"a\\.. \\x", false},    {"x:stream", false},     {"", false},
      {"Duskwall.exe.", false}, {"bin\\a.dll ", false}, {"Menu\\CON.swf", false}, {"lpt1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeManifestPath(c.path), c.safe) << c.path;
}

TEST(Manifest, LocalRoundTripInGbkAndGbkKeyOrder) {
  test::TempDir dir;
  ManifestMap local;
  local["中.txt"].version = "1.0";  // GBK D6D0, UTF-8 E4B8AD
  local["啊.txt"].version = "2.0";  // GBK B0A1, UTF-8 E5958A
  local["b.txt"].version = "3.0";
  local["B.txt"].version = "4.0";
  std::vector<std::string> order;
  for (const auto& e : local) order.push_back(e.first);
  EXPECT_EQ(order, (std::vector<std::string>{"B.txt", "b.txt", "啊.txt", "中.txt"}));

  ManifestMap updates;
  updates["b.txt"] = {"3.1", "desc", "http://s/b", 5, true, "abc"};
  MergeIntoLocal(updates, local);
  std::string file = dir / "version.xml";
  ASSERT_TRUE(WriteLocalManifest(file, local));
  std::string bytes;
  files::ReadAll(file, bytes);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\" standalone=\"yes\" ?>", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("<files>"), std::string::npos);
  EXPECT_NE(bytes.find(ToAnsi("啊.txt")), std::string::npos) << "names are written as GBK bytes";
  EXPECT_EQ(bytes.find("desc"), std::string::npos) << "only path and version are written";
  EXPECT_LT(bytes.find(ToAnsi("啊.txt")), bytes.find(ToAnsi("中.txt")));

  ManifestMap back;
  ReadLocalManifest(file, back);
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back.at("b.txt").version, "3.1");
  EXPECT_EQ(back.at("中.txt").version, "1.0");
  EXPECT_TRUE(back.at("b.txt").url.empty());

  ManifestMap none;
  ReadLocalManifest(dir / "missing.xml", none);
  ReadLocalManifest(dir.Write("broken.xml", "<files><file>"), none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace lumora
