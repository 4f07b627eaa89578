// The ZIP reader against honest, damaged and lying archives.
#include "packages/zip_reader.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "packages/unpack.h"
#include "tests/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

using test::Names;
using test::Read;

using test::BuildZip;
using test::File;
using test::Folder;

// Reads every entry into memory; false at the first that fails.
bool ReadsCleanly(const std::string& bytes, std::string* all = nullptr) {
  zip::Archive a;
  if (!a.OpenMemory(bytes)) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (!a.Info(i)) return false;
    std::string data;
    if (!a.Read(i, [&](const char* p, size_t n) {
          EXPECT_LE(n, zip::kWriteChunk);
          data.append(p, n);
          return true;
        }))
      return false;
    if (all) *all += data;
  }
  return true;
}

TEST(ZipReader, ReadsStoredAndDeflatedEntriesInDirectoryOrder) {
  std::string big(70000, 'z');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  std::string bytes = BuildZip({Folder("t/"), File("t/b.txt", "stored"), File("t/a.bin", big, true), File("t/e.txt", "", true)});
  zip::Archive a;
  ASSERT_TRUE(a.OpenMemory(bytes));
  ASSERT_EQ(a.Count(), 4);
  EXPECT_TRUE(a.Info(0)->isFolder);
  EXPECT_EQ(a.Info(1)->name, "t/b.txt");
  EXPECT_EQ(a.Info(2)->method, 8);
  std::string all;
  EXPECT_TRUE(ReadsCleanly(bytes, &all));
  EXPECT_EQ(all, "stored" + big);
  EXPECT_EQ(a.Info(4), nullptr);
}

TEST(ZipReader, NamesFromUnixArchivesAndAnsiNames) {
  test::ZipSpec unixDir = Folder("d/");
  unixDir.madeBy = 0x0314;
  unixDir.external = 0040755u << 16;
  test::ZipSpec unixFile = File("d/readonly", "x");
  unixFile.madeBy = 0x0314;
  unixFile.external = 0100444u << 16;
  test::ZipSpec gbk = File("\xD5\xD5\xC6\xAC.jpg", "photo");  // "照片" in GBK, no UTF-8 flag
  test::ZipSpec utf8 = File("照片2.jpg", "photo");
  utf8.flags = 0x0800;
  zip::Archive a;
  ASSERT_TRUE(a.OpenMemory(BuildZip({unixDir, unixFile, gbk, utf8})));
  EXPECT_TRUE(a.Info(0)->isFolder);
  EXPECT_FALSE(a.Info(1)->isFolder);
  EXPECT_TRUE(a.Info(1)->attributes & files::kAttrReadOnly);
  EXPECT_EQ(a.Info(2)->name, "照片.jpg");
  EXPECT_EQ(a.Info(3)->name, "照片2.jpg");
}

// Names as the tools people use write them.
TEST(ZipReader, NamesWithoutTheUtf8FlagAndUnicodePathFields) {
  const std::string gbk = "\xD5\xD5\xC6\xAC.jpg";  // "照片.jpg" in GBK
  const struct {
    const char* what;
    std::string stored;
    uint16_t flags;
    std::string extra;
    std::string expected;
  } cases[] = {
      {"GBK, as Explorer on a Chinese system writes", gbk, 0, "", "照片.jpg"},
      {"UTF-8 without the flag (also GBK-shaped bytes)", "中文.jpg", 0, "", "中文.jpg"},
      {"UTF-8 without the flag, odd length", "照片集/a.jpg", 0, "", "照片集/a.jpg"},
      {"UTF-8 with the flag", "照片2.jpg", 0x0800, "", "照片2.jpg"},
      {"code page 437, neither UTF-8 nor GBK", "Caf\x82.txt", 0, "", "Café.txt"},
      {"Unicode Path field with a matching CRC wins", gbk, 0, test::UnicodePathExtra(gbk, "相册.jpg"), "相册.jpg"},
      {"Unicode Path field for other bytes is ignored", gbk, 0, test::UnicodePathExtra(gbk, "相册.jpg", 1), "照片.jpg"},
      {"plain ASCII", "pic/a.jpg", 0, test::UnicodePathExtra("other", "x"), "pic/a.jpg"},
  };
  for (const auto& c : cases) {
    test::ZipSpec s = File(c.stored, "photo");
    s.flags = c.flags;
    s.centralExtra = c.extra;
    zip::Archive a;
    ASSERT_TRUE(a.OpenMemory(BuildZip({s}))) << c.what;
    EXPECT_EQ(a.Info(0)->name, c.expected) << c.what;
    EXPECT_TRUE(ReadsCleanly(BuildZip({s}))) << c.what;
  }
}

