#pragma once
// Where the photo desktop goes among the monitors: the monitor ("Monitor=" of "Glowpane.ini"
// names one by its device name; the primary one otherwise, or when the named one is gone), the
// size class, the scale and the frame on that monitor, and the frame in the coordinates of the
// window it is attached to.
#include <optional>
#include <string>
#include <vector>

#include "base/monitors.h"
#include "base/template_scale.h"

namespace lumora::host {

inline constexpr char kKeyMonitor[] = "Monitor";

struct FramePlan {
  Monitor monitor;
  TemplateFiles files{};
  double scale = 1.0;
  Rect onMonitor;  // relative to the monitor's top-left: what the background is composed for
  Rect onScreen;   // on the virtual screen
};

// The monitor and its size class; the scale and the frame follow once the background's size is
// known (FitFrame). Nothing when there is no monitor at all.
std::optional<FramePlan> ChooseFrameMonitor(const std::vector<Monitor>& monitors, const std::string& wanted);
// The scale for a bw × bh background (0 × 0 without one) and the frame from the placement.
void FitFrame(FramePlan& plan, const TemplatePlacement& placement, int bw, int bh);

// A rectangle on the virtual screen in the client coordinates of a window whose client area
// starts at (clientLeft, clientTop) on the screen (a window spanning the virtual screen starts at
// its negative origin; a top-level frame's "parent" is the screen itself, at 0, 0).
inline Rect InClient(const Rect& onScreen, int clientLeft, int clientTop) {
  return onScreen.Offset(-clientLeft, -clientTop);
}

}  // namespace lumora::host
