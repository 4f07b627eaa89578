#pragma once
// The DPI of the monitor a per-monitor aware window is on, shared by the main window and the
// widgets.
#include <windows.h>

namespace lumora::win {

inline constexpr UINT kWmDpiChanged = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

// The window's DPI (Windows 10 1607 and later), else the system's; never below 96.
int WindowDpi(HWND hwnd);

}  // namespace lumora::win
