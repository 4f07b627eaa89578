// Stand-in for a suite program looking for another one: exits with 0 when a window with the
// identity property given on the command line exists (top-level or under the shell window,
// visible or not), with 1 otherwise. The updater tests start it to learn when a freshly started
// program sees a window: under Wine a window can be visible to its starter some time before it is
// to a new process.
#include <windows.h>

#include "base/win/shell_windows.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd, int) {
  if (!cmd || !*cmd) return 2;
  return lumora::win::FindTopLevel(cmd).empty() && lumora::win::FindShellDescendants(cmd).empty() ? 1 : 0;
}
