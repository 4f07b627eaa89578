#pragma once
#include <string>

namespace lumora {
// A portable path as the POSIX system call wants it: every '\' becomes '/', and the last
// component loses its trailing dots and blanks, as Windows drops them when it opens or creates a
// file ("a.exe." and "a.exe " are "a.exe" there). A last component of dots only ("." or "..")
// stays as it is.
inline std::string NativePath(std::string path) {
  for (char& c : path) if (c == '\\') c = '/';
  size_t start = path.find_last_of('/');
  start = start == std::string::npos ? 0 : start + 1;
  if (path.find_first_not_of('.', start) == std::string::npos) return path;
  while (path.size() > start && (path.back() == '.' || path.back() == ' ')) path.pop_back();
  return path;
}
}  // namespace lumora
