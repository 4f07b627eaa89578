#include "base/safe_path.h"

namespace lumora {

static bool Climbs(const std::string& component) {
  size_t dots = 0;
  for (char c : component) {
    if (c == '.') ++dots;
    else if (c != ' ') return false;
  }
  return dots >= 2;
}

bool IsSafeRelativePath(const std::string& path, bool leadingSeparatorOk) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (path.find(':') != std::string::npos) return false;
  if (!leadingSeparatorOk && (path[0] == '\\' || path[0] == '/')) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (Climbs(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace lumora
