#include "packages/md5.h"

#include "base/text.h"

namespace lumora {

bool Md5Matches(const std::string& expected, const Md5Result& actual) {
  return !actual.hex.empty() && EqualsNoCase(expected, actual.hex);
}

std::string Md5Hex(const unsigned char digest[16]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 16; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}

}  // namespace lumora
