// The uninstaller's (and the installer's) way to end the running suite before it removes or
// replaces its files: the same WM_QUIT to the identified windows as the program updater, so the
// host restores the user's wallpaper, the same to the other programs running from the program
// folder, then a bounded wait for all of them.
//
//   CloseSuite.exe [TIMEOUT_MS] [PROGRAM_FOLDER] [/uninstall]
//
// Exit code 0 when every program has ended (or none ran), 1 when some still run after the
// time-out (default 15000 ms). With /uninstall, once all have ended, a system wallpaper or
// screensaver that lies inside the program folder (a host that crashed or was never started at
// this logon restores nothing) is set back, so the desktop does not turn black when the folder goes.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/wallpaper_protocol.h"
#include "base/win/close_suite.h"
#include "base/win/wstr.h"
#include "duskwall/background.h"
#include "duskwall/host_settings.h"
#include "duskwall/startup.h"

namespace {

using namespace lumora;

// The record a host keeps of the user's background while it shows the template's: the mark of
// "Glowpane.ini" (read through the profile functions, so an ANSI or a UTF-16 file alike) and the
// background file beside it.
struct Record {
  std::string mark;
  std::optional<wallpaper::Background> saved;
};
Record ReadRecord(const std::string& folder) {
  Record r;
  r.mark = profile::ReadString(JoinPath(folder, host::kSettingsFile), host::kSection, host::kKeyWallpaper,
                               host::kNoWallpaper, host::kWallpaperBufferChars);
  std::string text;
  if (r.mark != host::kNoWallpaper && files::ReadAll(JoinPath(folder, wallpaper::kRecordFile), text))
    r.saved = wallpaper::ParseBackground(text);
  return r;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  DWORD timeoutMs = 15000;
  std::string folder;
  bool uninstall = false;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv && i < argc; ++i) {
    const wchar_t* a = argv[i];
    if (_wcsicmp(a, L"/uninstall") == 0) {
      uninstall = true;
      continue;
    }
    wchar_t* end = nullptr;
    unsigned long v = std::wcstoul(a, &end, 10);
    if (i == 1 && end != a && *end == L'\0') {
      if (v > 0 && v <= 600000) timeoutMs = static_cast<DWORD>(v);
    } else if (folder.empty()) {
      folder = lumora::U8(a);
    }
  }
  if (argv) LocalFree(argv);

  if (!lumora::win::CloseSuite(folder, timeoutMs)) return 1;
  if (uninstall && !folder.empty()) {
    const Record record = ReadRecord(folder);
    lumora::win::RestoreWallpaperOutside(folder, record.mark, record.saved,
                                         JoinPath(JoinPath(folder, host::kWallpaperFolder), host::kBackgroundFile));
    lumora::win::RemoveScreensaverInside(folder);
  }
  return 0;
}
