#include "ui/win/desktop_widget.h"

#include "base/win/shell_windows.h"

namespace lumora::win {

namespace {

constexpr wchar_t kListenerClass[] = L"LumoraDesktopWidgetListener";
constexpr UINT_PTR kPlaceTimer = 1, kOrderTimer = 2;
constexpr UINT kOrderWatchMs = 1000;

const UINT WM_TASKBAR_CREATED = RegisterWindowMessageW(L"TaskbarCreated");

uint64_t Now() { return GetTickCount64(); }

HWND ParentOf(HWND hwnd) {
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  return parent == GetDesktopWindow() ? nullptr : parent;
}

}  // namespace

void CDesktopPlacement::Start(HWND widget) {
  Stop();
  m_widget = widget;
  WNDCLASSW wc{};
  wc.lpfnWndProc = ListenerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kListenerClass;
  RegisterClassW(&wc);
  // Top-level and never shown: no taskbar button, but the shell's broadcast reaches it.
  m_listener = CreateWindowExW(WS_EX_TOOLWINDOW, kListenerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               wc.hInstance, nullptr);
  if (m_listener) SetWindowLongPtrW(m_listener, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Carry(m_placer.Start(Now()));
}

void CDesktopPlacement::Stop() {
  if (m_listener) {
    SetWindowLongPtrW(m_listener, GWLP_USERDATA, 0);
    DestroyWindow(m_listener);
  }
  m_listener = nullptr;
}

LRESULT CALLBACK CDesktopPlacement::ListenerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CDesktopPlacement*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    if (msg == WM_TASKBAR_CREATED && WM_TASKBAR_CREATED != 0) {
      self->Carry(self->m_placer.TaskbarCreated(Now()));
      return 0;
    }
    if (msg == WM_TIMER && wParam == kOrderTimer) {
      self->KeepInFront();
      return 0;
    }
    if (msg == WM_TIMER && wParam == kPlaceTimer) {
      KillTimer(hwnd, kPlaceTimer);  // one shot: the placer sets the next
      self->Carry(self->m_placer.Timer(Now()));
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CDesktopPlacement::Carry(const PlacerActions& actions) {
  for (const PlacerAction& a : actions) {
    switch (a.step) {
      case PlacerStep::Place: Carry(m_placer.Placed(Now(), PlaceNow())); break;
      case PlacerStep::SetTimer:
        if (m_listener) SetTimer(m_listener, kPlaceTimer, static_cast<UINT>(a.ms), nullptr);
        break;
      case PlacerStep::KillTimer:
        if (m_listener) KillTimer(m_listener, kPlaceTimer);
        break;
      case PlacerStep::WatchOrder:
        if (m_listener) SetTimer(m_listener, kOrderTimer, kOrderWatchMs, nullptr);
        break;
      case PlacerStep::StopWatch:
        if (m_listener) KillTimer(m_listener, kOrderTimer);
        break;
    }
  }
}

// Where the widget is now; a place the shell's window refused counts as none (tried again).
WidgetPlace CDesktopPlacement::PlaceNow() {
  if (!m_widget || !IsWindow(m_widget)) return WidgetPlace::View;  // gone: nothing more to try
  const ShellDesktop desk = ReadShellDesktop();
  const WidgetPlace want = WidgetPlaceFor(FactsOf(desk));
  HWND parent = want == WidgetPlace::View ? desk.view : want == WidgetPlace::InShell ? desk.shell : nullptr;
  if (ParentOf(m_widget) != parent) {
    RECT rc;
    GetWindowRect(m_widget, &rc);
    if (!SetParent(m_widget, parent)) return m_place = WidgetPlace::TopLevel;
    POINT corner{rc.left, rc.top};  // the same place on the screen
    if (parent) ScreenToClient(parent, &corner);
    SetWindowPos(m_widget, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_place = want;
  switch (want) {
    case WidgetPlace::View:
    case WidgetPlace::InShell:
      SetWindowPos(m_widget, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case WidgetPlace::InFrontOfDesktop:
      SetWindowPos(m_widget, DesktopInsertAfter(m_widget), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case WidgetPlace::TopLevel: break;
  }
  return m_place;
}

// The shell's desktop window came in front of the widget (the desktop shown, or raised by its own
// activation): the widget goes back just in front of it.
void CDesktopPlacement::KeepInFront() {
  if (m_place != WidgetPlace::InFrontOfDesktop || !IsWindow(m_widget)) return;
  const ShellDesktop desk = ReadShellDesktop();
  HWND desktop = desk.view ? GetAncestor(desk.view, GA_ROOT) : desk.shell;
  if (!desktop) return;
  for (HWND w = GetWindow(m_widget, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == desktop) return;  // still behind the widget
  SetWindowPos(m_widget, DesktopInsertAfter(m_widget), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CDesktopPlacement::KeepOrder(WINDOWPOS* pos) const {
  if (!pos || m_place != WidgetPlace::InFrontOfDesktop || (pos->flags & SWP_NOZORDER)) return;
  pos->hwndInsertAfter = DesktopInsertAfter(m_widget);
}

}  // namespace lumora::win
