#include "packages/trust.h"

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"

namespace lumora::trust {

static bool HasModuleName(std::string name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  std::string ext = AsciiLower(ExtensionOf(name));
  return ext == "exe" || ext == "dll" || ext == "scr";
}

// The first two bytes of the file are "MZ"; a file that cannot be read is taken as code.
static bool HasModuleHeader(const std::string& path) {
  if (!files::IsFile(path)) return false;
  FILE* f = files::Open(path, "rb");
  if (!f) return true;
  char head[2] = {};
  size_t n = fread(head, 1, sizeof head, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  return readError || (n == 2 && head[0] == 'M' && head[1] == 'Z');
}

bool IsExecutableModule(const std::string& path) {
  return HasModuleName(FileNameOf(path)) || HasModuleHeader(path);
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
