// The parts of the file seam that only need Open().
#include "base/files.h"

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

}  // namespace lumora::files
