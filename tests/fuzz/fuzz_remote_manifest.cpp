// The remote manifest reader over arbitrary documents, then the comparison and the writer's
// ordering over whatever it read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  lumora::ManifestMap updates, local;
  if (!lumora::ParseRemoteManifest(text, updates)) return 0;
  for (const auto& [path, item] : updates) {
    lumora::IsSafeManifestPath(path);
    local[path].version = "1.0";
  }
  lumora::SelectUpdates(updates, local);
  lumora::MergeIntoLocal(updates, local);
  return 0;
}