// Archives made with real tools: Info-ZIP on Linux ("zip -D", a UTF-8 name without the flag, no
// folder entries) and Python's zipfile (a ZIP64 extra field in the local header only, the UTF-8
// flag, a data-less second entry).
TEST(ZipReader, ArchivesFromEverydayTools) {
  const unsigned char infoZip[] = {
      0x50, 0x4b, 0x03, 0x04, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7d, 0x46, 0x24, 0x5e, 0xb1, 0x9e, 0x07, 0x82,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0xe7, 0x9b, 0xb8, 0xe5, 0x86, 0x8c,
      0x2f, 0xe5, 0xad, 0x90, 0x2f, 0xe7, 0x85, 0xa7, 0xe7, 0x89, 0x87, 0x2e, 0x74, 0x78, 0x74, 0x70, 0x50, 0x4b,
      0x01, 0x02, 0x1e, 0x03, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7d, 0x46, 0x24, 0x5e, 0xb1, 0x9e, 0x07, 0x82,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
      0x00, 0x00, 0xa4, 0x81, 0x00, 0x00, 0x00, 0x00, 0xe7, 0x9b, 0xb8, 0xe5, 0x86, 0x8c, 0x2f, 0xe5, 0xad, 0x90,
      0x2f, 0xe7, 0x85, 0xa7, 0xe7, 0x89, 0x87, 0x2e, 0x74, 0x78, 0x74, 0x50, 0x4b, 0x05, 0x06, 0x00, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x01, 0x00, 0x43, 0x00, 0x00, 0x00, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00};
  const unsigned char python[] = {
      0x50, 0x4b, 0x03, 0x04, 0x2d, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x21, 0x00, 0x40, 0xa6, 0x2d, 0x01,
      0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x09, 0x00, 0x14, 0x00, 0xe5, 0x9b, 0xbe, 0x2f, 0x61, 0x2e,
      0x74, 0x78, 0x74, 0x01, 0x00, 0x10, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0x00, 0x91, 0x00, 0x50, 0x4b, 0x03,
      0x04, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 0x7c, 0x46, 0x24, 0x5e, 0xae, 0x1b, 0xae, 0xb5, 0x04, 0x00, 0x00,
      0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x62, 0x2e, 0x74, 0x78, 0x74, 0x4b, 0x4a, 0x02, 0x00,
      0x50, 0x4b, 0x01, 0x02, 0x2d, 0x03, 0x2d, 0x00, 0x00, 0x08, 0x08, 0x00, 0x00, 0x00, 0x21, 0x00, 0x40, 0xa6,
      0x2d, 0x01, 0x0a, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0xe5, 0x9b, 0xbe, 0x2f, 0x61, 0x2e, 0x74, 0x78,
      0x74, 0x50, 0x4b, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 0x7c, 0x46, 0x24, 0x5e, 0xae,
      0x1b, 0xae, 0xb5, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x45, 0x00, 0x00, 0x00, 0x62, 0x2e, 0x74, 0x78, 0x74, 0x50, 0x4b,
      0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6a, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00,
      0x00, 0x00};
  test::TempDir dir;
  std::string izip = dir.Write("infozip.zip", std::string(reinterpret_cast<const char*>(infoZip), sizeof infoZip));
  EXPECT_TRUE(UnpackIntoFolder(izip, dir / "a"));
  EXPECT_EQ(Read(dir / "a\\相册\\子\\照片.txt"), "p");
  std::string py = dir.Write("python.zip", std::string(reinterpret_cast<const char*>(python), sizeof python));
  EXPECT_TRUE(UnpackIntoFolder(py, dir / "b"));
  EXPECT_EQ(Read(dir / "b\\图\\a.txt"), "hello hello");
  EXPECT_EQ(Read(dir / "b\\b.txt"), "bb");
}

