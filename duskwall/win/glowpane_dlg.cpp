#include "duskwall/win/glowpane_dlg.h"

#include <wtsapi32.h>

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
#include "duskwall/frame_plan.h"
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

// Sent by the shell to every top-level window when the taskbar is (re)created: the shell has
// started again (or for the first time after the host), so the tray icon is added again and the
// frame attached to the new desktop.
const UINT WM_TASKBAR_CREATED = RegisterWindowMessageW(L"TaskbarCreated");

// The message with which the shell is asked for its wallpaper layer, with the arguments the shell
// itself sends.
constexpr UINT kAskForLayer = 0x052C;

constexpr wchar_t kOwnerClass[] = L"LumoraGlowpaneOwner";
constexpr UINT WM_REMAKE_FRAME = WM_APP + 1;

// The owner's timers.
constexpr UINT_PTR kAttachTimer = 11, kWatchTimer = 12, kSettleTimer = 13, kHoldTimer = 14;
constexpr UINT kAttachRetryMs = 250;        // while a round of attempts is young
constexpr UINT kAttachSlowRetryMs = 5000;   // after kAttachFastMs without a desktop
constexpr unsigned long long kAttachFastMs = 30000;
constexpr UINT kWatchMs = 1000;

unsigned long long Now() { return GetTickCount64(); }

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

// The monitor "Monitor=" names, else the primary one; the system always has one.
FramePlan PlanFrame(const std::vector<Monitor>& monitors, const std::string& settings) {
  if (auto plan = ChooseFrameMonitor(monitors, profile::ReadString(settings, kSection, kKeyMonitor, "")))
    return *plan;
  Monitor screen;
  screen.rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  screen.primary = true;
  return *ChooseFrameMonitor({screen}, "");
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

void CGlowpaneDlg::Run() {
  m_folder = win::ProgramFolder();
  m_icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  if (!CreateOwner() || !Create(nullptr)) {
    if (m_owner) DestroyWindow(m_owner);
    m_owner = nullptr;
    return;
  }
  MSG msg;
  while (!m_exit) {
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
    OnShellRestart();
    return 0;
  }
  switch (msg) {
    case WM_TRAY_NOTIFY: OnTrayNotify(lParam); return 0;
    case WM_COMMAND: OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
    case WM_CLOSE: RequestExit(); return 0;
    case WM_ENDSESSION:
      // Logoff or shutdown reaches top-level windows only, so the owner hears it also while the
      // frame sits in the shell's desktop; the process may end any moment after this.
      if (wParam) RestoreWallpaper(true);
      return 0;
    case WM_DISPLAYCHANGE: case WM_DPICHANGED: NoteDisplayChange(); return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) NoteDisplayChange();
      return TRUE;
    case WM_WTSSESSION_CHANGE:
      if (wParam == WTS_SESSION_UNLOCK) NoteDisplayChange();
      return 0;
    case WM_REMAKE_FRAME:
      // The shell took the frame with it: made again, top-level until the next attach.
      if (!m_hWnd && !m_exit && !m_closing) Create(nullptr);
      return 0;
    case WM_TIMER:
      switch (wParam) {
        case kAttachTimer:
          if (TryAttach()) {
            KillTimer(m_owner, kAttachTimer);
          } else if (Now() - m_attachRound > kAttachFastMs) {
            SetTimer(m_owner, kAttachTimer, kAttachSlowRetryMs, nullptr);
          }
          return 0;
        case kWatchTimer:
          // A frame whose handle went without a WM_DESTROY (its parent's process ended).
          if (m_hWnd && !IsWindow(m_hWnd)) {
            m_hWnd = nullptr;
            OnFrameLost();
          } else if (!m_hWnd && !m_exit && !m_closing) {
            Create(nullptr);  // a frame that could not be made before
          }
          // Monitors plugged, unplugged, moved or another made primary without a message heard.
          if (m_hasPlace && !m_settle.Pending() && !SameMonitorLayout(ListMonitors(), m_monitors)) NoteDisplayChange();
          return 0;
        case kSettleTimer:
          KillTimer(m_owner, kSettleTimer);
          if (m_settle.TakeDue(Now())) OnDisplaySettled();
          else if (m_settle.Pending()) SetTimer(m_owner, kSettleTimer, static_cast<UINT>(m_settle.DelayMs(Now())), nullptr);
          return 0;
        case kHoldTimer:
          KillTimer(m_owner, kHoldTimer);
          if (m_hWnd) StartAttach();  // the shell has been quiet: attach again
          return 0;
      }
      return 0;
  }
  return DefWindowProcW(m_owner, msg, wParam, lParam);
}

void CGlowpaneDlg::RequestExit() {
  m_exit = true;
  EndMenu();  // the tray menu's own loop, if open, returns first
  if (m_owner) PostMessageW(m_owner, WM_NULL, 0, 0);  // wake the loop
}

