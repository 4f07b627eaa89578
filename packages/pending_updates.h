#pragma once
// Updates left pending because the files concerned were in use: the desktop host finishes them
// at its start, before it loads anything from "Menu", and then starts both updaters itself.
#include <string>

namespace lumora {

struct PendingResult {
  bool menuMoved = false;     // "Ravelin" was complete and is now in "Menu"
  bool updaterSwapped = false;  // "Renovalt.exe" replaced "Renova.exe"
};

// 1. When "Ravelin\version.xml" exists, moves every entry of "Ravelin" into "Menu" (replacing
//    files, merging folders). The marker moves last and only after everything else moved, so a
//    move that fails half-way is tried again at the next start instead of recording versions of
//    files that never arrived.
// 2. When "Renovalt.exe" exists, copies it over "Renova.exe" and then deletes it; a copy that
//    fails keeps "Renovalt.exe" for the next start.
PendingResult FinishPendingUpdates(const std::string& programFolder);

}  // namespace lumora