// Large archives: ZIP64 end records and extra fields, and more entries than 16 bits count.
TEST(ZipReader, Zip64AndMoreThan65535Entries) {
  test::ZipSpec big = File("a.bin", std::string(5000, 'q'), true);
  big.zip64 = true;
  std::string zip64 = BuildZip({big, File("b.txt", "b")}, nullptr, {true, {}});
  zip::Archive a;
  ASSERT_TRUE(a.OpenMemory(zip64));
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Info(0)->uncompressedSize, 5000u);
  std::string all;
  EXPECT_TRUE(ReadsCleanly(zip64, &all));
  EXPECT_EQ(all, std::string(5000, 'q') + "b");

  std::vector<test::ZipSpec> many;
  for (int i = 0; i < 70000; ++i) many.push_back(File(std::to_string(i), i == 69999 ? "last" : ""));
  const struct { const char* what; test::ZipOptions options; bool opens; } cases[] = {
      {"ZIP64 end record", {true, {}}, true},
      {"count cut to 16 bits", {false, {}}, true},
      {"count saturated", {false, uint16_t{0xFFFF}}, true},
      {"count cut to 16 bits, one short", {false, uint16_t{70000 - 65536 - 1}}, false},
  };
  for (const auto& c : cases) {
    std::string bytes = BuildZip(many, nullptr, c.options);
    zip::Archive m;
    ASSERT_EQ(m.OpenMemory(bytes), c.opens) << c.what;
    if (!c.opens) continue;
    ASSERT_EQ(m.Count(), 70000) << c.what;
    EXPECT_EQ(m.Info(69999)->name, "69999") << c.what;
  }
}

TEST(ZipReader, UnixTimesOverrideTheDosFields) {
  test::ZipSpec s = File("a", "x");
  s.utWritten = 1300000000;
  s.utCreated = 1200000000;
  zip::Archive a;
  ASSERT_TRUE(a.OpenMemory(BuildZip({s, File("b", "y")})));
  zip::EntryTimes t = a.Times(0);
  EXPECT_EQ(t.written, 1300000000);
  EXPECT_EQ(t.accessed, 1300000000) << "an absent access time follows the write time";
  EXPECT_EQ(t.created, 1200000000);
  EXPECT_EQ(a.Times(1).written, files::LocalDosTimeToUnix(s.dosDate, s.dosTime));
}

