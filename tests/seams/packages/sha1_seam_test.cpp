// The SHA-1 seam against the standard's test vectors, natively and under Wine.
#include <gtest/gtest.h>

#include "packages/sha1.h"

namespace lumora {
namespace {

TEST(Sha1, StandardVectors) {
  const struct { std::string input; const char* digest; } cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
  };
  for (const auto& c : cases) {
    std::optional<Sha1Digest> d = Sha1(c.input);
    ASSERT_TRUE(d) << c.input.size();
    EXPECT_EQ(Sha1Words(*d), c.digest) << c.input.size();
  }
}

}  // namespace
}  // namespace lumora
