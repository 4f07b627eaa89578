#pragma once
// Where the photo desktop goes in the shell's desktop, and when the host tries again: decisions
// that need no window, so they are tested on their own.
//
// The shell keeps its desktop view ("SHELLDLL_DefView", the icons) in one of three layouts:
//   classic  the view is a child of "Progman";
//   raised   the view is a child of a top-level "WorkerW" (Windows 10/11 as soon as a program asks
//            the shell for its wallpaper layer: that is another top-level "WorkerW", behind the
//            view's one and in front of "Progman");
//   layered  the view is a layered child of "Progman" (Windows 11 24H2 and later), and the
//            wallpaper layer is a "WorkerW" child of "Progman" below it.
#include <cstdint>
#include <string>

namespace lumora::host {

enum class ShellLayout { None, Classic, Raised, Layered };

// What the host has read of the shell's windows.
struct ShellFacts {
  bool shell = false;           // "Progman" exists
  bool view = false;            // its view was found (under "Progman" or a top-level "WorkerW")
  bool viewUnderShell = false;  // the view's parent is "Progman"
  bool viewLayered = false;     // the view carries WS_EX_LAYERED
  bool layerInShell = false;    // a "WorkerW" child of "Progman"
  bool layerTopLevel = false;   // a top-level "WorkerW" without the view, behind the view's one
};

// None while the shell or its view is missing (it is starting, or there is none).
ShellLayout ClassifyShell(const ShellFacts& facts);
const char* LayoutName(ShellLayout layout);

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
// auto chooses the view in the classic and raised layouts (the view is an ordinary window whose
// children draw, and the photo sits on the desktop like a picture among the icons), and the
// wallpaper layer in the layered one (what a child of a layered view draws is not certain, while a
// layered sibling placed directly below the view is drawn by the shell's composition).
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
