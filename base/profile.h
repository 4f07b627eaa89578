#pragma once
// Private-profile (INI) files, key by key, as the platform's profile functions read and write them.
// Text is ANSI (GBK) on disk and UTF-8 here, unless the file is UTF-16 with a byte-order mark:
// the profile functions read that form too and keep it when they write. Section and key names match without regard to case;
// values are trimmed and one pair of surrounding quotes is dropped.
#include <cstddef>
#include <string>

namespace lumora::profile {

// A missing file, section or key yields def. The value is cut to bufferChars - 1 characters, as a
// buffer of that many characters (terminating zero included) would hold it.
std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& def = std::string(), size_t bufferChars = 260);
// A missing key or an empty value yields def; otherwise the leading number (decimal, or with a
// 0x prefix hexadecimal, optional sign); no digits yield 0.
int ReadInt(const std::string& file, const std::string& section, const std::string& key, int def);
// Creates the file, the section and the key as needed; replaces an existing value.
bool WriteString(const std::string& file, const std::string& section, const std::string& key,
                 const std::string& value);

// Rewrites the file as UTF-16 (little-endian, with a byte-order mark) so that it can hold text the
// ANSI code page cannot; a missing file is created empty in that form, a UTF-16 file is left alone.
// The new form replaces the old file whole: a failed write leaves the old file as it was.
bool MakeUnicode(const std::string& file);
// True when the ANSI code page holds text exactly (it comes back unchanged from an ANSI file).
bool FitsAnsi(const std::string& text);

}  // namespace lumora::profile
