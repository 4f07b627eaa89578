// The clip file through the profile seam, natively and under Wine; under Wine also against the
// platform's own structure functions in both directions, so that files written by either side
// read on the other.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/profile.h"
#include "tessel/clip_record.h"
#include "tests/support/temp_dir.h"
#ifdef _WIN32
#include <windows.h>

#include "base/win/wstr.h"
#endif

namespace lumora::tessel {
namespace {

ClipRecord Sample() {
  ClipRecord r;
  r.scrollX = 50;
  r.scrollY = 900;
  r.docWidth = 1200;
  r.docHeight = 2000;
  r.viewWidth = 1024;
  r.viewHeight = 600;
  r.clipX = 50;
  r.clipY = 900;
  r.clipWidth = 300;
  r.clipHeight = 200;
  r.windowLeft = -1700;  // a second monitor left of the first
  r.windowTop = 120;
  r.present = true;
  return r;
}

TEST(ClipFile, WritesAndReadsBackCreatingItsFolder) {
  test::TempDir dir;
  const std::string path = ClipFilePath(dir.path() + "\\", "0123456789ABCDEF0123456789ABCDEF01234567");
  EXPECT_FALSE(ReadClipFile(path));
  ASSERT_TRUE(WriteClipFile(path, Sample()));
  EXPECT_TRUE(files::IsFolder(dir / "Tessel"));
  std::optional<ClipRecord> back = ReadClipFile(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Sample());
  // A value one digit too long is refused, not cut to length.
  profile::WriteString(path, kClipSection, kClipKey, EncodeInfo(Sample()) + "0");
  EXPECT_FALSE(ReadClipFile(path));
}

#ifdef _WIN32
TEST(ClipFile, MatchesThePlatformsStructureFunctions) {
  test::TempDir dir;
  const std::string ours = dir / "ours.conf", theirs = dir / "theirs.conf";
  ASSERT_TRUE(WriteClipFile(ours, Sample()));
  auto bytes = RecordBytes(Sample());
  uint8_t read[kRecordSize] = {};
  ASSERT_TRUE(GetPrivateProfileStructW(L"Tessel", L"Info", read, kRecordSize, W(ours).c_str()));
  EXPECT_EQ(0, memcmp(read, bytes.data(), kRecordSize));
  ASSERT_TRUE(WritePrivateProfileStructW(L"Tessel", L"Info", bytes.data(), kRecordSize, W(theirs).c_str()));
  std::optional<ClipRecord> back = ReadClipFile(theirs);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Sample());
}
#endif

}  // namespace
}  // namespace lumora::tessel
