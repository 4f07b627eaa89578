#pragma once
// Relative paths that come from outside (ZIP entry names, manifest paths) and are joined onto a
// folder of ours. Such a path must never reach outside that folder, and must name exactly the file
// it appears to name.
#include <string>

namespace lumora {

// True when path (separators '\' or '/') is not empty, names no drive or stream (no ':'
// anywhere, which no file name may hold), and every component is one the platform keeps as it is
// written: none climbs (".."), none ends in a dot or a blank (Windows drops those when it creates
// the file, so "Duskwall.exe." would land on "Duskwall.exe"), and none is a reserved device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension). Such components are refused,
// never trimmed. A leading separator is refused unless leadingSeparatorOk (a manifest path is
// joined with a separator in between, so its leading separator only doubles one).
bool IsSafeRelativePath(const std::string& path, bool leadingSeparatorOk);

// A file name that Windows reads as a device: the part before the first dot, less trailing
// blanks, is CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9 or LPT1-9 (also with the superscript
// digits 1, 2 and 3), in any letter case.
bool IsReservedDeviceName(const std::string& component);

}  // namespace lumora
