// The mini browser widget: one web page in a small borderless window, framed or shaped by a mask
// picture, started with a command line that carries everything. One process per widget; it ends
// when its page or the user closes it, or on WM_QUIT.
#include <windows.h>
#include <urlmon.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/maker_site.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "imaging/image_codec.h"
#include "ui/win/loading_view.h"
#include "pocketlens/widget_args.h"
#include "resource.h"
#include "ui/script_bridge.h"
#include "ui/widget_frame.h"
#include "ui/win/button_st.h"
#include "ui/win/dialog.h"
#include "ui/win/label.h"
#include "ui/win/resources.h"
#include "ui/win/simple_browser.h"
#include "ui/win/widget_chrome.h"

namespace lumora::win {
namespace {

class CPocketlensDlg : public CDialog {
 public:
  explicit CPocketlensDlg(const pocketlens::WidgetCommand& cmd) : CDialog(IDD_POCKETLENS_DIALOG), m_cmd(cmd) {}
  ~CPocketlensDlg() override {
    if (m_background) DeleteObject(m_background);
    for (HANDLE h : m_children) CloseHandle(h);
  }
  void RunScript(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result);

 protected:
  BOOL OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PreTranslateMessage(MSG& msg) override;
  void OnOK() override {}  // Enter never closes

 private:
  void ApplyMask(int width, int height);
  void StartChild(const pocketlens::OpenRequest& request, bool full);

  pocketlens::WidgetCommand m_cmd;
  HICON m_icon = nullptr;
  HBITMAP m_background = nullptr;
  SimpleBrowser m_browser;
  CButtonST m_close;
  CLabel m_title;
  CLoadingView m_loading;
  bool m_shown = false;
  std::vector<HANDLE> m_children;  // the widgets this one started, while they may still run
};

CPocketlensDlg* g_dialog = nullptr;

void ScriptAction(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) {
  if (g_dialog) g_dialog->RunScript(id, args, result);
}

CImpIDispatch g_external(browser::PocketlensMethods(), ScriptAction);

BOOL CPocketlensDlg::OnInitDialog() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  m_icon = LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  SetPropW(m_hWnd, protocol::kPropMiniBrowser, reinterpret_cast<HANDLE>(1));
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }

  const int w = m_cmd.width, h = m_cmd.height;
  WidgetLayout layout = LayoutWidget(w, h, m_cmd.framed, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  const ControlRect& a = layout.animation;
  m_loading.Create(m_hWnd, IDC_LOADING, RECT{a.x, a.y, a.x + a.width, a.y + a.height});
  m_browser.CreateFromPlaceholder(m_hWnd, IDC_BROWSER);
  const ControlRect& win = layout.window;
  MoveWindow(m_hWnd, win.x, win.y, win.width, win.height, FALSE);

  if (m_cmd.framed) {
    m_background = FramedBackground(win.width, win.height);
    SetUpFrameControls(m_hWnd, m_close, m_title);
    PlaceFrameControls(m_hWnd, win.width);
    RoundWidgetCorners(m_hWnd, win.width, win.height, false);
  } else {
    Image background = Image::Create(win.width, win.height);
    background.Fill(kWidgetBackground);
    m_background = ImageToBitmap(background);
    ShowWindow(GetDlgItem(IDCANCEL), SW_HIDE);
    ShowWindow(GetDlgItem(IDC_TITLE), SW_HIDE);
  }

  if (HWND page = m_browser.GetSafeHwnd()) {
    MoveWindow(page, layout.page.x, layout.page.y, w, h, FALSE);
    ShowWindow(page, SW_HIDE);
  }
  m_loading.LoadMovie(W(ProgramFolder() + "loading.swf"));
  m_browser.LoadPageResource(IDR_HTML_LOADING);
  m_browser.Navigate(m_cmd.address);
  if (!m_cmd.mask.empty()) ApplyMask(win.width, win.height);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

void CPocketlensDlg::ApplyMask(int width, int height) {
  std::string path = m_cmd.mask;
  std::string downloaded;
  if (pocketlens::IsDownloadedMask(path)) {
    wchar_t temp[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, temp)) return;
    downloaded = U8(temp) + pocketlens::MaskDownloadName(GetTickCount(), GetCurrentProcessId());
    if (URLDownloadToFileW(nullptr, W(path).c_str(), W(downloaded).c_str(), 0, nullptr) != S_OK) {
      DeleteFileW(W(downloaded).c_str());
      return;
    }
    path = downloaded;
  } else if (path.find(':') == std::string::npos) {
    path = ProgramFolder() + path;
  }
  std::optional<Image> mask = LoadImageFile(path);
  if (!downloaded.empty()) DeleteFileW(W(downloaded).c_str());
  if (!mask) return;
  std::vector<RowRun> runs = MaskRowRuns(*mask, width, height);
  std::vector<char> buffer(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(runs.size());
  data->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
  data->rdh.rcBound = RECT{0, 0, width, height};
  auto* rects = reinterpret_cast<RECT*>(data->Buffer);
  for (size_t i = 0; i < runs.size(); ++i) rects[i] = RECT{runs[i].left, runs[i].y, runs[i].right, runs[i].y + 1};
  HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
  if (!region) return;
  SetWindowRgn(m_hWnd, region, TRUE);
  m_browser.m_dragOption = true;
}

void CPocketlensDlg::StartChild(const pocketlens::OpenRequest& request, bool full) {
  pocketlens::OpenRequest r = request;
  r.address = pocketlens::ResolvePageAddress(m_browser.GetLocationURL(), request.address);
  // Web pages only: a page may not open local files or script addresses in a new widget.
  if (!browser::IsWidgetAddress(r.address)) return;
  // A few children at a time, so that a page calling in a loop cannot flood the desktop.
  m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                  [](HANDLE h) {
                                    if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) return false;
                                    CloseHandle(h);
                                    return true;
                                  }),
                   m_children.end());
  if (m_children.size() >= browser::kMaxRunningChildren) return;
  std::wstring own = W(ProgramFolder() + protocol::kMiniBrowserOwnName);
  wchar_t shortPath[260] = {};
  DWORD n = GetShortPathNameW(own.c_str(), shortPath, 260);
  std::string path = n > 0 && n < 260 ? U8(shortPath) : U8(own);
  std::string line = full ? pocketlens::OpenFullCommandLine(path, r) : pocketlens::OpenCommandLine(path, r);
  std::wstring cmd = W(line);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(own.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    m_children.push_back(pi.hProcess);
  }
}

