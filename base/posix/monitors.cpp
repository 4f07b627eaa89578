#include "base/monitors.h"

namespace lumora {

// No display here: one 1280 × 1024 monitor at 100 %, as the tests' screens are.
std::vector<Monitor> PlatformMonitors() {
  Monitor m;
  m.device = "\\\\.\\DISPLAY1";
  m.rect = {0, 0, 1280, 1024};
  m.work = m.rect;
  m.primary = true;
  return {m};
}

}  // namespace lumora
