#pragma once
// Whether anybody can see the photo desktop. The host gathers these facts every few seconds and
// pauses both players while the answer is no: nothing is decoded or drawn for nobody.
#include <string>

#include "duskwall/placement.h"

namespace lumora::host {

// What the shell says about the user (its notification state, values as the system numbers them;
// 0 when it cannot be asked).
enum NotificationState : int {
  kStateUnknown = 0,
  kStateNotPresent = 1,       // screen saver, locked, or another user's session in front
  kStateBusy = 2,             // a full-screen program or presentation settings
  kStateD3DFullScreen = 3,    // a full-screen (exclusive) Direct3D program
  kStatePresentation = 4,     // presentation mode
  kStateAcceptsNotifications = 5,
  kStateQuietTime = 6,
  kStateApp = 7,
};

// The window in front, as the rule needs it.
struct ForegroundFacts {
  bool exists = false;
  bool visible = false;
  bool minimised = false;
  bool cloaked = false;     // hidden by the compositor (another virtual desktop, a suspended app)
  bool ownProcess = false;  // ours: the dialog, the menu layer, a tray menu
  std::string className;
  Rect rect;                // screen coordinates, as drawn
};

struct ScreenFacts {
  int notificationState = kStateUnknown;
  bool sessionLocked = false;
  ForegroundFacts foreground;
  Rect primaryMonitor;   // the monitor the photo desktop is on (the primary one unless "Monitor=" says)
  Rect primaryWorkArea;  // that monitor less the taskbar and docked bars: what a maximised window fills
};

// A window hides the desktop when it covers at least this share of the work area of the photo
// desktop's monitor. Measured against the work area, so that a maximised window counts whatever
// the taskbar takes: at 1366 × 768, or 1920 × 1080 at 125–150 %, it leaves 5–7 % of the whole
// monitor free.
inline constexpr int kCoverPercent = 95;

// True when window's part on area is at least kCoverPercent of area.
bool CoversArea(const Rect& window, const Rect& area);

// The shell's own full-screen windows (the desktop behind the icons, the taskbar): in front when
// the user clicks the desktop, which is then exactly what is seen.
bool IsShellWindowClass(const std::string& className);

enum class Unseen {
  No,                 // somebody may see it: play
  SessionLocked,
  FullScreenProgram,  // by the shell's notification state
  Covered,            // by the foreground window
};
Unseen WhyUnseen(const ScreenFacts& facts);

}  // namespace lumora::host
