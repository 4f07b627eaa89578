#include "packages/sha1.h"

namespace lumora {

std::string Sha1Words(const Sha1Digest& digest) {
  // The words are big-endian in the digest, so word by word "%08X" is the bytes in order.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(40);
  for (unsigned char b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace lumora