BOOL CGlowpaneDlg::OnInitDialog() {
  const bool first = !m_started;
  m_started = true;
  m_closing = false;
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  const std::string settings = SettingsPath();

  if (first) {
    // Before anything is loaded from "Menu" (the placeholder among them), so every file there can
    // be replaced.
    FinishPendingUpdates(m_folder);
    m_attachMode = ParseAttachMode(profile::ReadString(settings, kSection, kKeyAttach, "auto"));
  }

  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);  // no taskbar button, no Alt+Tab
  m_parent = nullptr;
  SetWindowPos(m_hWnd, DesktopInsertAfter(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  StartAttach();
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

void CGlowpaneDlg::StartAttach() {
  m_attachRound = Now();
  m_attaching = true;
  m_placeholderStarted = false;
  m_layerAsked = false;
  KillTimer(m_owner, kAttachTimer);
  if (TryAttach()) return;
  SetTimer(m_owner, kAttachTimer, kAttachRetryMs, nullptr);
}

// One attempt: the layout is read afresh every time, as the shell may be starting, restarting or
// raising its view meanwhile. True when the round is over (attached, or top-level by choice).
bool CGlowpaneDlg::TryAttach() {
  if (!m_hWnd || !m_attaching) return true;
  if (m_restarts.Holding(Now())) {
    Detach();
    SetTimer(m_owner, kHoldTimer, static_cast<UINT>(m_restarts.HoldLeftMs(Now()) + 100), nullptr);
    AttachDone();
    return true;
  }
  const win::ShellDesktop desk = win::ReadShellDesktop();
  m_shell = desk.shell;
  const ShellFacts facts = win::FactsOf(desk);
  const AttachPlan plan = PlanAttach(ClassifyShell(facts), m_attachMode, facts, m_layerAsked);
  if (plan.askForLayer && desk.shell) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(desk.shell, kAskForLayer, 0xD, 1, SMTO_NORMAL, 1000, &ignored);
    m_layerAsked = true;
  }
  switch (plan.target) {
    case AttachTarget::Wait:
      // The shell is starting: the placeholder shows meanwhile, started once a round.
      if (desk.shell && !desk.view && !m_placeholderStarted) {
        m_placeholderStarted = true;
        win::ShellOpen(m_folder + protocol::kPlaceholderExe, SW_SHOWNORMAL);
      }
      return false;
    case AttachTarget::View: AttachTo(desk.view, plan.target, desk.view); break;
    case AttachTarget::WorkerLayer: AttachTo(desk.layer, plan.target, desk.view); break;
    case AttachTarget::LayerInShell: AttachTo(desk.shell, plan.target, desk.view); break;
    case AttachTarget::TopLevel: Detach(); break;
  }
  AttachDone();
  return true;
}

void CGlowpaneDlg::AttachTo(HWND parent, AttachTarget target, HWND view) {
  if (!parent) return;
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
    Detach();
    return;
  }
  m_parent = parent;
  // In the view: at the top of its children. In "Progman": directly below the view, so above the
  // shell's own wallpaper layer. In the raised layer: the top of its children.
  PlaceWindow(layered && view ? view : HWND_TOP);
}

void CGlowpaneDlg::Detach() {
  if (m_parent) {
    // An attached frame is made again as a top-level window rather than moved out of the shell's
    // window: a fresh window has none of the child's state (some systems draw a window moved out
    // this way not at all).
    m_remaking = true;
    DestroyWindow(m_hWnd);
    m_remaking = false;
    return;
  }
  PlaceWindow(DesktopInsertAfter());
}

void CGlowpaneDlg::AttachDone() {
  m_attaching = false;
  if (m_reapply) {
    m_reapply = false;
    ReapplyTemplate();
  }
}

// Top-level, the frame keeps just in front of the shell's desktop window, so it shows on the
// desktop behind every program; without a shell, at the bottom.
HWND CGlowpaneDlg::DesktopInsertAfter() const {
  const win::ShellDesktop desk = win::ReadShellDesktop();
  HWND desktop = desk.view ? GetAncestor(desk.view, GA_ROOT) : desk.shell;
  if (!desktop) return HWND_BOTTOM;
  HWND above = GetWindow(desktop, GW_HWNDPREV);
  while (above && above == m_hWnd) above = GetWindow(above, GW_HWNDPREV);
  // Nothing but topmost windows in front: the top of the ordinary ones is just in front of it.
  if (!above || (GetWindowLongPtrW(above, GWL_EXSTYLE) & WS_EX_TOPMOST)) return HWND_TOP;
  return above;
}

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

void CGlowpaneDlg::OnFrameLost() {
  if (!m_remaking) m_shellGone = true;
  StopTimer();
  m_flash.reset();
  m_parent = nullptr;
  KillTimer(m_owner, kAttachTimer);
  m_attaching = false;
  if (!m_exit && !m_closing && m_owner) PostMessageW(m_owner, WM_REMAKE_FRAME, 0, 0);
}

void CGlowpaneDlg::OnShellRestart() {
  // The taskbar says this on other occasions too (a new DPI, for one): only a shell whose window
  // went, or changed, has restarted.
  if (m_shellGone || win::FindShellWindow() != m_shell) m_restarts.Note(Now());
  m_shellGone = false;
  AddTrayIcon();  // the old icon went with the old taskbar
  if (!m_hWnd) return;  // the frame is being made again; it attaches when it is
  m_reapply = true;
  StartAttach();
}

