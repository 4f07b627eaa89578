#include "duskwall/win/glowpane_dlg.h"

#include <algorithm>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "duskwall/background.h"
#include "duskwall/flash_call.h"
#include "duskwall/host_settings.h"
#include "duskwall/menu_layer.h"
#include "duskwall/placement.h"
#include "duskwall/startup.h"
#include "duskwall/tray_menu.h"
#include "duskwall/win/resource.h"
#include "duskwall/win/screen_facts.h"
#include "duskwall/win/wallpaper_mark.h"
#include "imaging/image_codec.h"
#include "packages/pending_updates.h"

namespace lumora::host {

namespace {

// Sent by the shell to every top-level window when the taskbar is (re)created: the tray icon must
// be added again, or it is lost after the shell restarts or when the host started before it.
const UINT WM_TASKBAR_CREATED = RegisterWindowMessageW(L"TaskbarCreated");

HWND FindShellView(HWND parent) { return FindWindowExW(parent, nullptr, protocol::kShellViewClass, nullptr); }

BOOL CALLBACK FindViewInWorker(HWND hwnd, LPARAM lParam) {
  wchar_t cls[32];
  if (GetClassNameW(hwnd, cls, 32) && wcscmp(cls, L"WorkerW") == 0) {
    if (HWND view = FindShellView(hwnd)) {
      *reinterpret_cast<HWND*>(lParam) = view;
      return FALSE;
    }
  }
  return TRUE;
}

// Newer shells keep the desktop view under one of their "WorkerW" windows instead of "Progman".
HWND FindShellViewUnderWorkers() {
  HWND view = nullptr;
  EnumWindows(FindViewInWorker, reinterpret_cast<LPARAM>(&view));
  return view;
}

// A window region of the rectangles (window coordinates); null for none.
HRGN RegionOf(const std::vector<Rect>& rects) {
  std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  rd->rdh.dwSize = sizeof(RGNDATAHEADER);
  rd->rdh.iType = RDH_RECTANGLES;
  rd->rdh.nCount = static_cast<DWORD>(rects.size());
  rd->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  RECT bounds{0, 0, 0, 0};
  auto* out = reinterpret_cast<RECT*>(rd->Buffer);
  for (size_t i = 0; i < rects.size(); ++i) {
    out[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
    bounds.right = std::max<LONG>(bounds.right, rects[i].right);
    bounds.bottom = std::max<LONG>(bounds.bottom, rects[i].bottom);
  }
  rd->rdh.rcBound = bounds;
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
}

void SetSystemWallpaper(const std::string& path) {
  std::wstring w = W(path);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
}

bool IsWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

}  // namespace

CGlowpaneDlg::CGlowpaneDlg(std::string shortcutArg)
    : CDialog(IDD_GLOWPANE_DIALOG), m_strShortcutArg(std::move(shortcutArg)) {}

std::string CGlowpaneDlg::SettingsPath() const { return JoinPath(m_folder, kSettingsFile); }

BOOL CGlowpaneDlg::OnInitDialog() {
  m_folder = win::ProgramFolder();
  m_icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  win::SetIdentity(m_hWnd, protocol::kPropHost);

  // Before anything is loaded from "Menu", so every file there can be replaced.
  FinishPendingUpdates(m_folder);
  win::StartProgram(m_folder + protocol::kUpdaterExe, SW_SHOWNORMAL);
  win::StartProgram(m_folder + protocol::kMenuUpdaterExe, SW_HIDE);

  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);  // no taskbar button, no Alt+Tab
  SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  AttachToDesktop();

  const std::string settings = SettingsPath();
  profile::WriteString(settings, kSection, kKeyHwnd,
                       HandleText(static_cast<LONG>(reinterpret_cast<LONG_PTR>(m_hWnd))));
  SaveUserWallpaper();

  m_menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
  m_bPhoto = profile::ReadInt(settings, kSection, kKeyPhoto, kPhotoDefault) != 0;
  if (!m_bPhoto) SetMenuText(ID_PHOTO, PhotoCommandText(false));

  CreatePhotoMovie();
  if (!ApplyTemplate(kWallpaperFolder)) m_bPhoto = false;

  CreateMenuLayer();
  if (ShortcutShowsEnableText(m_bShortCut0)) SetMenuText(ID_SHORTCUT_BAR, ShortcutBarText(false));
  if (ShortcutShowsEnableText(m_bShortCut1)) SetMenuText(ID_APP_BOX, AppBoxText(false));