TEST(ZipReader, DamagedAndLyingArchivesFailCleanly) {
  std::string text(20000, 'r');
  for (size_t i = 0; i < text.size(); i += 3) text[i] = static_cast<char>(i * 7);
  test::ZipLayout layout;
  std::string honest = BuildZip({File("a.txt", text, true), File("b.txt", "bbb")}, &layout);
  size_t end = layout.endOffset, cd0 = layout.centralOffsets[0], local0 = layout.localOffsets[0];
  auto patched32 = [&](size_t at, uint32_t v) {
    std::string s = honest;
    test::PutLe32(s, at, v);
    return s;
  };
  auto patched16 = [&](size_t at, uint16_t v) {
    std::string s = honest;
    test::PutLe16(s, at, v);
    return s;
  };
  auto spec = [&](auto change) {
    test::ZipSpec s = File("a.txt", text, true);
    change(s);
    return BuildZip({s});
  };
  const struct { const char* label; std::string bytes; bool opens; } cases[] = {
      {"empty file", "", false},
      {"no end record", honest.substr(0, end), false},
      {"truncated in the data", honest.substr(0, local0 + 100) + honest.substr(layout.centralOffsets[0]), false},
      {"directory offset beyond the file", patched32(end + 16, 0x7FFFFFF0), false},
      {"directory size beyond the file", patched32(end + 12, 0xFFFFFFF0), false},
      {"more entries declared than held", patched16(end + 10, 60000), false},
      {"fewer entries declared than held", patched16(end + 10, 1), false},
      {"directory cut short", patched32(end + 12, static_cast<uint32_t>(end - cd0 - 1)), false},
      {"name length beyond the directory", patched16(cd0 + 28, 0xFFFF), false},
      {"local header offset beyond the file", patched32(cd0 + 42, 0xFFFFFF00), true},
      {"compressed size beyond the file", patched32(cd0 + 20, 0xFFFFFF00), true},
      {"huge declared size", patched32(cd0 + 24, 0x7FFF0000), true},
      {"declared size over the archive cap", patched32(cd0 + 24, 0xFFFFFFFF), false},
      {"declared size smaller than the data", patched32(cd0 + 24, 100), true},
      {"crc mismatch", spec([](test::ZipSpec& s) { s.crc = 42; }), true},
      {"damaged deflate data", spec([](test::ZipSpec& s) { s.damageData = true; }), true},
      {"stored sizes disagree", [&] {
         test::ZipSpec s = File("s", "stored");
         s.uncompressedSize = 3;
         return BuildZip({s});
       }(), true},
      {"unknown method", spec([](test::ZipSpec& s) { s.method = 12; }), true},
      {"encrypted", spec([](test::ZipSpec& s) { s.flags = 1; }), true},
      {"local signature damaged", patched32(local0, 0x12345678), true},
      {"local header names another file", [&] {
         test::ZipSpec s = File("a.txt", "x");
         s.localName = "b.txt";
         return BuildZip({s});
       }(), true},
      {"ZIP64 sizes announced, extra field missing", patched32(cd0 + 20, 0xFFFFFFFF), false},
  };
  for (const auto& c : cases) {
    zip::Archive a;
    EXPECT_EQ(a.OpenMemory(c.bytes), c.opens) << c.label;
    EXPECT_FALSE(ReadsCleanly(c.bytes)) << c.label;
  }
}

