// The platform's signature check of downloaded modules against the test signer's files.
#include <gtest/gtest.h>

#include <windows.h>

#include "packages/identity.h"
#include "packages/trust.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/update_fixture.h"

namespace lumora::test {
namespace {

TEST(TrustUnderWine, OnlyAnIntactSignatureOfTheNamedSubjectPasses) {
  std::string dir = SignedFolder();
  if (dir.empty()) GTEST_SKIP() << "LUMORA_SIGNED is not set (the test signer of scripts/test.sh)";
  const struct {
    const char* file;
    const char* publisher;
    bool trusted;
  } cases[] = {
      {"good.dll", kSignerSubject, true},
      {"good.dll", "Lumora Test", false},
      {"good.dll", "", false},
      {"foreign.dll", kSignerSubject, false},
      {"foreign.dll", "Someone Else", true},
      {"tampered.dll", kSignerSubject, false},
      {"plain.dll", kSignerSubject, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trust::IsSignedBy(dir + "\\" + c.file, c.publisher), c.trusted) << c.file << " as " << c.publisher;
  }
}

// A signer's name outside ASCII, packed in GBK as the build does, matches its certificate whatever
// the system's code page (scripts/test.sh runs this again under code page 1252).
TEST(TrustUnderWine, ANonAsciiPublisherMatchesOnAnyCodePage) {
  std::string dir = SignedFolder();
  if (dir.empty()) GTEST_SKIP() << "LUMORA_SIGNED is not set (the test signer of scripts/test.sh)";
  TempDir install;
  install.Write("Edition.ini", "[GLOBAL]\r\nEdition=test\r\nPublisher=Lumora \xC8\xED\xBC\xFE\r\n");
  std::string publisher = ReadPublisher(install.path() + "\\");
  EXPECT_EQ(publisher, "Lumora 软件") << "code page " << GetACP();
  EXPECT_TRUE(trust::IsSignedBy(dir + "\\chinese.dll", publisher)) << "code page " << GetACP();
  EXPECT_FALSE(trust::IsSignedBy(dir + "\\good.dll", publisher));
}

}  // namespace
}  // namespace lumora::test
