#include "packages/trust.h"

#include "base/paths.h"
#include "base/text.h"

namespace lumora::trust {

bool IsExecutableModule(const std::string& path) {
  std::string ext = AsciiLower(ExtensionOf(FileNameOf(path)));
  return ext == "exe" || ext == "dll" || ext == "scr";
}

bool AllModulesSigned(const std::vector<std::string>& paths, const std::string& publisher) {
  for (const std::string& p : paths) {
    if (IsExecutableModule(p) && (publisher.empty() || !IsSignedBy(p, publisher))) return false;
  }
  return true;
}

}  // namespace lumora::trust
