#pragma once
// Starting another program of the suite. The full path is the application name, so the search
// through the program folder, the current folder and PATH never picks a planted copy, and the
// command line repeats it in quotes, so a folder with blanks (Program Files) stays one argument.
#include <windows.h>

#include <string>

namespace lumora::win {

// Starts application (a full path) with the command line "\"application\"" plus, when given, a
// blank and arguments. The caller does not wait. False when the start failed.
bool StartProgram(const std::string& application, int show, const std::string& arguments = std::string());

// Starts hidden with an explicit command line. An empty application is refused, never left to the
// system's search.
bool StartHidden(const std::wstring& application, std::wstring commandLine);

}  // namespace lumora::win
