#pragma once
// Putting a window on the shell's desktop again and again, as the shell starts, restarts and
// raises its view: the rhythm of the attempts and, for the desktop widgets, where each layout puts
// them and when they try again. Shared by the host's attach logic and the widgets; no window here.
#include <cstdint>
#include <vector>

#include "base/shell_layout.h"

namespace lumora {

// A round of attempts: the first at once, then every fastMs while the round is young, every slowMs
// once it has run longer than fastForMs (a shell that never shows its view costs next to nothing).
class DesktopRound {
 public:
  explicit DesktopRound(uint64_t fastMs = 250, uint64_t slowMs = 5000, uint64_t fastForMs = 30000)
      : fast_(fastMs), slow_(slowMs), fastFor_(fastForMs) {}
  void Start(uint64_t nowMs) {
    running_ = true;
    start_ = nowMs;
  }
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  // The wait before the next attempt after one that failed now.
  uint64_t RetryMs(uint64_t nowMs) const { return nowMs - start_ > fastFor_ ? slow_ : fast_; }

 private:
  uint64_t fast_, slow_, fastFor_;
  bool running_ = false;
  uint64_t start_ = 0;
};

// Where a desktop widget (a web clip) goes in what was read of the shell:
//   TopLevel          no shell: an ordinary top-level window (it is placed once the shell comes);
//   InShell           the shell is starting, its view is missing: a child of "Progman" for now;
//   View              classic and raised: a child of the view, at the top of its children;
//   InFrontOfDesktop  layered (24H2): a top-level window kept just in front of the shell's desktop.
//                     The layered view covers the whole desktop and takes its input, so a window
//                     below it, where the host's frame goes, would never be clicked; a child of the
//                     view may not be drawn at all.
enum class WidgetPlace { TopLevel, InShell, View, InFrontOfDesktop };
WidgetPlace WidgetPlaceFor(const ShellFacts& facts);
// The places a widget stays in; the others are tried again.
inline bool IsFinalPlace(WidgetPlace place) { return place == WidgetPlace::View || place == WidgetPlace::InFrontOfDesktop; }
const char* WidgetPlaceName(WidgetPlace place);

enum class PlacerStep {
  Place,     // read the shell, put the window where WidgetPlaceFor says and report Placed
  SetTimer,  // one shot, `ms`; Timer when it fires
  KillTimer,
  // In front of the desktop: see every second that the shell's desktop window has not come in
  // front of the widget (showing the desktop raises it, and so may the shell's own activation), and
  // put the widget back in front of it if it has.
  WatchOrder,
  StopWatch,
};
struct PlacerAction {
  PlacerStep step;
  uint64_t ms = 0;
  bool operator==(const PlacerAction& o) const { return step == o.step && ms == o.ms; }
};
using PlacerActions = std::vector<PlacerAction>;

// A widget's placement: at its start, on every "TaskbarCreated" (heard by a hidden top-level window
// of its own, as a child of the shell's window hears no broadcast) and on a timer while the place
// is not final, so a widget started before the shell or its view ends up where the layout shows it.
class DesktopPlacer {
 public:
  PlacerActions Start(uint64_t nowMs);
  PlacerActions Placed(uint64_t nowMs, WidgetPlace place);
  PlacerActions Timer(uint64_t nowMs);
  PlacerActions TaskbarCreated(uint64_t nowMs);
  bool Trying() const { return round_.Running(); }

 private:
  DesktopRound round_;
};

}  // namespace lumora
