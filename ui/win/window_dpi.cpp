/*
 * Finds a window's DPI, falling back to the screen's where the per-window function gives none.
 */
#include "ui/win/window_dpi.h"

#include <algorithm>

#include "ui/dpi_scale.h"

namespace lumora::win {

int WindowDpi(HWND hwnd) {
  using GetDpi = UINT(WINAPI*)(HWND);
  static const GetDpi get = reinterpret_cast<GetDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  int dpi = 0;
  if (get && hwnd) dpi = static_cast<int>(get(hwnd));
  // Reached with zero for a null or invalid window too.
  if (dpi <= 0) {
    HDC dc = GetDC(nullptr);
    dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
  }
  return std::max(dpi, kDpiAt100);
}

}  // namespace lumora::win
