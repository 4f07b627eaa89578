// The seams of the packages core, one table each for both sides: MD5, the signature check, file
// attributes and times, byte sizes, and unpacking with the entry's times and attributes.
#include <gtest/gtest.h>

#include "packages/byte_size.h"
#include "base/files.h"
#include "packages/md5.h"
#include "packages/trust.h"
#include "packages/unpack.h"
#include "tests/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

TEST(Md5Seam, DigestsOfKnownTexts) {
  test::TempDir dir;
  const struct { std::string data; const char* hex; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string(4096, 'a'), "21a199c53f422a380e20b162fb6ebe9c"},   // exactly one block
      {std::string(10000, 'a'), "0d0c9c4db6953fee9e03f528cafd7d3e"},  // blocks plus a tail
  };
  for (const auto& c : cases) {
    std::string path = dir.Write("f.bin", c.data);
    Md5Result r = FileMd5(path);
    EXPECT_EQ(r.hex, c.hex) << c.data.size() << " bytes";
    EXPECT_EQ(r.failure, Md5Failure::None);
  }
  Md5Result missing = FileMd5(dir / "missing.bin");
  EXPECT_EQ(missing.failure, Md5Failure::CannotOpen);
  EXPECT_TRUE(missing.hex.empty());
  EXPECT_FALSE(Md5Matches("", missing)) << "a failed digest matches nothing, not even an empty text";
}

TEST(TrustSeam, UnsignedModulesAndAnEmptyPublisherAreRefused) {
  test::TempDir dir;
  std::string dll = dir.Write("plain.dll", "MZ not really a module");
  EXPECT_FALSE(trust::IsSignedBy(dll, "Lumora Software"));
  EXPECT_FALSE(trust::IsSignedBy(dll, ""));
  EXPECT_FALSE(trust::IsSignedBy(dir / "missing.exe", "Lumora Software"));
  EXPECT_FALSE(trust::AllModulesSigned({dll}, "Lumora Software"));
  EXPECT_TRUE(trust::AllModulesSigned({dir.Write("a.txt", "text")}, "")) << "only modules need a signature";
}

TEST(FilesSeam, AttributesAndTimes) {
  test::TempDir dir;
  std::string f = dir.Write("f.txt", "x");
  ASSERT_TRUE(files::SetAttributes(f, files::kAttrReadOnly));
  EXPECT_TRUE(files::GetAttributes(f) & files::kAttrReadOnly);
  ASSERT_TRUE(files::SetAttributes(f, files::kAttrArchive));
  EXPECT_FALSE(files::GetAttributes(f) & files::kAttrReadOnly);
  EXPECT_TRUE(files::GetAttributes(dir.path()) & files::kAttrFolder);
  EXPECT_EQ(files::GetAttributes(dir / "missing"), files::kAttrInvalid);

  ASSERT_TRUE(files::SetTimes(f, 1000000000, 1100000000, 1234567890));
  EXPECT_EQ(files::LastWriteTime(f), 1234567890);
  EXPECT_EQ(files::LastWriteTime(dir / "missing"), -1);

  // MS-DOS times are local: only their distances are known here, and 1980 lies within a day.
  uint16_t date = (29 << 9) | (6 << 5) | 15, time = (12 << 11) | (34 << 5) | 28;
  int64_t t = files::LocalDosTimeToUnix(date, time);
  EXPECT_EQ(files::LocalDosTimeToUnix(date, time + 1) - t, 2);
  EXPECT_EQ(files::LocalDosTimeToUnix(date + 1, time) - t, 86400);
  EXPECT_NEAR(static_cast<double>(files::LocalDosTimeToUnix((0 << 9) | (1 << 5) | 1, 0)), 315532800.0, 86400.0);
}

TEST(ByteSizeSeam, NumbersAndUnits) {
  const struct { uint64_t bytes; const char* number; const char* unit; } cases[] = {
      {1536, "1.50", "KB"}, {10 * 1024 + 512, "10.5", "KB"}, {500 * 1024, "500", "KB"},
      {3 * 1024 * 1024, "3.00", "MB"}, {1023 * 1024, "0.99", "MB"},
  };
  for (const auto& c : cases) {
    std::string s = FormatByteSize(c.bytes);
    EXPECT_NE(s.find(c.number), std::string::npos) << s;
    EXPECT_NE(s.find(c.unit), std::string::npos) << s;
  }
  EXPECT_NE(FormatByteSize(100).find("100"), std::string::npos);
}

TEST(UnpackSeam, WritesTreeWithTimesAndWithoutReadOnly) {
  test::TempDir dir;
  test::ZipSpec readOnly = test::File("tpl/ro.txt", "read only", false);
  readOnly.external = 0x21;
  test::ZipSpec ut = test::File("tpl/ut.txt", std::string(50000, 'u'), true);
  ut.utWritten = 1300000000;
  ut.utAccessed = 1300000100;
  test::ZipSpec dos = test::File("tpl/sub/dos.txt", "dos time", true);
  std::string zip = dir.Write("p.zip", test::BuildZip({test::Folder("tpl/"), test::Folder("tpl/sub/"), readOnly, ut, dos}));
  std::string out = dir / "Template";
  files::CreateFolders(out);
  std::vector<std::string> written;
  ASSERT_TRUE(UnpackIntoFolder(zip, out, &written));
  EXPECT_EQ(written.size(), 3u);
  std::string text;
  ASSERT_TRUE(files::ReadAll(dir / "Template\\tpl\\ut.txt", text));
  EXPECT_EQ(text, std::string(50000, 'u'));
  ASSERT_TRUE(files::ReadAll(dir / "Template\\tpl\\sub\\dos.txt", text));
  EXPECT_EQ(text, "dos time");
  EXPECT_FALSE(files::GetAttributes(dir / "Template\\tpl\\ro.txt") & files::kAttrReadOnly);
  EXPECT_EQ(files::LastWriteTime(dir / "Template\\tpl\\ut.txt"), 1300000000);
  EXPECT_EQ(files::LastWriteTime(dir / "Template\\tpl\\sub\\dos.txt"),
            files::LocalDosTimeToUnix(dos.dosDate, dos.dosTime));
}

}  // namespace
}  // namespace lumora
