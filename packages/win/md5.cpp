// Win32 side of the MD5 seam: the platform's crypto service.
#include "packages/md5.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>

#include "base/files.h"

namespace lumora {

Md5Result FileMd5(const std::string& path) {
  Md5Result result;
  HCRYPTPROV prov = 0;
  if (!CryptAcquireContextW(&prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
    if (GetLastError() != static_cast<DWORD>(NTE_EXISTS) ||
        !CryptAcquireContextW(&prov, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, 0)) {
      result.failure = Md5Failure::CryptoUnavailable;
      return result;
    }
  }
  FILE* f = files::Open(path, "rb");
  if (!f) {
    CryptReleaseContext(prov, 0);
    result.failure = Md5Failure::CannotOpen;
    return result;
  }
  HCRYPTHASH hash = 0;
  bool ok = CryptCreateHash(prov, CALG_MD5, 0, 0, &hash) != 0;
  unsigned char buf[4096];
  size_t n;
  while (ok && (n = fread(buf, 1, sizeof buf, f)) > 0) ok = CryptHashData(hash, buf, static_cast<DWORD>(n), 0) != 0;
  bool readError = ferror(f) != 0;
  fclose(f);
  unsigned char digest[16];
  DWORD len = sizeof digest;
  if (ok && !readError && CryptGetHashParam(hash, HP_HASHVAL, digest, &len, 0) && len == 16) {
    result.hex = Md5Hex(digest);
  } else {
    result.failure = readError ? Md5Failure::CannotOpen : Md5Failure::CryptoUnavailable;
  }
  if (hash) CryptDestroyHash(hash);
  CryptReleaseContext(prov, 0);
  return result;
}

}  // namespace lumora
