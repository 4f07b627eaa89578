#pragma once
// The page the saver shows: the registry value the main program writes after a screensaver
// generation, a full path of a generated HTML page (any address the browser takes works too).
#include <string>

namespace lumora::nightveil {

// The value's data as read (UTF-16, possibly with its terminating zero, possibly without): the
// text up to the first zero, or empty when the value is not a string (REG_SZ) or longer than the
// saver takes (259 characters, counted as characters: install folders may have Chinese names).
std::u16string PageFromValue(bool isString, const std::u16string& data);

// A drive-letter path or a "\\" path: a file whose absence the saver checks before showing it
// (a failed generation leaves the value naming a page that is gone).
bool NamesLocalFile(const std::u16string& page);

}  // namespace lumora::nightveil
