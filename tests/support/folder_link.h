#pragma once
// A link to a folder (a symbolic link natively, a directory symbolic link or junction on Windows),
// for the tests of walks that must not follow one back up into the folder they walk.
#include <string>

namespace lumora::test {

// Makes link point to the folder target; false when the platform cannot make one here.
bool MakeFolderLink(const std::string& link, const std::string& target);

}  // namespace lumora::test
