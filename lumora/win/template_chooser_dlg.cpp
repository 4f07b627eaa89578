#include "template_chooser_dlg.h"

#include "ui/browser_policy.h"
#include "resource.h"

namespace lumora::win {

namespace {
constexpr int kChooserWidth = 710, kChooserHeight = 445;
}

CTemplateChooserDlg::CTemplateChooserDlg(std::vector<InstalledTemplate> installed, std::string url)
    : CDialog(IDD_TEMPLATE_CHOOSER), m_installed(std::move(installed)), m_url(std::move(url)) {}

BOOL CTemplateChooserDlg::OnInitDialog() {
  int w = GetSystemMetrics(SM_CXFULLSCREEN), h = GetSystemMetrics(SM_CYFULLSCREEN);
  MoveWindow(m_hWnd, (w - kChooserWidth) / 2, (h - kChooserHeight) / 2, kChooserWidth, kChooserHeight, FALSE);
  m_browser.options.sinkWindowClosing = false;
  if (m_browser.CreateFromPlaceholder(m_hWnd, IDC_CHOOSER_BROWSER)) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    MoveWindow(m_browser.GetSafeHwnd(), 0, 0, client.right, client.bottom, FALSE);
    // The control has its first document once it is created, so the loading page shows at once
    // while the template page loads; each completed document shows the pane again.
    m_browser.LoadPageResource(IDR_LOADING_PAGE);
    m_browser.NavigateWithPost(m_url, ChooserRequestBody(m_installed), "Content-Type: text/xml\r\n");
  }
  return TRUE;
}

bool CTemplateChooserDlg::OnMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
  if (msg == WM_NOTIFY) {
    auto* note = reinterpret_cast<BrowserNotification*>(lParam);
    if (note && m_browser.GetSafeHwnd() && note->hdr.hwndFrom == m_browser.GetSafeHwnd()) {
      if (note->hdr.code == browser::NotifyDocumentComplete) ShowWindow(m_browser.GetSafeHwnd(), SW_SHOW);
      result = 0;
      return true;
    }
  }
  return false;
}

bool CTemplateChooserDlg::PreTranslateMessage(MSG& msg) {
  if (m_browser.PreTranslateMessage(msg)) return true;
  return CDialog::PreTranslateMessage(msg);
}

}  // namespace lumora::win
