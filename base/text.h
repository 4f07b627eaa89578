#pragma once
// Portable text helpers. Text is UTF-8 in memory; UTF-16 appears only at the Win32 boundary and
// where a comparison must follow the platform's order of names.
#include <string>

namespace lumora {

std::u16string Utf8ToUtf16(const std::string& utf8);  // invalid bytes become U+FFFD
std::string Utf16ToUtf8(const std::u16string& utf16);
// A text file in UTF-16 little-endian with its byte-order mark, and back (the mark is expected).
inline constexpr char kUtf16LeBom[] = "\xFF\xFE";
std::string Utf8ToUtf16LeFile(const std::string& utf8);
std::string Utf16LeFileToUtf8(const std::string& bytes);
std::string AsciiUpper(std::string s);
std::string AsciiLower(std::string s);
bool EqualsNoCase(const std::string& a, const std::string& b);  // ASCII letters folded
// Orders names as Windows lists a folder: UTF-16 code units, ASCII letters without regard to case.
bool NameLess(const std::string& a, const std::string& b);
std::string Trim(const std::string& s);  // blanks, tabs, CR and LF at both ends
// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lumora
