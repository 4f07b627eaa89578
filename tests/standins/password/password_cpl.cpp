// A stand-in for the older Windows family's password library, for the screensaver's loader: its one
// export logs the window it was handed to LUMORA_PASSWORD_LOG and accepts unless
// LUMORA_PASSWORD_ACCEPT is 0.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND saver) {
  wchar_t path[MAX_PATH] = {}, accept[8] = {};
  const bool accepted = !(GetEnvironmentVariableW(L"LUMORA_PASSWORD_ACCEPT", accept, 8) && accept[0] == L'0');
  if (GetEnvironmentVariableW(L"LUMORA_PASSWORD_LOG", path, MAX_PATH)) {
    if (FILE* f = _wfopen(path, L"ab")) {
      std::fprintf(f, "VerifyScreenSavePwd %llu -> %d\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(saver)),
                   accepted ? 1 : 0);
      std::fclose(f);
    }
  }
  return accepted ? TRUE : FALSE;
}
