#include "password_cpl.h"

#include <string>

namespace lumora::win {

bool VerifyWithPasswordCpl(HWND saver, const wchar_t* path) {
  HMODULE library = LoadLibraryW(path);
  if (!library) return true;
  using Verify = BOOL(WINAPI*)(HWND);
  auto verify = reinterpret_cast<Verify>(reinterpret_cast<void*>(GetProcAddress(library, "VerifyScreenSavePwd")));
  const bool accepted = !verify || verify(saver) != FALSE;
  FreeLibrary(library);
  return accepted;
}

bool VerifySaverPassword(HWND saver) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&version) || version.dwPlatformId == VER_PLATFORM_WIN32_NT) return true;
#pragma GCC diagnostic pop
  // From the system folder only: a library of that name beside the saver or in the current folder
  // must not be run in its place.
  wchar_t system[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return true;
  return VerifyWithPasswordCpl(saver, (std::wstring(system) + L"\\PASSWORD.CPL").c_str());
}

}  // namespace lumora::win
