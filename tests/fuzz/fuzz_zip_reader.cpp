// The ZIP reader over arbitrary bytes: opening, entry information, times and streaming every
// entry must never crash or allocate what the archive merely claims.
#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumora::zip::Archive archive;
  if (!archive.OpenMemory(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (int i = 0; i < archive.Count(); ++i) {
    const lumora::zip::EntryInfo* info = archive.Info(i);
    if (!info) break;
    lumora::zip::IsSafeEntryName(info->name);
    archive.Times(i);
    uint64_t total = 0;
    archive.Read(i, [&total](const char*, size_t n) {
      total += n;
      return total < (1u << 24);  // a real sink would be the disk; keep each run short
    });
  }
  return 0;
}
