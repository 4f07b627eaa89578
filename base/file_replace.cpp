#include "base/file_replace.h"

#include "base/files.h"

namespace lumora::files {

bool WriteReplacing(const std::string& path, const std::string& data) {
  // Beside the file, so the move stays on its volume and is one rename.
  const std::string fresh = path + ".new";
  if (IsFile(fresh)) DeleteTree(fresh);
  if (WriteAll(fresh, data) && MoveTree(fresh, path)) return true;
  if (IsFile(fresh)) DeleteTree(fresh);
  return false;
}

}  // namespace lumora::files
