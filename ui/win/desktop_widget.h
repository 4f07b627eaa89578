#pragma once
// Keeps a desktop widget (a web clip) where the shell's layout shows it, as the shell starts,
// restarts and shows its view: placed at once, again on every "TaskbarCreated" (heard by a hidden
// top-level window of the widget's own, since a window inside the shell's hears no broadcast), and
// on a timer while its place is not final (base/desktop_round.h has the rules).
#include <windows.h>

#include "base/desktop_round.h"

namespace lumora::win {

class CDesktopPlacement {
 public:
  CDesktopPlacement() = default;
  ~CDesktopPlacement() { Stop(); }
  CDesktopPlacement(const CDesktopPlacement&) = delete;
  CDesktopPlacement& operator=(const CDesktopPlacement&) = delete;

  // Places widget (a window of this process, top-level at first); its position is then in the
  // parent's client coordinates, and later moves keep its place on the screen.
  void Start(HWND widget);
  void Stop();
  // From the widget's WM_WINDOWPOSCHANGING: in front of the desktop it stays just there when shown,
  // activated or raised, behind every program.
  void KeepOrder(WINDOWPOS* pos) const;
  WidgetPlace Where() const { return m_place; }

 private:
  static LRESULT CALLBACK ListenerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Carry(const PlacerActions& actions);
  WidgetPlace PlaceNow();
  void KeepInFront();

  HWND m_widget = nullptr;
  HWND m_listener = nullptr;
  DesktopPlacer m_placer;
  WidgetPlace m_place = WidgetPlace::TopLevel;
};

}  // namespace lumora::win
