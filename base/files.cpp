// The parts of the file seam built on its other functions.
#include "base/files.h"

#include "base/paths.h"

namespace lumora::files {

bool ReadAll(const std::string& path, std::string& out) {
  FILE* f = Open(path, "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool WriteAll(const std::string& path, const std::string& data) {
  FILE* f = Open(path, "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = fclose(f) == 0 && ok;
  return ok;
}

// The parent folder of path, with a drive root kept as "C:\" (a bare "C:" is the current folder
// of that drive); empty when path has none.
static std::string ParentFolder(const std::string& path) {
  std::string trimmed = TrimTrailingSeparators(path);
  std::string parent = ParentOf(trimmed);
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  const bool rooted = !trimmed.empty() && (trimmed[0] == '/' || trimmed[0] == '\\');
  const bool unc = rooted && trimmed.size() > 1 && (trimmed[1] == '/' || trimmed[1] == '\\');
  if (unc && parent.size() <= 2) return std::string();  // "\\server" has no folder above it
  if (parent.empty() && rooted && trimmed.size() > 1) parent = trimmed.substr(0, 1);
  return parent.size() < trimmed.size() ? parent : std::string();
}

// Built on the seam's own List, CreateFolders and MoveTree, so both sides share it.
bool MoveContents(const std::string& srcFolder, const std::string& dstFolder) {
  if (!IsFolder(srcFolder) || !CreateFolders(dstFolder)) return false;
  bool ok = true;
  for (const Entry& e : List(srcFolder)) ok = MoveTree(JoinPath(srcFolder, e.name), JoinPath(dstFolder, e.name)) && ok;
  return ok;
}

bool IsSameOrInsideOnDisk(const std::string& inner, const std::string& outer) {
  if (IsSameOrInside(inner, outer)) return true;
  Identity target;
  if (!IdentityOf(outer, &target)) return false;
  for (const std::string& start : {inner, ResolvedPath(inner)}) {
    for (std::string p = start; !p.empty(); p = ParentFolder(p)) {
      Identity id;
      if (IdentityOf(p, &id) && id == target) return true;
    }
  }
  return false;
}

}  // namespace lumora::files
