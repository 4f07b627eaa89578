#pragma once
// MD5 digests of downloaded files. The Win32 side uses the platform's crypto service; the POSIX
// side computes the digest itself.
#include <string>

namespace lumora {

enum class Md5Failure {
  None,
  CryptoUnavailable,  // the crypto service cannot be started
  CannotOpen,         // the file cannot be opened or read
};

struct Md5Result {
  std::string hex;  // 32 lower-case hexadecimal digits; empty on failure
  Md5Failure failure = Md5Failure::None;
};

// The digest of the file, read in blocks of 4096 bytes. On failure the front end shows the box
// that belongs to the failure (see update_texts.h) and the comparison fails.
Md5Result FileMd5(const std::string& path);

// expected against a computed digest, without regard to letter case. A failed digest matches
// nothing.
bool Md5Matches(const std::string& expected, const Md5Result& actual);

// 16 digest bytes as lower-case hexadecimal.
std::string Md5Hex(const unsigned char digest[16]);

}  // namespace lumora
