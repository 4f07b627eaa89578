// The platform's signature check of downloaded modules against the test signer's files.
#include <gtest/gtest.h>

#include "packages/trust.h"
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

}  // namespace
}  // namespace lumora::test
