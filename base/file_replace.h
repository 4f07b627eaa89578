#pragma once
// Writing a file that must never be seen half written: the new content goes into a file of its
// own beside it, and only a whole one replaces the old file in one move.
#include <string>

namespace lumora::files {

// Writes data to path by way of a new file in the same folder and a replacing move. On any
// failure (a full disk, a read-only folder) the old file, if any, is left as it was and the new
// file is removed. True when path now holds data.
bool WriteReplacing(const std::string& path, const std::string& data);

}  // namespace lumora::files
