// The desktop host: one instance per desktop; a second start tells the running host to reload
// the photo desktop the main program has just generated, shows the desktop and ends.
#include <windows.h>
#include <ole2.h>

#include "base/protocol.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "duskwall/menu_layer.h"
#include "duskwall/startup.h"
#include "duskwall/win/glowpane_dlg.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace lumora;
  // Held for the life of the process and never closed: it marks this host as the one running.
  HANDLE mutex = CreateMutexW(nullptr, TRUE, protocol::kMutexHost);
  if (!mutex) return 0;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // The running host's frame may be in the making (the shell has just restarted): it is given
    // a few seconds to appear.
    HWND host = win::FindHostWindow();
    for (int i = 0; !host && i < 50; ++i) {
      Sleep(100);
      host = win::FindHostWindow();
    }
    if (host) {
      PostMessageW(host, protocol::WM_DESKTOP_RELOAD, 0, 0);
      win::ShowDesktop();
    }
    return 0;
  }
  if (FAILED(OleInitialize(nullptr))) return 0;
  {
    // The identifier becomes part of a path: only a decimal integer is taken.
    host::CGlowpaneDlg dlg(host::HostShortcutIdentifier(host::ShortcutArgument(U8(GetCommandLineW()))));
    dlg.Run();
  }
  OleUninitialize();
  return 0;
}
