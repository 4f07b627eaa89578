// Win32 side of the code-signature check: the platform's trust service with the generic code
// signing action, then the subject name of the signer's certificate.
#include "packages/trust.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "base/win/wstr.h"

namespace lumora::trust {
namespace {

std::string SignerSubject(HANDLE stateData) {
  CRYPT_PROVIDER_DATA* prov = WTHelperProvDataFromStateData(stateData);
  if (!prov) return std::string();
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(prov, 0, FALSE, 0);
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain || !signer->pasCertChain[0].pCert)
    return std::string();
  PCCERT_CONTEXT cert = signer->pasCertChain[0].pCert;
  DWORD n = CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
  if (n <= 1) return std::string();
  std::vector<wchar_t> name(n);
  CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), n);
  return U8(name.data());
}

}  // namespace

bool IsSignedBy(const std::string& path, const std::string& publisher) {
  if (publisher.empty()) return false;
  std::wstring file = W(path);
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = file.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  // Both names are Unicode here (UTF-8 of the certificate's UTF-16 name, and the publisher as
  // ReadPublisher decodes it), so the comparison does not depend on the system's code page.
  bool ok = status == ERROR_SUCCESS && SignerSubject(data.hWVTStateData) == publisher;
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return ok;
}

}  // namespace lumora::trust
