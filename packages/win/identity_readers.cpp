#include "packages/win/identity_readers.h"

#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "base/win/shell_windows.h"

namespace lumora::win {

std::string ReadHardwareAddress() {
  // First with room for exactly one record; a second call with the size it asks for decides.
  ULONG size = sizeof(IP_ADAPTER_INFO);
  std::vector<unsigned char> buf(size);
  DWORD rc = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buf.data()), &size);
  if (rc == ERROR_BUFFER_OVERFLOW) {
    buf.assign(size, 0);
    rc = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buf.data()), &size);
  }
  if (rc != ERROR_SUCCESS) return std::string();
  const auto* first = reinterpret_cast<const IP_ADAPTER_INFO*>(buf.data());
  return FormatHardwareAddress(first->Address, sizeof first->Address);
}

std::string ReadReleaseVersion() {
  std::wstring module = win::ModulePath();
  if (module.empty()) return "unknown";
  const wchar_t* path = module.c_str();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return "unknown";
  std::vector<unsigned char> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoW(path, 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len) || !info)
    return "unknown";
  return FormatRelease(info->dwFileVersionMS, info->dwFileVersionLS);
}

ClientIdentity ReadClientIdentity(bool withRelease) {
  ClientIdentity id;
  id.edition = ReadEdition(ProgramFolder());
  id.mac = ReadHardwareAddress();
  if (withRelease) id.release = ReadReleaseVersion();
  return id;
}

}  // namespace lumora::win
