#pragma once
// The one pair of conversions at the W API boundary: UTF-8 inside, UTF-16 for Windows.
#include <windows.h>

#include <string>

namespace lumora {

inline std::wstring W(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

inline std::string U8(const wchar_t* wide, int len = -1) {
  if (!wide) return std::string();
  if (len < 0) len = static_cast<int>(wcslen(wide));
  if (len == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, len, &out[0], n, nullptr, nullptr);
  return out;
}

inline std::string U8(const std::wstring& wide) { return U8(wide.c_str(), static_cast<int>(wide.size())); }

// A window's text. The length the window announces is an upper bound, so the text is cut to
// what it really copied.
inline std::wstring ReadWindowText(HWND hwnd) {
  int len = hwnd ? GetWindowTextLengthW(hwnd) : 0;
  if (len <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  int copied = GetWindowTextW(hwnd, &text[0], len + 1);
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

}  // namespace lumora
