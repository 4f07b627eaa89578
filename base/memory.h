#pragma once
// How much memory this process can hold: the bound for buffers whose size comes from outside
// input (a picture's header), instead of a round number that is too small on one machine and too
// large on another.
#include <cstdint>

namespace lumora {

// The smaller of the process's user address space (2 GB for a 32-bit program, 4 GB when it is
// large-address-aware, terabytes for a 64-bit one) and the machine's physical memory.
uint64_t ProcessMemoryLimit();

}  // namespace lumora
