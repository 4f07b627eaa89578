// Win32 side of the SHA-1 seam: the platform's crypto service.
#include <windows.h>
#include <wincrypt.h>

#include "packages/sha1.h"

namespace lumora {

std::optional<Sha1Digest> Sha1(const std::string& bytes) {
  HCRYPTPROV prov = 0;
  if (!CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return std::nullopt;
  HCRYPTHASH hash = 0;
  Sha1Digest digest{};
  DWORD len = static_cast<DWORD>(digest.size());
  bool ok = CryptCreateHash(prov, CALG_SHA1, 0, 0, &hash) &&
            CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
            CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &len, 0) && len == digest.size();
  if (hash) CryptDestroyHash(hash);
  CryptReleaseContext(prov, 0);
  if (!ok) return std::nullopt;
  return digest;
}

}  // namespace lumora
