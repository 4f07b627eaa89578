#include "base/desktop_round.h"

namespace lumora {

WidgetPlace WidgetPlaceFor(const ShellFacts& facts) {
  if (!facts.shell) return WidgetPlace::TopLevel;
  switch (DesktopPlaceFor(ClassifyShell(facts))) {
    case DesktopPlace::View: return WidgetPlace::View;
    case DesktopPlace::BelowView: return WidgetPlace::InFrontOfDesktop;
    case DesktopPlace::Undecided: break;
  }
  return WidgetPlace::InShell;
}

const char* WidgetPlaceName(WidgetPlace place) {
  switch (place) {
    case WidgetPlace::TopLevel: return "top-level";
    case WidgetPlace::InShell: return "in the shell";
    case WidgetPlace::View: return "in the view";
    case WidgetPlace::InFrontOfDesktop: return "in front of the desktop";
  }
  return "?";
}

PlacerActions DesktopPlacer::Start(uint64_t nowMs) {
  round_.Start(nowMs);
  return {{PlacerStep::KillTimer}, {PlacerStep::Place}};
}

PlacerActions DesktopPlacer::Placed(uint64_t nowMs, WidgetPlace place) {
  if (IsFinalPlace(place)) {
    round_.Stop();
    if (place == WidgetPlace::InFrontOfDesktop) return {{PlacerStep::KillTimer}, {PlacerStep::WatchOrder}};
    return {{PlacerStep::KillTimer}, {PlacerStep::StopWatch}};
  }
  if (!round_.Running()) round_.Start(nowMs);  // a final place lost (a restart without the broadcast)
  return {{PlacerStep::StopWatch}, {PlacerStep::SetTimer, round_.RetryMs(nowMs)}};
}

PlacerActions DesktopPlacer::Timer(uint64_t) {
  if (!round_.Running()) return {};
  return {{PlacerStep::Place}};
}

PlacerActions DesktopPlacer::TaskbarCreated(uint64_t nowMs) { return Start(nowMs); }

}  // namespace lumora
