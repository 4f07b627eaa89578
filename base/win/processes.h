#pragma once
// Opening through the shell and the one key sequence the programs synthesise; starting the suite's
// programs is in process_start.h.
#include <windows.h>

#include <string>

#include "base/win/process_start.h"

namespace lumora::win {

// Opens a file or an address through the shell (the shell's "open" verb).
bool ShellOpen(const std::string& target, int show);
// Windows key + D: the shell shows the desktop.
void ShowDesktop();

}  // namespace lumora::win
