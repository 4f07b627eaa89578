#pragma once
// The screensaver password on the older Windows family, where the saver itself asks for it
// through the control-panel library. On the NT family the system asks, and the saver never does.
#include <windows.h>

namespace lumora::win {

// True when the saver may end: always on the NT family, else what the library answers.
bool VerifySaverPassword(HWND saver);
// Loads the library at path and asks its VerifyScreenSavePwd(saver); a missing library or export
// counts as accepted (no password set).
bool VerifyWithPasswordCpl(HWND saver, const wchar_t* path);

}  // namespace lumora::win