void CPocketlensDlg::RunScript(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) {
  switch (id) {
    case 1:  // IM_IsLumoraBrowser
      if (result) {
        VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
      }
      break;
    case 2:  // IM_LumoraClose
      OnCancel();
      break;
    case 3:  // IM_LumoraOpen
      StartChild(pocketlens::OpenArguments(args, kMakerHomePage), false);
      break;
    case 4: {  // IM_LumoraOpenFull
      pocketlens::OpenRequest r = pocketlens::OpenFullArguments(args, kMakerHomePage);
      ControlRect page = FullScreenPage(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.framed);
      r.width = page.width;
      r.height = page.height;
      StartChild(r, true);
      break;
    }
    case 5:  // IM_LumoraTest
      MessageBoxW(m_hWnd, L"Test Passed", L"Pocketlens", MB_OK);
      break;
  }
}

bool CPocketlensDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* note = reinterpret_cast<BrowserNotification*>(lParam);
      if (!note || note->hdr.hwndFrom != m_browser.GetSafeHwnd() || !m_browser.GetSafeHwnd()) return false;
      switch (note->hdr.code) {
        case browser::NotifyDocumentComplete:
          ShowWindow(m_browser.GetSafeHwnd(), SW_SHOW);
          if (m_loading.GetSafeHwnd()) ShowWindow(m_loading.GetSafeHwnd(), SW_HIDE);
          m_shown = true;
          break;
        case browser::NotifyTitleChange:
          if (m_title.GetSafeHwnd()) m_title.SetText(W(note->text));
          SetWindowTextW(m_hWnd, W(note->text).c_str());
          break;
        case browser::NotifyWindowClosing:
          PostMessageW(m_hWnd, WM_QUIT, 0, 0);
          break;
      }
      result = 0;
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
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_icon);
      return true;
    case WM_DESTROY:
      RemovePropW(m_hWnd, protocol::kPropMiniBrowser);
      return false;
  }
  return false;
}

bool CPocketlensDlg::PreTranslateMessage(MSG& msg) {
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

}  // namespace
}  // namespace lumora::win

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace lumora;
  auto cmd = pocketlens::ParseWidgetCommandLine(U8(GetCommandLineW()));
  if (!cmd) return 0;
  win::EnsureBrowserEmulation();
  if (FAILED(OleInitialize(nullptr))) return 0;
  win::CCustomOccManager manager;
  manager.external = &win::g_external;
  manager.messageCaption = W(kMakerHomePage);
  manager.scriptSites = {cmd->address};  // besides the maker's host, the site it was opened for
  win::SetOccManager(manager);
  {
    win::CPocketlensDlg dlg(*cmd);
    win::g_dialog = &dlg;
    dlg.DoModal();
    win::g_dialog = nullptr;
  }
  OleUninitialize();
  return 0;
}
