#include "duskwall/visibility.h"

#include <algorithm>

#include "base/text.h"

namespace lumora::host {

bool CoversArea(const Rect& window, const Rect& area) {
  const long long aw = area.width(), ah = area.height();
  if (aw <= 0 || ah <= 0) return false;
  const long long w = std::min(window.right, area.right) - static_cast<long long>(std::max(window.left, area.left));
  const long long h = std::min(window.bottom, area.bottom) - static_cast<long long>(std::max(window.top, area.top));
  if (w <= 0 || h <= 0) return false;
  return w * h * 100 >= aw * ah * kCoverPercent;
}

bool IsShellWindowClass(const std::string& className) {
  static const char* const kShell[] = {"Progman", "WorkerW", "SHELLDLL_DefView", "Shell_TrayWnd",
                                       "Shell_SecondaryTrayWnd", "#32769"};
  const std::string lower = AsciiLower(className);
  for (const char* name : kShell)
    if (lower == AsciiLower(name)) return true;
  return false;
}

Unseen WhyUnseen(const ScreenFacts& facts) {
  if (facts.sessionLocked || facts.notificationState == kStateNotPresent) return Unseen::SessionLocked;
  switch (facts.notificationState) {
    case kStateBusy:
    case kStateD3DFullScreen:
    case kStatePresentation: return Unseen::FullScreenProgram;
    default: break;
  }
  const ForegroundFacts& fg = facts.foreground;
  if (fg.exists && fg.visible && !fg.minimised && !fg.cloaked && !fg.ownProcess && !IsShellWindowClass(fg.className) &&
      CoversArea(fg.rect, facts.primaryWorkArea.width() > 0 && facts.primaryWorkArea.height() > 0
                              ? facts.primaryWorkArea
                              : facts.primaryMonitor))
    return Unseen::Covered;
  return Unseen::No;
}

}  // namespace lumora::host
