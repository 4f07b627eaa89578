// The web clip widget: one web page in a framed window on the desktop, of which the user cuts a
// rectangle with an overlay inserted into the page; the clip is kept in a file named after the
// address and restored at the next start. One process per clip; it ends when the user or its page
// closes it, or on WM_QUIT.
#include <windows.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/protocol.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "resource.h"
#include "tessel/clip_args.h"
#include "tessel/clip_flow.h"
#include "tessel/clip_geometry.h"
#include "tessel/clip_record.h"
#include "ui/widget_frame.h"
#include "ui/win/desktop_widget.h"
#include "ui/win/resources.h"
#include "ui/win/widget_chrome.h"
#include "ui/win/widget_dialog.h"

namespace lumora::win {
namespace {

using tessel::ClipRecord;
using tessel::Rect;

constexpr wchar_t kClipTooltip[] = L"剪裁窗口";
constexpr COLORREF kClipKey = RGB(255, 255, 255);

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rc, LPARAM out) {
  reinterpret_cast<std::vector<Rect>*>(out)->push_back({rc->left, rc->top, rc->right, rc->bottom});
  return TRUE;
}

std::vector<Rect> Monitors() {
  std::vector<Rect> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

class CTesselDlg : public CWidgetDialog {
 public:
  explicit CTesselDlg(const tessel::ClipCommand& cmd) : CWidgetDialog(IDD_TESSEL_DIALOG), m_cmd(cmd) {
    m_clipFile = tessel::ClipFilePath(ProgramFolder(), tessel::ClipIdentifier(cmd));
  }
  void RunScript(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) override;

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  LRESULT OnBrowserNotify(const BrowserNotification& note) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Layout(int width, int height, const Rect& page, const Rect* region);
  void OnDpiChanged(int dpi, const RECT& suggested) override;
  void ApplyClip(bool scroll = true);
  void ToggleSnap();
  void StartSnap();
  void UpdateClipButton();
  void SaveClip();
  void SaveOrDelete();

  tessel::ClipCommand m_cmd;
  std::string m_clipFile;
  CButtonST m_clip;
  ClipRecord m_record;
  CDesktopPlacement m_desktop;
  bool m_bSnapMode = false;
  bool m_bHasClip = false;
  bool m_bRestored = false;
  bool m_bDocumentLoaded = false;
  bool m_bSaved = false;
  bool m_placing = false;  // moving the new window to its corner
};

BOOL CTesselDlg::OnInitDialog() {
  SetWidgetIcon();
  // On the desktop where the shell's layout shows it, and placed again as the shell comes, shows
  // its view or restarts; without a shell the window stays top-level until one comes.
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  m_desktop.Start(m_hWnd);

  m_browser.options.sinkNewWindow2 = true;
  m_browser.options.newWindowsToParent = true;
  m_browser.options.httpDocumentsOnly = true;
  m_browser.options.tracksInjection = true;
  m_browser.CreateFromPlaceholder(m_hWnd, IDC_BROWSER);

  m_dpi = WindowDpi(m_hWnd);
  KeepOwnLayoutOnDpiChange(m_hWnd);
  std::optional<ClipRecord> saved = tessel::ReadClipFile(m_clipFile);
  tessel::StartLayout start = tessel::LayoutAtStart(saved, GetSystemMetrics(SM_CXSCREEN),
                                                    GetSystemMetrics(SM_CYSCREEN), Monitors(), m_dpi);
  if (start.restored) {
    m_record = *saved;
    m_bRestored = true;
  }
  const ControlRect& a = start.animation;
  m_loading.Create(m_hWnd, IDC_LOADING, RECT{a.x, a.y, a.x + a.width, a.y + a.height});
  SetUpFrameControls(m_hWnd, m_close, m_title, m_dpi);
  HWND clip = GetDlgItem(IDC_CLIP);
  SetWindowTextW(clip, L"");
  m_clip.Attach(clip);
  m_clip.DrawTransparent(true);
  m_clip.SetTooltipText(kClipTooltip);
  UpdateClipButton();
  ShowWindow(clip, SW_HIDE);

  // The window's place is given in screen coordinates; the layout keeps its corner from here.
  HWND parent = GetAncestor(m_hWnd, GA_PARENT);
  POINT corner{start.window.left, start.window.top};
  if (parent && parent != GetDesktopWindow()) ScreenToClient(parent, &corner);
  m_placing = true;
  SetWindowPos(m_hWnd, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_placing = false;
  // A saved corner on a monitor of another scale: the window now has that monitor's.
  if (const int dpi = WindowDpi(m_hWnd); dpi != m_dpi) {
    m_dpi = dpi;
    start = tessel::LayoutAtStart(saved, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), Monitors(), m_dpi);
    const ControlRect& b = start.animation;
    if (HWND loading = m_loading.GetSafeHwnd()) MoveWindow(loading, b.x, b.y, b.width, b.height, FALSE);
    ScaleFrameControls(m_close, m_title, m_dpi);
    UpdateClipButton();
  }
  Layout(start.window.Width(), start.window.Height(), start.page, start.hasRegion ? &start.region : nullptr);

  if (HWND page = m_browser.GetSafeHwnd()) ShowWindow(page, SW_HIDE);
  StartLoading(IDR_HTML_LOADING, m_cmd.address);
  // Marked last, so that whoever finds the window finds it in its place.
  SetIdentity(m_hWnd, protocol::kPropClip);
  return TRUE;
}

// The frame for a width × height window whose corner stays, the page at its rectangle, and only
// the region of the page (browser coordinates) showing when one is given.
void CTesselDlg::Layout(int width, int height, const Rect& page, const Rect* region) {
  SetBackground(FramedBackground(width, height, m_dpi));
  PlaceFrameControls(m_hWnd, width, m_dpi);
  ControlRect c = tessel::ClipButtonRect(width, m_dpi);
  MoveWindow(GetDlgItem(IDC_CLIP), c.x, c.y, c.width, c.height, FALSE);
  if (HWND browser = m_browser.GetSafeHwnd()) {
    MoveWindow(browser, page.left, page.top, page.Width(), page.Height(), FALSE);
    SetWindowRgn(browser, region ? CreateRectRgn(region->left, region->top, region->right, region->bottom) : nullptr,
                 TRUE);
  }
  SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RoundWidgetCorners(m_hWnd, width, height, TRUE, m_dpi);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CTesselDlg::ApplyClip(bool scroll) {
  tessel::ClipLayout l = tessel::LayoutClip(m_record, m_dpi);
  if (scroll && l.scroll) m_browser.ExecScript(tessel::PageScrollScript(l.scrollLeft, l.scrollTop));
  Layout(l.windowWidth, l.windowHeight, l.page, &l.region);
  m_bHasClip = true;
  m_browser.m_blockWheelOption = true;
}

void CTesselDlg::ToggleSnap() {
  m_bSnapMode = !m_bSnapMode;
  if (!m_bSnapMode) {
    if (tessel::ShouldCancelSnap(m_browser.ReadyState(), m_browser.GetLocationURL(), m_browser.m_scriptInjected))
      m_browser.ExecScript(tessel::kCancelSnapCall);
  } else {
    if (m_bHasClip || m_bRestored) {  // the clip is dropped: the whole page again, wheel and all
      m_bHasClip = false;
      m_bRestored = false;
      m_browser.m_blockWheelOption = false;
      Layout(tessel::FullWindowWidth(m_dpi), tessel::FullWindowHeight(m_dpi), tessel::FullPageRect(m_dpi), nullptr);
    }
    StartSnap();
  }
  UpdateClipButton();
}

void CTesselDlg::StartSnap() {
  if (!tessel::ShouldStartSnap(m_browser.ReadyState(), m_browser.GetLocationURL())) return;
  if (!m_browser.m_scriptInjected) {
    tessel::OverlayParts overlay =
        tessel::SplitOverlay(tessel::SubstituteOverlay(LoadHtmlResource(IDR_HTML_OVERLAY), U8(ModulePath())));
    // Markup inserted into a page runs none of its scripts in current engines: the overlay's
    // script runs on its own, once per document.
    if (m_browser.InsertAtBodyEnd(overlay.markup)) m_browser.ExecScript(overlay.script);
    m_browser.m_scriptInjected = true;
  }
  m_browser.ExecScript(tessel::kStartSnapCall);
}

void CTesselDlg::UpdateClipButton() {
  const UINT normal = m_bSnapMode ? IDB_CLIP_SNAP : IDB_CLIP_NORMAL;
  if (m_dpi <= 96) m_clip.SetBitmaps(IDB_CLIP_HOVER, kClipKey, normal, kClipKey);
  else m_clip.SetBitmaps(SkinBitmap(IDB_CLIP_HOVER, m_dpi, kClipKey), kClipKey, SkinBitmap(normal, m_dpi, kClipKey), kClipKey);
}

// On a monitor of another scale: what shows now (the clip, the restored clip's part of the page
// until the page is there, or the whole page) in the new size, its corner where the system puts it.
void CTesselDlg::OnDpiChanged(int dpi, const RECT& suggested) {
  if (m_placing) return;  // the start's own placing: laid out at the new scale right after
  m_dpi = dpi;
  ScaleFrameControls(m_close, m_title, m_dpi);
  UpdateClipButton();
  SetWindowPos(m_hWnd, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_bHasClip) {
    ApplyClip(false);  // the page keeps its scroll
  } else if (m_bRestored) {
    tessel::StartLayout start = tessel::LayoutAtStart(m_record, 0, 0, {}, m_dpi);
    Layout(start.window.Width(), start.window.Height(), start.page, &start.region);
    const ControlRect& a = start.animation;
    if (HWND loading = m_loading.GetSafeHwnd()) MoveWindow(loading, a.x, a.y, a.width, a.height, TRUE);
  } else {
    Layout(tessel::FullWindowWidth(m_dpi), tessel::FullWindowHeight(m_dpi), tessel::FullPageRect(m_dpi), nullptr);
    tessel::StartLayout start = tessel::LayoutAtStart(std::nullopt, 0, 0, {}, m_dpi);
    const ControlRect& a = start.animation;
    if (HWND loading = m_loading.GetSafeHwnd()) MoveWindow(loading, a.x, a.y, a.width, a.height, TRUE);
  }
  ZoomPage();
}

void CTesselDlg::RunScript(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) {
  switch (id) {
    case 7: {  // LumoraWebWidget_ClipApply
      tessel::ClipCall call = tessel::DecideClipApply(m_bSnapMode, args, m_record);
      if (call.action == tessel::ClipCallAction::Ignore) return;
      if (call.action == tessel::ClipCallAction::Apply) {
        m_record = call.record;
        ApplyClip();
        SaveClip();
      }
      m_bSnapMode = false;
      UpdateClipButton();
      break;
    }
    case 8:  // LumoraWebWidget_ClipCancel
      if (!m_bSnapMode) return;
      m_bSnapMode = false;
      UpdateClipButton();
      break;
  }
}

LRESULT CTesselDlg::OnBrowserNotify(const BrowserNotification& note) {
  switch (note.hdr.code) {
    case browser::NotifyBeforeNavigate:
      if (tessel::DecideNavigation(m_bDocumentLoaded, note.address) == tessel::LinkAction::OpenOutside) {
        ShellOpen(note.address, SW_SHOWNORMAL);
        return 1;
      }
      return 0;
    case browser::NotifyNewWindow:
      if (tessel::DecideNewWindow(m_bDocumentLoaded, note.address) == tessel::NewWindowAction::OpenOutside)
        ShellOpen(note.address, SW_SHOWNORMAL);
      return 1;  // never a window of the browser's own
    case browser::NotifyDocumentComplete: {
      if (!m_bDocumentLoaded) {
        // The page the user clips may have landed on another site than it was started with (a
        // redirect to https or to "www."): the overlay in it needs the script object all the same.
        // Later navigations leave the widget, so no other site ever gets here.
        CCustomOccManager manager = OccManager();
        manager.scriptSites.push_back(note.address.empty() ? m_browser.GetLocationURL() : note.address);
        SetOccManager(manager);
      }
      m_bDocumentLoaded = true;
      ShowPage();
      ShowWindow(GetDlgItem(IDC_CLIP), SW_SHOW);
      if (m_bRestored) ApplyClip();
      // Nothing of the window can be seen: the shell isn't showing its desktop yet.
      HDC dc = GetDC(m_hWnd);
      RECT box;
      int kind = dc ? GetClipBox(dc, &box) : ERROR;
      if (dc) ReleaseDC(m_hWnd, dc);
      if (kind == NULLREGION) ShellOpen(ProgramFolder() + protocol::kPlaceholderOwnName, SW_SHOWNORMAL);
      return 0;
    }
  }
  return CWidgetDialog::OnBrowserNotify(note);
}

bool CTesselDlg::OnCommand(int id, int code, HWND control) {
  if (id == IDC_CLIP && code == BN_CLICKED) {
    ToggleSnap();
    return true;
  }
  return CDialog::OnCommand(id, code, control);
}

// A clip on show, or restored and not dropped, is written with the window's place on the screen
// whenever it changes (applied, a move ended): the process may end at any moment without its
// window being destroyed. At sign-out it does: a child of the shell's window never hears of the
// session's end, and the process is ended before its window goes.
void CTesselDlg::SaveClip() {
  if (tessel::DecideClose(m_bHasClip, m_bRestored) != tessel::CloseAction::Save) return;
  RECT rc;
  GetWindowRect(m_hWnd, &rc);
  m_record.windowLeft = rc.left;
  m_record.windowTop = rc.top;
  tessel::WriteClipFile(m_clipFile, m_record);
}

// At the window's end the clip is kept as it is now, or the file goes when no clip is on show
// (dropped for a new selection, or never made). Once.
void CTesselDlg::SaveOrDelete() {
  if (m_bSaved) return;
  m_bSaved = true;
  if (tessel::DecideClose(m_bHasClip, m_bRestored) == tessel::CloseAction::Save) {
    SaveClip();
  } else {
    DeleteFileW(W(m_clipFile).c_str());
  }
}

bool CTesselDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_WINDOWPOSCHANGING:
      m_desktop.KeepOrder(reinterpret_cast<WINDOWPOS*>(lParam));
      return false;
    case WM_EXITSIZEMOVE:  // the user moved the window
      SaveClip();
      return false;
    case WM_ENDSESSION:  // heard only while the window is top-level (no shell): where it stands now
      if (wParam) SaveClip();
      return false;
    case WM_DESTROY:
      SaveOrDelete();
      RemoveIdentity(m_hWnd, protocol::kPropClip);
      return false;
  }
  return CWidgetDialog::OnMessage(msg, wParam, lParam, result);
}

}  // namespace
}  // namespace lumora::win

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace lumora;
  auto cmd = tessel::ParseClipCommandLine(U8(GetCommandLineW()));
  if (!cmd) return 0;
  win::CTesselDlg dlg(*cmd);
  // The clipped page is the user's own choice and our selection script runs inside it: its site
  // keeps window.external (pages reached from it by a link open outside anyway).
  win::RunWidget(dlg, browser::TesselMethods(), cmd->address);
  return 0;
}
