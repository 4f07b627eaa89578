// POSIX side of the memory limit: physical memory, and the address space of the pointer width.
#include "base/memory.h"

#include <unistd.h>

namespace lumora {

uint64_t ProcessMemoryLimit() {
  const uint64_t addressSpace = sizeof(void*) == 4 ? (uint64_t{2} << 30) : (uint64_t{1} << 47);
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return addressSpace;
  const uint64_t physical = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  return physical < addressSpace ? physical : addressSpace;
}

}  // namespace lumora