  AddTrayIcon();
  return TRUE;
}

void CGlowpaneDlg::AttachToDesktop() {
  HWND shell = win::FindShellWindow();
  if (!shell) return;  // no shell: the dialog stays a top-level window
  HWND view = FindShellView(shell);
  // The shell may still be starting: show the placeholder while we wait for its view. The wait
  // is bounded; a shell that keeps its view elsewhere must not stop the host from starting.
  for (int attempt = 0; !view && attempt < kAttachAttempts; ++attempt) {
    win::ShellOpen(m_folder + protocol::kPlaceholderExe, SW_SHOWNORMAL);
    if ((view = FindShellView(shell)) != nullptr) break;
    Sleep(kAttachWaitMs);
    view = FindShellView(shell);
  }
  if (!view) view = FindShellViewUnderWorkers();
  if (view) SetParent(m_hWnd, view);
}

void CGlowpaneDlg::SaveUserWallpaper() { m_strWallpaper = TakeUserWallpaper(SettingsPath(), m_folder); }

void CGlowpaneDlg::CreatePhotoMovie() {
  RECT rc{8, 4, 8 + 297, 4 + 178};
  MapDialogRect(m_hWnd, &rc);
  m_flash = CreateChosenPlayer(SettingsPath(), m_hWnd, IDC_SHOCKWAVEFLASH, rc,
                               [this](const std::string& r) { return OnFlashCall(r); });
}

bool CGlowpaneDlg::ApplyTemplate(const std::string& folderName) {
  const std::string folder = JoinPath(m_folder, folderName);
  if (!files::IsFile(JoinPath(folder, kTemplateInfo))) {
    EnableMenuItem(m_menu, ID_PHOTO, MF_BYCOMMAND | MF_GRAYED);
    return false;
  }
  EnableMenuItem(m_menu, ID_PHOTO, MF_BYCOMMAND | MF_ENABLED);
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  TemplateFiles tf = FilesForScreen(cx);
  m_strConfig = tf.placement;
  Rect rect = ReadPlacement(JoinPath(folder, tf.placement), cx, cy);

  SetWindowRgn(m_hWnd, nullptr, TRUE);
  POINT origin{rect.left, rect.top};  // screen coordinates; the view's origin is normally the screen's
  if (HWND parent = GetParent(m_hWnd)) ScreenToClient(parent, &origin);
  MoveWindow(m_hWnd, origin.x, origin.y, rect.width(), rect.height(), TRUE);

  if (auto picture = LoadImageFile(JoinPath(folder, tf.background))) {
    if (ComposeBackground(*picture, cx, cy, rect, folder)) SetSystemWallpaper(JoinPath(folder, kBackgroundFile));
  }
  if (auto mask = LoadImageFile(JoinPath(folder, kMaskFile))) {
    // The system owns the region once it is set.
    if (HRGN rgn = RegionOf(MaskRegion(*mask, rect.width(), rect.height())))
      if (!SetWindowRgn(m_hWnd, rgn, TRUE)) DeleteObject(rgn);
  }
  if (m_flash) {
    m_flash->Move(rect.width(), rect.height());
    m_flash->Load(folder, m_strConfig);
    m_bPlaying = true;  // a movie plays once loaded: the next check pauses it again if unseen
  }
  StartTimer();
  return true;
}

void CGlowpaneDlg::CreateMenuLayer() {
  const std::string settings = SettingsPath();
  m_bShortCut0 = profile::ReadInt(settings, kSection, kKeyShortCut0, kShortCutDefault);
  m_bShortCut1 = profile::ReadInt(settings, kSection, kKeyShortCut1, kShortCutDefault);
  const std::string conf = m_strShortcutArg.empty() ? std::string() : ShortcutFilePath(m_folder, m_strShortcutArg);
  m_pFlashWnd = host::CreateMenuLayer(m_hWnd, m_folder, m_bShortCut0, m_bShortCut1, conf);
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

void CGlowpaneDlg::AddTrayIcon() {
  m_nid = NOTIFYICONDATAW{};
  m_nid.cbSize = sizeof m_nid;
  m_nid.hWnd = m_hWnd;
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_INFO;
  m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
  m_nid.hIcon = m_icon;
  wcsncpy(m_nid.szInfoTitle, W(kBalloonTitle).c_str(), ARRAYSIZE(m_nid.szInfoTitle) - 1);
  wcsncpy(m_nid.szInfo, W(kBalloonText).c_str(), ARRAYSIZE(m_nid.szInfo) - 1);
  m_nid.dwInfoFlags = NIIF_INFO;
  m_trayAdded = Shell_NotifyIconW(NIM_ADD, &m_nid) != FALSE;
}

void CGlowpaneDlg::SetMenuText(int id, const char* text) {
  if (m_menu) ModifyMenuW(m_menu, id, MF_BYCOMMAND | MF_STRING, id, W(text).c_str());
}

bool CGlowpaneDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_TRAY_NOTIFY) {
    OnTrayNotify(lParam);
    result = 0;
    return true;
  }
  if (msg == protocol::WM_SHORTCUT_OPEN) {
    if (m_pFlashWnd) {
      m_pFlashWnd->SetConfPath(ShortcutFilePath(m_folder, std::to_string(ShortcutOpenId(static_cast<long long>(lParam)))));
      m_pFlashWnd->ExecuteShortcut();
    }
    result = 0;
    return true;
  }
  if (msg == protocol::WM_SHORTCUT_STATE) {
    OnShortcutState(lParam);
    result = 0;
    return true;
  }
  if (msg == protocol::WM_DESKTOP_RELOAD) {
    Reload();
    result = 0;
    return true;
  }
  if (msg == WM_WINDOWPOSCHANGING) {
    // A switched-off photo desktop never becomes visible, whoever asks.
    if (!m_bPhoto) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
    return false;
  }
  if (msg == WM_ENDSESSION) {
    // Logoff or shutdown: the process may end at any moment after this, without OnDestroy.
    if (wParam) RestoreWallpaper(true);
    result = 0;
    return true;
  }
  if (msg == WM_TASKBAR_CREATED && WM_TASKBAR_CREATED != 0 && m_hWnd) {
    AddTrayIcon();
    return false;
  }
  return false;
}

