#pragma once
// The main program's two registry values: the screensaver page for the screensaver program and the
// host's logon start.
#include <windows.h>

#include <string>

#include "base/protocol.h"

namespace lumora::win {

// Stores the page path under HKCU "Software\lumora" "screensaver", creating the key when missing.
// Shows the string-table message (caption "错误") itself on failure.
bool StoreScreensaverPage(HWND owner, const std::string& pagePath);
// Registers the host for logon start under HKLM Run, or under HKCU Run when HKLM cannot be
// written (quoted when the path holds a blank); silently false when neither can.
bool RegisterHostAutostart(const std::string& hostPath);

}  // namespace lumora::win
