#include "base/paths.h"

#include "base/text.h"

namespace lumora {

static bool IsSep(char c) { return c == '\\' || c == '/'; }

std::string JoinPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (IsSep(a.back())) return a + b;
  return a + kPathSep + b;
}

std::string FileNameOf(const std::string& path) {
  size_t pos = path.find_last_of("\\/");
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string ParentOf(const std::string& path) {
  size_t pos = path.find_last_of("\\/");
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string ExtensionOf(const std::string& path) {
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string TrimTrailingSeparators(const std::string& path) {
  std::string out = path;
  while (out.size() > 1 && IsSep(out.back())) {
    if (out.size() == 3 && out[1] == ':') break;  // "C:\"
    out.pop_back();
  }
  return out;
}

std::string NormalisedForCompare(const std::string& path) {
  std::string out = TrimTrailingSeparators(path);
  for (char& c : out) c = IsSep(c) ? '\\' : c;
  return AsciiUpper(out);
}

bool IsSameOrInside(const std::string& inner, const std::string& outer) {
  std::string in = NormalisedForCompare(inner), out = NormalisedForCompare(outer);
  if (out.empty()) return false;
  if (in == out) return true;
  if (out.back() != '\\') out += '\\';
  return in.compare(0, out.size(), out) == 0;
}

}  // namespace lumora
