// Attaching the frame to the shell's desktop: the steps of the attach machine carried out on the
// windows, and the owner's timers that drive it.
#include <windows.h>

#include "base/monitors.h"
#include "base/protocol.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "duskwall/frame_plan.h"
#include "duskwall/win/glowpane_dlg.h"
#include "duskwall/win/glowpane_owner.h"

namespace lumora::host {

namespace {

// The message with which the shell is asked for its wallpaper layer, with the arguments the shell
// itself sends.
constexpr UINT kAskForLayer = 0x052C;

UINT TimerMs(unsigned long long ms) { return static_cast<UINT>(ms > USER_TIMER_MINIMUM ? ms : USER_TIMER_MINIMUM); }

}  // namespace

// A step that reports back does so at once, so its answer is carried out before the next step.
void CGlowpaneDlg::Carry(const AttachActions& actions) {
  for (const AttachAction& a : actions) {
    switch (a.step) {
      case AttachStep::ReadShell:
        // Read afresh at every attempt: the shell may be starting, restarting or raising its view.
        m_desk = win::ReadShellDesktop();
        m_shell = m_desk.shell;
        Carry(m_attach.ShellRead(Now(), win::FactsOf(m_desk)));
        break;
      case AttachStep::AskForLayer:
        if (m_desk.shell) {
          DWORD_PTR ignored = 0;
          SendMessageTimeoutW(m_desk.shell, kAskForLayer, 0xD, 1, SMTO_NORMAL, 1000, &ignored);
        }
        break;
      case AttachStep::StartPlaceholder: win::ShellOpen(m_folder + protocol::kPlaceholderExe, SW_SHOWNORMAL); break;
      case AttachStep::Attach: Carry(m_attach.AttachResult(AttachTo(a.target))); break;
      case AttachStep::HoldTopLevel: PlaceWindow(DesktopInsertAfter()); break;
      case AttachStep::RemakeFrame:
        // A fresh top-level window has none of the child's state (some systems draw a window moved
        // out of another process's window not at all); OnDestroy reports the frame gone.
        if (m_hWnd) DestroyWindow(m_hWnd);
        break;
      case AttachStep::ForgetFrame:
        // The old window is let go of now, as the rest of its destruction may come after the new
        // frame exists.
        if (m_hWnd && IsWindow(m_hWnd)) SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
        m_hWnd = nullptr;
        StopTimer();
        m_flash.reset();
        m_parent = nullptr;
        break;
      case AttachStep::MakeFrameLater: PostMessageW(m_owner, WM_REMAKE_FRAME, 0, 0); break;
      case AttachStep::MakeFrame: Create(nullptr); break;  // top-level until it attaches
      case AttachStep::SetAttachTimer: SetTimer(m_owner, kAttachTimer, TimerMs(a.ms), nullptr); break;
      case AttachStep::KillAttachTimer: KillTimer(m_owner, kAttachTimer); break;
      case AttachStep::SetHoldTimer: SetTimer(m_owner, kHoldTimer, TimerMs(a.ms), nullptr); break;
      case AttachStep::SetSettleTimer: SetTimer(m_owner, kSettleTimer, TimerMs(a.ms), nullptr); break;
      case AttachStep::KillTimers:
        for (UINT_PTR id : {kAttachTimer, kHoldTimer, kSettleTimer}) KillTimer(m_owner, id);
        break;
      case AttachStep::ApplyTemplate: ReapplyTemplate(); break;
      case AttachStep::Reload: Reload(); break;
      case AttachStep::AddTrayIcon: AddTrayIcon(); break;
      case AttachStep::RestoreWallpaper: RestoreWallpaper(true); break;
      case AttachStep::EndRun:
        EndMenu();  // the tray menu's own loop, if open, returns first
        if (m_owner) PostMessageW(m_owner, WM_NULL, 0, 0);  // wake the loop
        break;
    }
  }
}

void CGlowpaneDlg::OnOwnerTimer(UINT_PTR id) {
  if (id != kWatchTimer) KillTimer(m_owner, id);  // one shot: the machine sets the next
  switch (id) {
    case kAttachTimer: Carry(m_attach.AttachTimer(Now())); break;
    case kHoldTimer: Carry(m_attach.HoldTimer(Now())); break;
    case kSettleTimer: Carry(m_attach.SettleTimer(Now(), m_parent && IsWindow(m_parent))); break;
    case kWatchTimer:
      // A frame whose handle went without a WM_DESTROY (its parent's process ended), or one that
      // could not be made before.
      if (m_hWnd && !IsWindow(m_hWnd)) Carry(m_attach.FrameDestroyed());
      else if (!m_hWnd) Carry(m_attach.FrameDue());
      // Monitors plugged, unplugged, moved or another made primary without a message heard: a
      // display change like WM_DISPLAYCHANGE, gathered with any that are still settling.
      else if (m_hasPlace && !m_attach.Settling() && !SameMonitorLayout(ListMonitors(), m_monitors))
        Carry(m_attach.DisplayChanged(Now()));
      break;
  }
}

// True when the frame is a child of the target's window now.
bool CGlowpaneDlg::AttachTo(AttachTarget target) {
  HWND parent = target == AttachTarget::View ? m_desk.view
                : target == AttachTarget::WorkerLayer ? m_desk.layer
                : target == AttachTarget::LayerInShell ? m_desk.shell
                                                       : nullptr;
  const HWND view = m_desk.view;
  if (!parent || !m_hWnd) return false;
  const bool layered = target == AttachTarget::LayerInShell;
  LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~WS_POPUP) | WS_CHILD);
  LONG_PTR ex = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, layered ? (ex | WS_EX_LAYERED) : (ex & ~WS_EX_LAYERED));
  // A layered child draws only with its attributes set (Windows 8 and later, with the manifest's
  // entry for them).
  if (layered) SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
  if (!SetParent(m_hWnd, parent)) {
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, ex);
    return false;
  }
  m_parent = parent;
  // In the view: at the top of its children. In "Progman": directly below the view, so above the
  // shell's own wallpaper layer. In the raised layer: the top of its children.
  PlaceWindow(layered && view ? view : HWND_TOP);
  return true;
}

// Top-level, the frame keeps just in front of the shell's desktop window, so it shows on the
// desktop behind every program; without a shell, at the bottom.
HWND CGlowpaneDlg::DesktopInsertAfter() const { return win::DesktopInsertAfter(m_hWnd); }

void CGlowpaneDlg::PlaceWindow(HWND insertAfter) {
  if (!m_hWnd) return;
  UINT flags = SWP_NOACTIVATE | (insertAfter ? 0 : SWP_NOZORDER);
  if (!m_hasPlace) {
    SetWindowPos(m_hWnd, insertAfter, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  // The placement is on the virtual screen; the parent may span it all, from a negative origin.
  POINT client{0, 0};
  if (m_parent) ClientToScreen(m_parent, &client);
  const Rect r = InClient(m_place, client.x, client.y);
  SetWindowPos(m_hWnd, insertAfter, r.left, r.top, r.width(), r.height(), flags);
}

}  // namespace lumora::host
