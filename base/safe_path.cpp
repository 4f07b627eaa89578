#include "base/safe_path.h"

#include "base/text.h"

namespace lumora {

static bool EndsInDotOrBlank(const std::string& component) {
  return !component.empty() && (component.back() == '.' || component.back() == ' ');
}

bool IsReservedDeviceName(const std::string& component) {
  std::string stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = AsciiUpper(stem);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
    return true;
  if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
  std::string digit = stem.substr(3);
  if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";  // ¹ ² ³
}

bool IsSafeRelativePath(const std::string& path, bool leadingSeparatorOk) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  if (path.find(':') != std::string::npos) return false;
  if (!leadingSeparatorOk && (path[0] == '\\' || path[0] == '/')) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    // ".." and runs of dots and blanks end in a dot or a blank too, so this also refuses every
    // component that climbs.
    if (EndsInDotOrBlank(component) || IsReservedDeviceName(component)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace lumora