TEST(ZipReader, UnsafeNamesAreRefused) {
  const struct { const char* name; bool safe; } cases[] = {
      {"a.txt", true},         {"dir/sub/a.txt", true},   {"dir\\a.txt", true},     {"a..b/c", true},
      {".hidden/x", true},     {"../a.txt", false},       {"dir/../../a.txt", false}, {"..\\a.txt", false},
      {"/etc/passwd", false},  {"\\a.txt", false},        {"C:\\a.txt", false},      {"C:a.txt", false},
      {"dir/.. /a.txt", false}, {"dir/.../a.txt", false}, {"..", false},             {"", false},
      {"Duskwall.exe.", false}, {"bin/Duskwall.exe ", false}, {"aux.dll", false},     {"dir./a.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(zip::IsSafeEntryName(c.name), c.safe) << c.name;
}

// Entries that each claim up to 4 GB (here sharing one tiny data block) cannot add up to more
// than the archive's cap: such an archive does not open, and nothing is written.
TEST(ZipReader, TotalUncompressedBytesAreCapped) {
  std::string ten(10, 'x');
  std::string three = BuildZip({File("a", ten), Folder("d/"), File("d/b", ten), File("c", ten)});
  const struct { uint64_t cap; bool opens; } cases[] = {{29, false}, {30, true}, {zip::kDefaultMaxTotalBytes, true}};
  for (const auto& c : cases) {
    zip::Archive a;
    a.SetMaxTotalBytes(c.cap);
    EXPECT_EQ(a.OpenMemory(three), c.opens) << c.cap;
  }

  test::ZipLayout layout;
  std::string bomb = BuildZip({File("1.bin", ten), File("2.bin", ten)}, &layout);
  for (size_t cd : layout.centralOffsets) {  // both claim 1.5 GB and point at the same data
    test::PutLe32(bomb, cd + 24, 0x60000000);
    test::PutLe32(bomb, cd + 42, static_cast<uint32_t>(layout.localOffsets[0]));
  }
  zip::Archive a;
  EXPECT_FALSE(a.OpenMemory(bomb)) << "3 GB declared in all";
  test::TempDir dir;
  std::string zip = dir.Write("bomb.zip", bomb);
  EXPECT_FALSE(UnpackIntoFolder(zip, dir / "out"));
  EXPECT_TRUE(Names(dir / "out").empty());
}

TEST(Unpack, TraversalAndAbsoluteNamesWriteNothingOutside) {
  for (const char* evil : {"../evil.txt", "sub/../../evil.txt", "/evil.txt", "C:/evil.txt"}) {
    test::TempDir dir;
    std::string zip = dir.Write("p.zip", BuildZip({File("ok.txt", "ok"), File(evil, "evil")}));
    std::string base = dir / "Template";
    files::CreateFolders(base);
    EXPECT_FALSE(UnpackIntoFolder(zip, base)) << evil;
    EXPECT_EQ(Read(dir / "Template\\ok.txt"), "ok") << "a plain unpack keeps entries before the failing one";
    EXPECT_FALSE(files::Exists(dir / "evil.txt")) << evil;
  }
}

TEST(Unpack, FoldersAreMadeAsFilesNeedThem) {
  test::TempDir dir;
  std::string zip = dir.Write("p.zip", BuildZip({File("t/a.txt", "a"), File("t/u/v/b.txt", "b"), Folder("t/w/")}));
  std::string base = dir / "Template";
  std::vector<std::string> written;
  EXPECT_TRUE(UnpackIntoFolder(zip, base, &written));
  EXPECT_EQ(Read(dir / "Template\\t\\u\\v\\b.txt"), "b");
  EXPECT_TRUE(files::IsFolder(dir / "Template\\t\\w"));
  EXPECT_EQ(written.size(), 2u);

  // A file standing where a folder is needed, and names that climb, still fail.
  std::string blocked = dir.Write("q.zip", BuildZip({File("x", "file"), File("x/y.txt", "y")}));
  EXPECT_FALSE(UnpackIntoFolder(blocked, dir / "Q"));
  EXPECT_FALSE(files::Exists(dir / "Q\\x\\y.txt"));
  std::string climbing = dir.Write("r.zip", BuildZip({File("a/../../up/z.txt", "z")}));
  EXPECT_FALSE(UnpackIntoFolder(climbing, dir / "R"));
  EXPECT_FALSE(files::Exists(dir / "up"));
}

TEST(Unpack, CorruptEntryFailsAndLeavesNoFile) {
  test::TempDir dir;
  test::ZipSpec bad = File("bad.txt", std::string(30000, 'b'), true);
  bad.damageData = true;
  std::string zip = dir.Write("p.zip", BuildZip({File("good.txt", "good"), bad, File("later.txt", "later")}));
  EXPECT_FALSE(UnpackIntoFolder(zip, dir.path()));
  EXPECT_EQ(Read(dir / "good.txt"), "good");
  EXPECT_FALSE(files::Exists(dir / "bad.txt"));
  EXPECT_FALSE(files::Exists(dir / "later.txt")) << "entries after the failing one are not touched";
  EXPECT_FALSE(UnpackIntoFolder(dir / "missing.zip", dir.path()));
}

TEST(Unpack, SingleFilePackages) {
  test::TempDir dir;
  std::string one = dir.Write("one.zip", BuildZip({File("any/name.bin", "content", true)}));
  std::string two = dir.Write("two.zip", BuildZip({File("a", "1"), File("b", "2")}));
  std::string none = dir.Write("none.zip", BuildZip({}));
  std::vector<std::string> written;
  EXPECT_TRUE(UnpackSingleFile(one, dir / "a.dll", &written));
  EXPECT_EQ(Read(dir / "a.dll"), "content");
  EXPECT_EQ(written, std::vector<std::string>{dir / "a.dll"});
  EXPECT_FALSE(UnpackSingleFile(two, dir / "b.dll"));
  EXPECT_FALSE(files::Exists(dir / "b.dll"));
  EXPECT_TRUE(UnpackSingleFile(none, dir / "c.dll"));
  EXPECT_FALSE(files::Exists(dir / "c.dll"));
}

}  // namespace
}  // namespace lumora
