// Win32 side of the memory limit: GlobalMemoryStatusEx knows both the address space of this
// process (large-address-aware or not) and the machine's memory.
#include "base/memory.h"

#include <windows.h>

namespace lumora {

uint64_t ProcessMemoryLimit() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return uint64_t{1} << 30;
  return status.ullTotalVirtual < status.ullTotalPhys ? status.ullTotalVirtual : status.ullTotalPhys;
}

}  // namespace lumora
