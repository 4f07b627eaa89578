#pragma once
// Asking the suite's running programs to quit before their files are replaced or removed (the
// program updater and the uninstaller).
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/wallpaper_protocol.h"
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

// The installer's and the uninstaller's close: nothing of the suite may run while they replace or
// remove the files of programFolder. Asks as CloseSuitePrograms does, the mini browser windows
// whether visible or not (hidden, or made but not shown yet), and also every other program
// running from programFolder (the updaters at their prompt, the menu updater, the launcher, a
// widget whose window is not made yet: they carry no identity); then waits until no process runs
// from there and none of the suite's mutexes exists, asking again whatever appears meanwhile (the
// program updater restarts the programs it closed when it ends). A program that is installing an
// update (a window with a progress bar) is awaited, never interrupted. The processes that wait for
// this one (the installer and what started it) are not waited for. True when all ended in time.
bool CloseSuite(const std::string& programFolder, DWORD timeoutMs);

// After the suite has ended, for an uninstall: whatever of programFolder the desktop still shows
// (the composed background, left by a host that crashed or was never started at this logon, or
// a picture kept there) is put back to the user's background the record keeps (mark: the
// "Wallpaper" key as read; saved: the background file as read), or cleared when there is none,
// so the desktop never names a removed file. A picture to put back that lies inside programFolder
// is first copied to "%LOCALAPPDATA%\Lumora", so it outlives the uninstall. composed is the
// template's own background, which is nothing of the user's. True when the desktop was changed.
bool RestoreWallpaperOutside(const std::string& programFolder, const std::string& mark,
                             const std::optional<wallpaper::Background>& saved, const std::string& composed);
// The system screensaver, when it is a file inside programFolder, is switched off and its setting
// removed. True when it was.
bool RemoveScreensaverInside(const std::string& programFolder);

// path is folder itself or lies inside it, compared by their long forms where they exist (the
// screensaver setting often holds a short 8.3 path) and without regard to case.
bool LiesInside(const std::string& path, const std::string& folder);

}  // namespace lumora::win
