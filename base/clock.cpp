#include "base/clock.h"

#include <utility>

namespace lumora {

uint32_t PlatformTickCount();  // the platform side

static std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

uint32_t TickCount() {
  auto& source = TickSource();
  return source ? source() : PlatformTickCount();
}

void SetTickSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }

}  // namespace lumora
