#pragma once
// Tick counter and temporary folder.
#include <cstdint>
#include <functional>
#include <string>

namespace lumora {

// Milliseconds since the system started, 32 bits (wraps after 49.7 days).
uint32_t TickCount();
// Tests make the tick known: every TickCount() call returns source() until reset with nullptr.
void SetTickSource(std::function<uint32_t()> source);
// The temporary folder, with a trailing separator.
std::string TempFolder();

}  // namespace lumora
