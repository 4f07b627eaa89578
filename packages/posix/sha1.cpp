// POSIX side of the SHA-1 seam: the system's crypto library.
#include <openssl/evp.h>

#include "packages/sha1.h"

namespace lumora {

std::optional<Sha1Digest> Sha1(const std::string& bytes) {
  Sha1Digest digest{};
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, EVP_sha1(), nullptr) != 1 || len != digest.size())
    return std::nullopt;
  return digest;
}

}  // namespace lumora