bool CGlowpaneDlg::PreTranslateMessage(MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.wParam == VK_RETURN) return true;
  return msg.wParam == VK_ESCAPE && !m_bFullScreen;  // a full-screen movie still gets Escape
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
  SetForegroundWindow(m_hWnd);
  TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, pt.x, pt.y, 0, m_hWnd, nullptr);
  PostMessageW(m_hWnd, WM_NULL, 0, 0);  // so the menu closes when the user clicks elsewhere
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
    case ID_EXIT: EndDialog(IDOK); return true;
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

void CGlowpaneDlg::Reload() {
  StopTimer();
  if (m_flash) m_flash->Unload(m_folder + kEmptyMovie);  // lets go of the template's files
  const bool wasVisible = IsWindowVisible(m_hWnd) != FALSE;
  ShowWindow(m_hWnd, SW_HIDE);
  if (!ApplyTemplate(kWallpaperFolder)) return;
  if (!wasVisible) TogglePhoto();
  ShowWindow(m_hWnd, SW_SHOWNA);
}

void CGlowpaneDlg::StartTimer() {
  StopTimer();
  m_nTimer = static_cast<INT_PTR>(SetTimer(m_hWnd, kVisibilityTimerId, kVisibilityPeriodMs, nullptr));
  if (m_nTimer == 0) m_nTimer = -1;
}

void CGlowpaneDlg::StopTimer() {
  if (m_nTimer != -1) KillTimer(m_hWnd, kVisibilityTimerId);
  m_nTimer = -1;
}

void CGlowpaneDlg::OnTimer(UINT_PTR id) {
  if (id == kVisibilityTimerId) CheckVisibility();
}

void CGlowpaneDlg::CheckVisibility() {
  if (m_bFullScreen) return;
  bool visible = false;
  if (IsWindowVisible(m_hWnd)) {
    HDC dc = GetDC(m_hWnd);
    RECT clip;
    visible = GetClipBox(dc, &clip) != NULLREGION;
    ReleaseDC(m_hWnd, dc);
    // A composited desktop reports no covering window in the clip box: ask what is in front.
    if (visible) visible = WhyUnseen(ReadScreenFacts()) == Unseen::No;
  }
  if (visible == m_bPlaying) return;
  m_bPlaying = visible;
  if (m_flash) m_flash->Call(InvokeRequest(visible ? "run" : "pause"));
}

std::string CGlowpaneDlg::OnFlashCall(const std::string& request) {
  FlashCallAnswer answer = AnswerPhotoMovieCall(request);
  if (answer.understood) {
    m_bFullScreen = answer.fullScreen;
    if (!m_bPlaying) {
      m_bPlaying = true;
      if (m_flash) m_flash->Call(InvokeRunAfterFullScreen());
    }
  }
  return answer.returnValue;
}

void CGlowpaneDlg::CloseWidgets() {
  for (HWND w : win::FindVisibleTopLevel(protocol::kPropMiniBrowser)) PostMessageW(w, WM_QUIT, 0, 0);
  for (HWND w : win::FindShellDescendants(protocol::kPropClip)) PostMessageW(w, WM_QUIT, 0, 0);
}

void CGlowpaneDlg::RestoreWallpaper(bool sessionEnding) {
  PutBackUserWallpaper(SettingsPath(), m_strWallpaper, JoinPath(JoinPath(m_folder, kWallpaperFolder), kBackgroundFile),
                       sessionEnding);
}

void CGlowpaneDlg::OnDestroy() {
  CloseWidgets();
  StopTimer();
  if (m_trayAdded) Shell_NotifyIconW(NIM_DELETE, &m_nid);
  m_trayAdded = false;
  m_pFlashWnd.reset();
  m_flash.reset();  // the control goes before OLE does
  win::RemoveIdentity(m_hWnd, protocol::kPropHost);
  RestoreWallpaper();
  if (m_menu) DestroyMenu(m_menu);
  m_menu = nullptr;
}

}  // namespace lumora::host
