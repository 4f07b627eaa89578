#pragma once
// The monitors of the desktop, in physical pixels whatever the calling program's DPI awareness,
// and the choice of one of them by its device name.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/rect.h"

namespace lumora {

struct Monitor {
  std::string device;  // the display device's name, "\\.\DISPLAY1"
  Rect rect;           // on the virtual screen, physical pixels: the primary one starts at (0, 0)
  Rect work;           // the part not taken by taskbars
  int dpi = 96;        // its effective DPI (96 = 100 %)
  bool primary = false;
};

// The system's monitors in its order. A program whose windows are not per-monitor aware still
// gets physical pixels and each monitor's own DPI: the thread's awareness is switched for the
// query alone where the system allows it.
std::vector<Monitor> ListMonitors();
// Tests play a layout: every ListMonitors() call returns source() until reset with nullptr.
void SetMonitorSource(std::function<std::vector<Monitor>()> source);

// The monitor whose device name is device (without regard to case); a name that is empty or
// names no monitor (one that was unplugged) gives the primary one, and a list without a primary
// its first. Nothing for an empty list.
std::optional<Monitor> ChooseMonitor(const std::vector<Monitor>& monitors, const std::string& device);
// The same monitors in the same places, scales and roles (the work areas aside: a taskbar that
// hides itself changes them all the time).
bool SameMonitorLayout(const std::vector<Monitor>& a, const std::vector<Monitor>& b);

// The primary monitor (see ChooseMonitor).
inline std::optional<Monitor> PrimaryMonitor() { return ChooseMonitor(ListMonitors(), ""); }

}  // namespace lumora