void CGlowpaneDlg::NoteDisplayChange() {
  m_settle.Note(Now());
  SetTimer(m_owner, kSettleTimer, static_cast<UINT>(m_settle.DelayMs(Now())), nullptr);
}

void CGlowpaneDlg::OnDisplaySettled() {
  if (!m_hWnd) return;
  const bool lost = m_parent && !IsWindow(m_parent);
  if (lost || (!m_parent && m_attachMode != AttachMode::Bottom && !m_restarts.Holding(Now()))) {
    m_reapply = true;
    if (lost) m_parent = nullptr;
    StartAttach();
    return;
  }
  ReapplyTemplate();
}

void CGlowpaneDlg::ReapplyTemplate() {
  if (!m_hWnd) return;
  StopTimer();
  if (!ApplyTemplate(kWallpaperFolder)) return;
  if (m_bPhoto) ShowWindow(m_hWnd, SW_SHOWNA);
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
  m_monitors = ListMonitors();
  if (!files::IsFile(JoinPath(folder, kTemplateInfo))) {
    EnableMenuItem(m_menu, ID_PHOTO, MF_BYCOMMAND | MF_GRAYED);
    return false;
  }
  EnableMenuItem(m_menu, ID_PHOTO, MF_BYCOMMAND | MF_ENABLED);
  // The chosen monitor in physical pixels, and the template scaled to it (see frame_plan.h).
  FramePlan plan = PlanFrame(m_monitors, SettingsPath());
  m_strConfig = plan.files.placement;
  auto picture = LoadImageFile(JoinPath(folder, plan.files.background));
  FitFrame(plan, ReadPlacementFile(JoinPath(folder, m_strConfig)), picture ? picture->width() : 0,
           picture ? picture->height() : 0);
  const Rect rect = plan.onMonitor;

  SetWindowRgn(m_hWnd, nullptr, TRUE);
  m_place = plan.onScreen;
  m_hasPlace = true;
  PlaceWindow(nullptr);

  if (picture && ComposeBackground(*picture, plan.monitor.rect.width(), plan.monitor.rect.height(), rect, folder,
                                   plan.scale))
    SetSystemWallpaper(JoinPath(folder, kBackgroundFile));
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

void CGlowpaneDlg::AddTrayIcon() {
  m_nid = NOTIFYICONDATAW{};
  m_nid.cbSize = sizeof m_nid;
  m_nid.hWnd = m_owner;  // outlives the frame
  m_nid.uID = kTrayIconId;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_INFO;
  m_nid.uCallbackMessage = WM_TRAY_NOTIFY;
  m_nid.hIcon = m_icon;
  wcsncpy(m_nid.szInfoTitle, W(kBalloonTitle).c_str(), ARRAYSIZE(m_nid.szInfoTitle) - 1);
  wcsncpy(m_nid.szInfo, W(kBalloonText).c_str(), ARRAYSIZE(m_nid.szInfo) - 1);
  m_nid.dwInfoFlags = NIIF_INFO;
  // A taskbar that still has the icon (it said it was created without a restart) takes a change.
  m_trayAdded = Shell_NotifyIconW(NIM_ADD, &m_nid) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &m_nid) != FALSE;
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
    auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    // A switched-off photo desktop never becomes visible, whoever asks.
    if (!m_bPhoto) pos->flags &= ~SWP_SHOWWINDOW;
    // Top-level, the frame stays in front of the shell's desktop and behind everything else.
    if (!m_parent && !(pos->flags & SWP_NOZORDER) && m_started) {
      pos->hwndInsertAfter = DesktopInsertAfter();
    }
    return false;
  }
  if (msg == WM_ENDSESSION) {
    // Logoff or shutdown: the process may end at any moment after this, without OnDestroy.
    if (wParam) RestoreWallpaper(true);
    result = 0;
    return true;
  }
  if (msg == WM_DISPLAYCHANGE || msg == WM_DPICHANGED) {
    NoteDisplayChange();  // a top-level frame hears these too; the burst is applied once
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
    if (visible) visible = WhyUnseen(ReadScreenFacts(m_hWnd)) == Unseen::No;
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
  for (HWND w : win::FindSuiteWindows(protocol::kPropClip)) PostMessageW(w, WM_QUIT, 0, 0);
}

void CGlowpaneDlg::RestoreWallpaper(bool sessionEnding) {
  PutBackUserWallpaper(SettingsPath(), m_strWallpaper, JoinPath(JoinPath(m_folder, kWallpaperFolder), kBackgroundFile),
                       sessionEnding);
}

void CGlowpaneDlg::OnDestroy() {
  win::RemoveIdentity(m_hWnd, protocol::kPropHost);
  if (m_closing) return;
  // Destroyed by anyone but the host (the shell's window went, taking its children), or by the
  // host to make it again top-level: the host carries on and makes the frame again; nothing is
  // restored. The old window is let go of now, as the rest of its destruction may come after the
  // new frame exists.
  SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
  m_hWnd = nullptr;
  OnFrameLost();
}

void CGlowpaneDlg::Shutdown() {
  m_closing = true;
  m_exit = true;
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
