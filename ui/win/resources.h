#pragma once
// Reading our own resources and turning pictures into bitmaps.
#include <windows.h>

#include <string>

#include "imaging/image.h"

namespace lumora::win {

// The bytes of a custom-type resource ("BIN" by default); empty when missing.
std::string LoadBinResource(UINT id, const wchar_t* type = L"BIN");
// A string-table entry.
std::wstring LoadStringResource(UINT id);
// A top-down 24-bit DIB section with the picture's pixels; null for an empty picture.
HBITMAP ImageToBitmap(const Image& image);

}  // namespace lumora::win
