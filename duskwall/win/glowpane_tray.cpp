// The tray icon and its menu, and the menu layer's two shortcut sets that the menu switches.
#include <windows.h>

#include "base/files.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "duskwall/host_settings.h"
#include "duskwall/menu_layer.h"
#include "duskwall/tray_menu.h"
#include "duskwall/win/glowpane_dlg.h"
#include "duskwall/win/resource.h"

namespace lumora::host {

namespace {

bool IsWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

void CGlowpaneDlg::CreateMenuLayer() {
  const std::string settings = SettingsPath();
  m_bShortCut0 = profile::ReadInt(settings, kSection, kKeyShortCut0, kShortCutDefault);
  m_bShortCut1 = profile::ReadInt(settings, kSection, kKeyShortCut1, kShortCutDefault);
  const std::string conf = m_strShortcutArg.empty() ? std::string() : ShortcutFilePath(m_folder, m_strShortcutArg);
  // Owned by the top-level owner: a child frame as owner would hand it to the shell's window (its
  // top-level ancestor), and it would end with the shell.
  m_pFlashWnd = host::CreateMenuLayer(m_owner, m_folder, m_bShortCut0, m_bShortCut1, conf);
}

void CGlowpaneDlg::OnShortcutState(LPARAM lParam) {
  auto change = ShortcutStateChange(static_cast<long long>(lParam));
  if (!change) return;  // only the two sets exist
  (change->set == 0 ? m_bShortCut0 : m_bShortCut1) = change->on ? 1 : 0;
  SetMenuText(change->set == 0 ? ID_SHORTCUT_BAR : ID_APP_BOX,
              change->set == 0 ? ShortcutBarText(change->on) : AppBoxText(change->on));
  profile::WriteString(SettingsPath(), kSection, change->set == 0 ? kKeyShortCut0 : kKeyShortCut1,
                       SwitchText(change->on));
  if (m_pFlashWnd) m_pFlashWnd->SetShortcutOpen(change->set, change->on);
}

void CGlowpaneDlg::OnShortcutOpen(LPARAM lParam) {
  if (!m_pFlashWnd) return;
  m_pFlashWnd->SetConfPath(ShortcutFilePath(m_folder, std::to_string(ShortcutOpenId(static_cast<long long>(lParam)))));
  m_pFlashWnd->ExecuteShortcut();
}

void CGlowpaneDlg::AddTrayIcon() {
  m_nid = NOTIFYICONDATAW{};
  m_nid.cbSize = sizeof m_nid;
  m_nid.hWnd = m_owner;  // outlives the frame
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_INFO;
  m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
  m_nid.hIcon = m_icon;
  wcsncpy(m_nid.szInfoTitle, W(kBalloonTitle).c_str(), ARRAYSIZE(m_nid.szInfoTitle) - 1);
  wcsncpy(m_nid.szInfo, W(BalloonText(m_background.TakeUnrestorableNotice())).c_str(), ARRAYSIZE(m_nid.szInfo) - 1);
  m_nid.dwInfoFlags = NIIF_INFO;
  // A taskbar that still has the icon (it said it was created without a restart) takes a change.
  m_trayAdded = Shell_NotifyIconW(NIM_ADD, &m_nid) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &m_nid) != FALSE;
}

void CGlowpaneDlg::SetMenuText(int id, const char* text) {
  if (m_menu) ModifyMenuW(m_menu, id, MF_BYCOMMAND | MF_STRING, id, W(text).c_str());
}

void CGlowpaneDlg::OnTrayNotify(LPARAM mouse) {
  switch (static_cast<UINT>(mouse)) {
    case WM_LBUTTONDBLCLK: StartMainProgram(); break;
    case WM_RBUTTONDOWN: ShowTrayMenu(); break;
    case WM_RBUTTONDBLCLK: win::ShowDesktop(); break;
  }
}

void CGlowpaneDlg::ShowTrayMenu() {
  POINT pt;
  GetCursorPos(&pt);
  HMENU popup = GetSubMenu(m_menu, 0);
  if (!popup) return;
  SetMenuDefaultItem(popup, 0, TRUE);
  // The owner, not the frame: a child window cannot be brought to the foreground.
  SetForegroundWindow(m_owner);
  TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, pt.x, pt.y, 0, m_owner, nullptr);
  PostMessageW(m_owner, WM_NULL, 0, 0);  // so the menu closes when the user clicks elsewhere
}

bool CGlowpaneDlg::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case ID_START_MAIN: StartMainProgram(); return true;
    case ID_PHOTO:
      // Greyed while no photo desktop is installed; a command posted from outside obeys that too.
      if (!(GetMenuState(m_menu, ID_PHOTO, MF_BYCOMMAND) & MF_GRAYED)) TogglePhoto();
      return true;
    case ID_SHORTCUT_BAR: ToggleShortcut(0); return true;
    case ID_APP_BOX: ToggleShortcut(1); return true;
    case ID_HELP: {
      std::string url = profile::ReadString(SettingsPath(), kSection, kHelpUrlKey, kDefaultHelpUrl);
      // Only a web address: the shell would run a program named here just as readily.
      if (IsWebAddress(url)) win::ShellOpen(url, SW_SHOWNORMAL);
      return true;
    }
    case ID_EXIT: RequestExit(); return true;
    case IDOK: case IDCANCEL: return true;  // neither key nor the system menu ends the host
  }
  return false;
}

void CGlowpaneDlg::StartMainProgram() {
  std::string path = m_folder + protocol::kMainExe;
  if (files::IsFile(path)) win::StartProgram(path, SW_SHOWNORMAL);
}

void CGlowpaneDlg::TogglePhoto() {
  if (IsWindowVisible(m_hWnd)) {
    m_bPhoto = false;
    ShowWindow(m_hWnd, SW_HIDE);
  } else {
    m_bPhoto = true;
    ShowWindow(m_hWnd, SW_SHOWNA);
  }
  SetMenuText(ID_PHOTO, PhotoCommandText(m_bPhoto));
  profile::WriteString(SettingsPath(), kSection, kKeyPhoto, SwitchText(m_bPhoto));
}

void CGlowpaneDlg::ToggleShortcut(int set) {
  int& value = set == 0 ? m_bShortCut0 : m_bShortCut1;
  value = host::ToggleShortcut(value);
  const bool on = value == 1;
  SetMenuText(set == 0 ? ID_SHORTCUT_BAR : ID_APP_BOX, set == 0 ? ShortcutBarText(on) : AppBoxText(on));
  profile::WriteString(SettingsPath(), kSection, set == 0 ? kKeyShortCut0 : kKeyShortCut1, SwitchText(on));
  if (m_pFlashWnd) m_pFlashWnd->SetShortcutOpen(set, on);
}

}  // namespace lumora::host
