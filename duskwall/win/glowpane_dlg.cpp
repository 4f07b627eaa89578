#include "duskwall/win/glowpane_dlg.h"

#include <wtsapi32.h>

#include "base/paths.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "duskwall/background.h"
#include "duskwall/host_settings.h"
#include "duskwall/startup.h"
#include "duskwall/tray_menu.h"
#include "duskwall/win/glowpane_owner.h"
#include "duskwall/win/resource.h"
#include "duskwall/win/wallpaper_mark.h"
#include "packages/pending_updates.h"

// The host's run: its hidden top-level window, the frame's start-up and messages, the exit. What
// it does on the shell's desktop is decided by the attach machine (duskwall/attach_machine.h) and
// carried out in glowpane_attach.cpp; the template and the player are in glowpane_template.cpp,
// the tray and the shortcut sets in glowpane_tray.cpp.

namespace lumora::host {

namespace {

// Sent by the shell to every top-level window when the taskbar is (re)created: the shell has
// started again (or for the first time after the host), so the tray icon is added again and the
// frame attached to the new desktop.
const UINT WM_TASKBAR_CREATED = RegisterWindowMessageW(L"TaskbarCreated");

constexpr wchar_t kOwnerClass[] = L"LumoraGlowpaneOwner";

}  // namespace

CGlowpaneDlg::CGlowpaneDlg(std::string shortcutArg)
    : CDialog(IDD_GLOWPANE_DIALOG), m_strShortcutArg(std::move(shortcutArg)) {}

std::string CGlowpaneDlg::SettingsPath() const { return JoinPath(m_folder, kSettingsFile); }

void CGlowpaneDlg::Run() {
  m_folder = win::ProgramFolder();
  m_icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  if (!CreateOwner() || !Create(nullptr)) {
    if (m_owner) DestroyWindow(m_owner);
    m_owner = nullptr;
    return;
  }
  MSG msg;
  while (m_attach.Running()) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;  // WM_QUIT: the suite asks the host to end
    if (PreTranslateMessage(msg)) continue;
    if (m_hWnd && IsDialogMessageW(m_hWnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Shutdown();
}

bool CGlowpaneDlg::CreateOwner() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = m_icon;
  wc.lpszClassName = kOwnerClass;
  RegisterClassW(&wc);
  // Top-level and never shown: no taskbar button, but every broadcast reaches it.
  m_owner = CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerClass, L"Lumora", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            wc.hInstance, this);
  if (!m_owner) return false;
  WTSRegisterSessionNotification(m_owner, NOTIFY_FOR_THIS_SESSION);
  SetTimer(m_owner, kWatchTimer, kWatchMs, nullptr);
  return true;
}

LRESULT CALLBACK CGlowpaneDlg::OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created = reinterpret_cast<CGlowpaneDlg*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->m_owner = hwnd;  // its messages come before CreateWindowExW returns
  }
  auto* self = reinterpret_cast<CGlowpaneDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || msg == WM_NCCREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
  try {
    return self->OnOwnerMessage(msg, wParam, lParam);
  } catch (...) {
    return 0;  // never let an exception unwind through the system's code
  }
}

LRESULT CGlowpaneDlg::OnOwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TASKBAR_CREATED && WM_TASKBAR_CREATED != 0) {
    Carry(m_attach.TaskbarCreated(Now(), win::FindShellWindow() != m_shell));
    return 0;
  }
  switch (msg) {
    case WM_TRAY_NOTIFY: OnTrayNotify(lParam); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
    case WM_CLOSE: RequestExit(); return 0;
    case WM_ENDSESSION:
      // Logoff or shutdown reaches top-level windows only, so the owner hears it also while the
      // frame sits in the shell's desktop; the process may end any moment after this.
      Carry(m_attach.SessionEnded(wParam != FALSE));
      return 0;
    case WM_DISPLAYCHANGE: case WM_DPICHANGED: Carry(m_attach.DisplayChanged(Now())); return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) Carry(m_attach.DisplayChanged(Now()));
      return TRUE;
    case WM_WTSSESSION_CHANGE:
      if (wParam == WTS_SESSION_UNLOCK) Carry(m_attach.DisplayChanged(Now()));
      return 0;
    case WM_REMAKE_FRAME:
      // The shell took the frame with it: made again, top-level until the next attach.
      Carry(m_attach.FrameDue());
      return 0;
    case WM_TIMER: OnOwnerTimer(wParam); return 0;
  }
  return DefWindowProcW(m_owner, msg, wParam, lParam);
}

void CGlowpaneDlg::RequestExit() { Carry(m_attach.ExitAsked()); }

