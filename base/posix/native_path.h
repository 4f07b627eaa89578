#pragma once
#include <string>

namespace lumora {
// A portable path as the POSIX system call wants it: every '\' becomes '/'.
inline std::string NativePath(std::string path) {
  for (char& c : path) if (c == '\\') c = '/';
  return path;
}
}  // namespace lumora
