#pragma once
// Unpacking downloaded packages into a folder (template packages go through
// packages/template_install.h, which unpacks into a staging folder first).
#include <string>
#include <vector>

namespace lumora {

// Extracts every entry of the package to folder + '\' + its stored name, in order, stopping at
// the first entry that fails (entries before it stay written). Paths of files written are
// appended to written.
bool UnpackIntoFolder(const std::string& package, const std::string& folder,
                      std::vector<std::string>* written = nullptr);
// A package of exactly one entry: that entry becomes targetFile whatever its stored name. More
// than one entry fails; an empty package succeeds without writing anything.
bool UnpackSingleFile(const std::string& package, const std::string& targetFile,
                      std::vector<std::string>* written = nullptr);

}  // namespace lumora
