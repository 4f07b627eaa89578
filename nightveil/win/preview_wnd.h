#pragma once
// The preview inside the display settings: a child of the host's window that shows the preview
// picture; the program ends when the host destroys it.
#include <windows.h>

namespace lumora::win {

inline constexpr int kPreviewId = 10000;

// Creates the preview in host and runs it; returns the exit code. A handle that names no window
// (0, garbage, a window already gone) ends at once, without a window or a message loop.
int RunPreview(HWND host);

}  // namespace lumora::win
