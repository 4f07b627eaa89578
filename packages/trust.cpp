#include "packages/trust.h"

#include "base/paths.h"
#include "base/text.h"

namespace lumora::trust {

bool IsExecutableModule(const std::string& path) {
  std::string ext = AsciiLower(ExtensionOf(FileNameOf(path)));
  return ext == "exe" || ext == "dll" || ext == "scr";
}

std::vector<std::string> RefusedModules(const std::vector<std::string>& paths, const std::string& publisher) {
  std::vector<std::string> refused;
  for (const std::string& p : paths) {
    if (IsExecutableModule(p) && (publisher.empty() || !IsSignedBy(p, publisher))) refused.push_back(p);
  }
  return refused;
}

bool AllModulesSigned(const std::vector<std::string>& paths, const std::string& publisher) {
  return RefusedModules(paths, publisher).empty();
}

}  // namespace lumora::trust
