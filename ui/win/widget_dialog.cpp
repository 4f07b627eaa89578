#include "ui/win/widget_dialog.h"

#include "base/maker_site.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "ui/win/browser_host.h"
#include "ui/win/widget_chrome.h"

#include <algorithm>

namespace lumora::win {

namespace {
constexpr UINT kIconId = 128;

CWidgetDialog* g_running = nullptr;

void ScriptAction(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) {
  if (g_running) g_running->RunScript(id, args, result);
}
}  // namespace

CWidgetDialog::~CWidgetDialog() {
  if (m_background) DeleteObject(m_background);
}

void CWidgetDialog::SetWidgetIcon() {
  m_icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconId));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
}

void CWidgetDialog::SetBackground(HBITMAP background) {
  if (m_background) DeleteObject(m_background);
  m_background = background;
}

void CWidgetDialog::StartLoading(UINT loadingPage, const std::string& address) {
  m_loading.LoadMovie(W(ProgramFolder() + "loading.swf"));
  m_browser.LoadPageResource(loadingPage);
  m_browser.Navigate(address);
}

void CWidgetDialog::ZoomPage() {
  const int percent = MulDiv(100, m_dpi, 96);
  if (percent == 100 && m_pageZoom == 100) return;  // a page at 100 % is left as it comes
  // Again for every document: a new one may come at the control's own zoom.
  if (m_browser.SetPageZoom(percent)) m_pageZoom = percent;
}

void CWidgetDialog::ShowPage() {
  ZoomPage();
  ShowWindow(m_browser.GetSafeHwnd(), SW_SHOW);
  if (m_loading.GetSafeHwnd()) ShowWindow(m_loading.GetSafeHwnd(), SW_HIDE);
}

LRESULT CWidgetDialog::OnBrowserNotify(const BrowserNotification& note) {
  switch (note.hdr.code) {
    case browser::NotifyTitleChange:
      if (m_title.GetSafeHwnd()) m_title.SetText(W(note.text));
      SetWindowTextW(m_hWnd, W(note.text).c_str());
      break;
    case browser::NotifyWindowClosing:
      PostMessageW(m_hWnd, WM_QUIT, 0, 0);
      break;
  }
  return 0;
}

bool CWidgetDialog::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* note = reinterpret_cast<BrowserNotification*>(lParam);
      if (!note || !m_browser.GetSafeHwnd() || note->hdr.hwndFrom != m_browser.GetSafeHwnd()) return false;
      result = OnBrowserNotify(*note);
      return true;
    }
    case WM_NCHITTEST:
      result = HTCAPTION;
      return true;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, m_background);
      BITMAP bm{};
      GetObject(m_background, sizeof bm, &bm);
      BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      result = TRUE;
      return true;
    }
    case kWmDpiChanged: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      RECT now{};
      GetWindowRect(m_hWnd, &now);
      OnDpiChanged(std::max<int>(LOWORD(wParam), 96), suggested ? *suggested : now);
      result = 0;
      return true;
    }
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_icon);
      return true;
  }
  return false;
}

bool CWidgetDialog::PreTranslateMessage(MSG& msg) {
  if (msg.message == WM_KEYDOWN) {
    bool toPage = m_browser.GetSafeHwnd() && IsChild(m_browser.GetSafeHwnd(), msg.hwnd);
    bool editable = toPage && msg.wParam == VK_RETURN && m_browser.FocusIsEditable();
    switch (browser::WidgetDialogKey(msg.message, msg.wParam, editable)) {
      case browser::WidgetKey::Close:
        OnCancel();
        return true;
      case browser::WidgetKey::Swallow:
        return true;
      case browser::WidgetKey::ToPage:
        if (!m_browser.PreTranslateMessage(msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        return true;
      case browser::WidgetKey::Dialog:
        break;
    }
  }
  return m_browser.PreTranslateMessage(msg);
}

void RunWidget(CWidgetDialog& dialog, const std::vector<browser::ScriptMethod>& methods, const std::string& site) {
  EnsureBrowserEmulation();
  if (FAILED(OleInitialize(nullptr))) return;
  static CImpIDispatch external(methods, ScriptAction);  // one widget a process
  CCustomOccManager manager;
  manager.external = &external;
  manager.messageCaption = W(kMakerHomePage);
  manager.scriptSites = {site};
  SetOccManager(manager);
  g_running = &dialog;
  dialog.DoModal();
  g_running = nullptr;
  OleUninitialize();
}

}  // namespace lumora::win
