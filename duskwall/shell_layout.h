#pragma once
// Where the photo desktop goes in the shell's desktop, and when the host tries again: decisions
// that need no window, so they are tested on their own. The layouts of the shell and where a
// window on the desktop goes in each are shared with the widgets (base/shell_layout.h).
#include <cstdint>
#include <string>

#include "base/shell_layout.h"

namespace lumora::host {

using lumora::ClassifyShell;
using lumora::LayoutName;
using lumora::ShellFacts;
using lumora::ShellLayout;

// The "Attach" key of "Glowpane.ini":
//   auto    (or no key) the choice per layout below;
//   view    a child of the view, at the top of its children, in every layout;
//   layer   in the wallpaper layer, behind the icons;
//   bottom  never attached: a top-level window kept at the bottom of the z-order.
enum class AttachMode { Auto, View, Layer, Bottom };
inline constexpr char kKeyAttach[] = "Attach";
// Blanks and case do not matter; an unknown value is taken as auto.
AttachMode ParseAttachMode(const std::string& text);

enum class AttachTarget {
  Wait,          // nothing to attach to yet: try again
  View,          // child of the view, at the top of the view's children
  WorkerLayer,   // child of the top-level wallpaper "WorkerW" (raised)
  LayerInShell,  // a layered child of "Progman", directly below the view (layered)
  TopLevel,      // a top-level window at the bottom of the z-order
};

struct AttachPlan {
  AttachTarget target = AttachTarget::Wait;
  // Send the shell the message that makes it create its wallpaper layer.
  bool askForLayer = false;
};

// layerAsked: the shell was already asked for its layer in this round of attempts; a shell that
// did not make one by the next attempt is taken not to have one (the view is used instead).
//
// auto chooses as for every window on the desktop (DesktopPlaceFor): the view in the classic and
// raised layouts, where the photo sits on the desktop like a picture among the icons, and the
// wallpaper layer below the view in the layered one.
AttachPlan PlanAttach(ShellLayout layout, AttachMode mode, const ShellFacts& facts, bool layerAsked);

// Bursts of display changes, DPI changes, wake-ups and unlocks come as several messages: the
// template is applied again once, when none has come for settle ms, and never later than
// longest ms after the first of the burst.
class Debounce {
 public:
  explicit Debounce(uint64_t settleMs = 1000, uint64_t longestMs = 5000) : settle_(settleMs), longest_(longestMs) {}
  void Note(uint64_t nowMs);
  bool Pending() const { return pending_; }
  // Milliseconds until the burst is due (0 when due now); only while pending.
  uint64_t DelayMs(uint64_t nowMs) const;
  // True once, when the pending burst is due; the caller then applies it.
  bool TakeDue(uint64_t nowMs);

 private:
  uint64_t DueAt() const;
  uint64_t settle_, longest_;
  bool pending_ = false;
  uint64_t first_ = 0, last_ = 0;
};

// The shell restarting over and over (a crash loop, or a program that keeps restarting it) would
// have the host fight it; restarted twice within the window, the host stays top-level until a full
// window has passed without another restart.
class ShellRestarts {
 public:
  explicit ShellRestarts(uint64_t windowMs = 30000) : window_(windowMs) {}
  void Note(uint64_t nowMs);
  bool Holding(uint64_t nowMs) const;
  // While holding: milliseconds until the hold ends.
  uint64_t HoldLeftMs(uint64_t nowMs) const;

 private:
  uint64_t window_;
  int count_ = 0;
  uint64_t last_ = 0, previous_ = 0;
};

}  // namespace lumora::host
