#pragma once
// Starting the suite's programs and the one key sequence the programs synthesise.
#include <windows.h>

#include <string>

namespace lumora::win {

// Starts the program at path (UTF-8) with no arguments and the given show command; the caller does
// not wait for it. False when it could not be started.
bool StartProgram(const std::string& path, int show);
// Opens a file or an address through the shell (the shell's "open" verb).
bool ShellOpen(const std::string& target, int show);
// Windows key + D: the shell shows the desktop.
void ShowDesktop();

}  // namespace lumora::win