BOOL CGlowpaneDlg::OnInitDialog() {
  const bool first = !m_attach.Started();
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  const std::string settings = SettingsPath();

  if (first) {
    // Before anything is loaded from "Menu" (the placeholder among them), so every file there can
    // be replaced.
    FinishPendingUpdates(m_folder);
    m_attach.SetMode(ParseAttachMode(profile::ReadString(settings, kSection, kKeyAttach, "auto")));
  }

  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);  // no taskbar button, no Alt+Tab
  m_parent = nullptr;
  SetWindowPos(m_hWnd, DesktopInsertAfter(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Carry(m_attach.FrameMade(Now()));
  // Found by the suite from here on (the updaters look for it): attached already where the
  // shell's view is there.
  win::SetIdentity(m_hWnd, protocol::kPropHost);
  if (first) {
    win::StartProgram(m_folder + protocol::kUpdaterExe, SW_SHOWNORMAL);
    win::StartProgram(m_folder + protocol::kMenuUpdaterExe, SW_HIDE);
  }

  // The frame is made again after a shell restart: the key always names the current one.
  profile::WriteString(settings, kSection, kKeyHwnd,
                       HandleText(static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_hWnd))));
  if (first) {
    SaveUserWallpaper();
    m_menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    m_bPhoto = profile::ReadInt(settings, kSection, kKeyPhoto, kPhotoDefault) != 0;
    if (!m_bPhoto) SetMenuText(ID_PHOTO, PhotoCommandText(false));
  }

  CreatePhotoMovie();
  if (!ApplyTemplate(kWallpaperFolder)) m_bPhoto = false;
  else if (m_bPhoto && !IsWindowVisible(m_hWnd)) ShowWindow(m_hWnd, SW_SHOWNA);

  if (first) {
    CreateMenuLayer();
    if (ShortcutShowsEnableText(m_bShortCut0)) SetMenuText(ID_SHORTCUT_BAR, ShortcutBarText(false));
    if (ShortcutShowsEnableText(m_bShortCut1)) SetMenuText(ID_APP_BOX, AppBoxText(false));
    AddTrayIcon();
  }
  return TRUE;
}

bool CGlowpaneDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_TRAY_NOTIFY) {
    OnTrayNotify(lParam);
    result = 0;
    return true;
  }
  if (msg == protocol::WM_SHORTCUT_OPEN) {
    OnShortcutOpen(lParam);
    result = 0;
    return true;
  }
  if (msg == protocol::WM_SHORTCUT_STATE) {
    OnShortcutState(lParam);
    result = 0;
    return true;
  }
  if (msg == protocol::WM_DESKTOP_RELOAD) {
    Carry(m_attach.ReloadAsked());
    result = 0;
    return true;
  }
  if (msg == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    // A switched-off photo desktop never becomes visible, whoever asks.
    if (!m_bPhoto) pos->flags &= ~SWP_SHOWWINDOW;
    // Top-level, the frame stays in front of the shell's desktop and behind everything else.
    if (!m_parent && !(pos->flags & SWP_NOZORDER) && m_attach.Started()) {
      pos->hwndInsertAfter = DesktopInsertAfter();
    }
    return false;
  }
  if (msg == WM_ENDSESSION) {
    // Logoff or shutdown: the process may end at any moment after this, without OnDestroy.
    Carry(m_attach.SessionEnded(wParam != FALSE));
    result = 0;
    return true;
  }
  if (msg == WM_DISPLAYCHANGE || msg == WM_DPICHANGED) {
    Carry(m_attach.DisplayChanged(Now()));  // a top-level frame hears these too; the burst is applied once
    result = 0;
    return true;
  }
  return false;
}

bool CGlowpaneDlg::PreTranslateMessage(MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.wParam == VK_RETURN) return true;
  return msg.wParam == VK_ESCAPE && !m_bFullScreen;  // a full-screen movie still gets Escape
}

void CGlowpaneDlg::SaveUserWallpaper() { m_strWallpaper = m_background.Take(m_folder); }

void CGlowpaneDlg::CloseWidgets() {
  for (HWND w : win::FindVisibleTopLevel(protocol::kPropMiniBrowser)) PostMessageW(w, WM_QUIT, 0, 0);
  for (HWND w : win::FindSuiteWindows(protocol::kPropClip)) PostMessageW(w, WM_QUIT, 0, 0);
}

void CGlowpaneDlg::RestoreWallpaper(bool sessionEnding) {
  if (m_background.PutBack(sessionEnding)) m_strWallpaper = kNoWallpaper;
}

void CGlowpaneDlg::OnDestroy() {
  win::RemoveIdentity(m_hWnd, protocol::kPropHost);
  // Destroyed by anyone but the host (the shell's window went, taking its children), or by the
  // host to make it again top-level: the host carries on and makes the frame again; nothing is
  // restored. In the exit sequence, or once the session ends, nothing is made again.
  Carry(m_attach.FrameDestroyed());
}

void CGlowpaneDlg::Shutdown() {
  m_attach.ShutdownStarted();
  CloseWidgets();
  StopTimer();
  if (m_trayAdded) Shell_NotifyIconW(NIM_DELETE, &m_nid);
  m_trayAdded = false;
  m_pFlashWnd.reset();
  m_flash.reset();  // the control goes before OLE does
  if (m_hWnd) DestroyWindow(m_hWnd);
  RestoreWallpaper();
  if (m_menu) DestroyMenu(m_menu);
  m_menu = nullptr;
  if (m_owner) {
    WTSUnRegisterSessionNotification(m_owner);
    DestroyWindow(m_owner);
    m_owner = nullptr;
  }
}

}  // namespace lumora::host
