// Stand-in for a program the suite starts (the desktop host, the system's rundll32): appends its
// command line, as it received it, to "<its own path>.args" (UTF-8, one line per start) and ends.
#include <windows.h>

#include <string>

#include "base/win/wstr.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring out = std::wstring(self) + L".args";
  HANDLE f = CreateFileW(out.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  std::string line = lumora::U8(GetCommandLineW()) + "\n";
  DWORD written = 0;
  WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(f);
  return 0;
}
