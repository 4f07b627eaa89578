#pragma once
// Private-profile (INI) files, key by key, as the platform's profile functions read and write them.
// Text is ANSI (GBK) on disk and UTF-8 here. Section and key names match without regard to case;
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

}  // namespace lumora::profile
