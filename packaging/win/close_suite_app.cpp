// The uninstaller's (and the installer's) way to end the running suite before it removes or
// replaces its files: the same WM_QUIT to the identified windows as the program updater, so the
// host restores the user's wallpaper, then a bounded wait.
//
//   CloseSuite.exe [TIMEOUT_MS]
//
// Exit code 0 when every program asked to quit has ended (or none ran), 1 when some still run
// after the time-out (default 15000 ms).
#include <windows.h>

#include <cwchar>

#include "base/win/close_suite.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmdLine, int) {
  DWORD timeoutMs = 15000;
  if (cmdLine && *cmdLine) {
    wchar_t* end = nullptr;
    unsigned long v = std::wcstoul(cmdLine, &end, 10);
    if (end != cmdLine && v > 0 && v <= 600000) timeoutMs = static_cast<DWORD>(v);
  }
  lumora::win::ClosedPrograms closed = lumora::win::CloseSuitePrograms();
  std::vector<HANDLE> handles;
  for (const auto& h : closed.processes) handles.push_back(h.get());
  return lumora::win::WaitForPrograms(handles, timeoutMs, [] { return false; }) ? 0 : 1;
}
