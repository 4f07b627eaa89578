// The POSIX imitation of the shell's English byte sizes.
#include "packages/byte_size.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ByteSize, EnglishForm) {
  const struct { uint64_t bytes; const char* text; } cases[] = {
      {0, "0 bytes"},           {1023, "1023 bytes"},      {1024, "1.00 KB"},        {1535, "1.49 KB"},
      {10 * 1024 - 1, "9.99 KB"}, {10 * 1024, "10.0 KB"},  {123456, "120 KB"},       {999 * 1024, "999 KB"},
      {1000 * 1024, "0.97 MB"}, {1048576, "1.00 MB"},      {5368709120ULL, "5.00 GB"}, {4294967295ULL, "3.99 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace lumora
