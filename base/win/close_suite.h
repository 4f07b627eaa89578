#pragma once
// Asking the suite's running programs to quit before their files are replaced or removed (the
// program updater and the uninstaller).
#include <windows.h>

#include <vector>

#include "base/win/handles.h"

namespace lumora::win {

struct ClosedPrograms {
  bool mainWasRunning = false;
  bool hostWasRunning = false;
  // One handle (synchronise only) per process that was asked to quit, taken when it was asked.
  std::vector<UniqueHandle> processes;
};

// Posts WM_QUIT to the main program's and every mini browser's visible top-level window, then to
// the desktop host and every web clip, wherever they are (FindSuiteWindows). Waits for nothing.
ClosedPrograms CloseSuitePrograms();

// Waits until every process has ended, at most timeoutMs, checking stop between slices. True
// when all ended.
template <typename Stop>
bool WaitForPrograms(const std::vector<HANDLE>& processes, DWORD timeoutMs, Stop stop) {
  DWORD start = GetTickCount();
  for (HANDLE h : processes) {
    for (;;) {
      if (stop()) return false;
      DWORD elapsed = GetTickCount() - start;
      if (elapsed >= timeoutMs) return false;
      DWORD slice = timeoutMs - elapsed < 100 ? timeoutMs - elapsed : 100;
      if (WaitForSingleObject(h, slice) != WAIT_TIMEOUT) break;
    }
  }
  return true;
}

}  // namespace lumora::win
