#include <gtest/gtest.h>

#include "packages/win/identity_readers.h"

namespace lumora::test {
namespace {

TEST(IdentityReaders, AddressIsTwelveHexDigitsOrEmptyAndReleaseFallsBack) {
  std::string mac = win::ReadHardwareAddress();
  if (!mac.empty()) {
    ASSERT_EQ(mac.size(), 12u);
    for (char c : mac) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << mac;
  }
  EXPECT_EQ(win::ReadReleaseVersion(), "unknown") << "the test program carries no version information";
  ClientIdentity id = win::ReadClientIdentity(false);
  EXPECT_EQ(id.release, "unknown");
  EXPECT_EQ(id.edition, "unknown") << "no Edition.ini beside the test program";
}

}  // namespace
}  // namespace lumora::test
