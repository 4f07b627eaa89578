// The mini browser widget: one web page in a small borderless window, framed or shaped by a mask
// picture, started with a command line that carries everything. One process per widget; it ends
// when its page or the user closes it, or on WM_QUIT.
#include <windows.h>
#include <urlmon.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/maker_site.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "imaging/image_codec.h"
#include "pocketlens/widget_args.h"
#include "resource.h"
#include "ui/script_bridge.h"
#include "ui/widget_frame.h"
#include "ui/win/browser_host.h"
#include "ui/win/resources.h"
#include "ui/win/widget_chrome.h"
#include "ui/win/widget_dialog.h"

namespace lumora::win {
namespace {

class CPocketlensDlg : public CWidgetDialog {
 public:
  explicit CPocketlensDlg(const pocketlens::WidgetCommand& cmd) : CWidgetDialog(IDD_POCKETLENS_DIALOG), m_cmd(cmd) {}
  ~CPocketlensDlg() override {
    for (HANDLE h : m_children) CloseHandle(h);
  }
  void RunScript(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnBrowserNotify(const BrowserNotification& note) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void OnDpiChanged(int dpi, const RECT& suggested) override;
  void Arrange(const WidgetLayout& layout, bool redraw);
  std::optional<Image> LoadMask();
  void ApplyMask(int width, int height);
  void StartChild(const pocketlens::OpenRequest& request, bool full);

  pocketlens::WidgetCommand m_cmd;
  std::vector<HANDLE> m_children;  // the widgets this one started, while they may still run
  std::optional<Image> m_mask;     // as drawn for the window at 100 %
};

BOOL CPocketlensDlg::OnInitDialog() {
  SetWidgetIcon();
  SetPropW(m_hWnd, protocol::kPropMiniBrowser, reinterpret_cast<HANDLE>(1));
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }

  m_dpi = WindowDpi(m_hWnd);
  KeepOwnLayoutOnDpiChange(m_hWnd);
  WidgetLayout layout = LayoutWidget(m_cmd.width, m_cmd.height, m_cmd.framed, GetSystemMetrics(SM_CXSCREEN),
                                     GetSystemMetrics(SM_CYSCREEN), m_dpi);
  const ControlRect& a = layout.animation;
  m_loading.Create(m_hWnd, IDC_LOADING, RECT{a.x, a.y, a.x + a.width, a.y + a.height});
  m_browser.CreateFromPlaceholder(m_hWnd, IDC_BROWSER);
  if (m_cmd.framed) {
    SetUpFrameControls(m_hWnd, m_close, m_title, m_dpi);
  } else {
    ShowWindow(GetDlgItem(IDCANCEL), SW_HIDE);
    ShowWindow(GetDlgItem(IDC_TITLE), SW_HIDE);
  }
  if (!m_cmd.mask.empty()) m_mask = LoadMask();
  Arrange(layout, false);
  if (HWND page = m_browser.GetSafeHwnd()) ShowWindow(page, SW_HIDE);
  StartLoading(IDR_HTML_LOADING, m_cmd.address);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

// The window, its frame, page, loading view and shape as the layout has them at m_dpi.
void CPocketlensDlg::Arrange(const WidgetLayout& layout, bool redraw) {
  const ControlRect& win = layout.window;
  MoveWindow(m_hWnd, win.x, win.y, win.width, win.height, FALSE);
  if (m_cmd.framed) {
    SetBackground(FramedBackground(win.width, win.height, m_dpi));
    PlaceFrameControls(m_hWnd, win.width, m_dpi);
    RoundWidgetCorners(m_hWnd, win.width, win.height, redraw, m_dpi);
  } else {
    Image background = Image::Create(win.width, win.height);
    background.Fill(kWidgetBackground);
    SetBackground(ImageToBitmap(background));
  }
  if (HWND page = m_browser.GetSafeHwnd())
    MoveWindow(page, layout.page.x, layout.page.y, layout.page.width, layout.page.height, redraw);
  if (HWND loading = m_loading.GetSafeHwnd()) {
    const ControlRect& a = layout.animation;
    MoveWindow(loading, a.x, a.y, a.width, a.height, redraw);
  }
  if (m_mask) ApplyMask(win.width, win.height);
}

void CPocketlensDlg::OnDpiChanged(int dpi, const RECT& suggested) {
  m_dpi = dpi;
  WidgetLayout layout = LayoutWidget(m_cmd.width, m_cmd.height, m_cmd.framed, 0, 0, m_dpi);
  layout.window.x = suggested.left;  // where the system puts it, in the new size
  layout.window.y = suggested.top;
  if (m_cmd.framed) ScaleFrameControls(m_close, m_title, m_dpi);
  Arrange(layout, true);
  ZoomPage();
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The mask picture the command line names (a file beside the program, a path, or an address to
// download it from); none when it cannot be had.
std::optional<Image> CPocketlensDlg::LoadMask() {
  std::string path = m_cmd.mask;
  std::string downloaded;
  if (pocketlens::IsDownloadedMask(path)) {
    wchar_t temp[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, temp)) return std::nullopt;
    downloaded = U8(temp) + pocketlens::MaskDownloadName(GetTickCount(), GetCurrentProcessId());
    if (URLDownloadToFileW(nullptr, W(path).c_str(), W(downloaded).c_str(), 0, nullptr) != S_OK) {
      DeleteFileW(W(downloaded).c_str());
      return std::nullopt;
    }
    path = downloaded;
  } else if (path.find(':') == std::string::npos) {
    path = ProgramFolder() + path;
  }
  std::optional<Image> mask = LoadImageFile(path);
  if (!downloaded.empty()) DeleteFileW(W(downloaded).c_str());
  return mask;
}

// The window shaped by the mask, drawn for the window at 100 % and scaled to m_dpi.
void CPocketlensDlg::ApplyMask(int width, int height) {
  std::vector<RowRun> runs = MaskRowRuns(ScaleMask(*m_mask, m_dpi), width, height);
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
      ScriptAnswerTrue(result);
      break;
    case 2:  // IM_LumoraClose
      OnCancel();
      break;
    case 3:  // IM_LumoraOpen
      StartChild(pocketlens::OpenArguments(args, kMakerHomePage), false);
      break;
    case 4: {  // IM_LumoraOpenFull
      pocketlens::OpenRequest r = pocketlens::OpenFullArguments(args, kMakerHomePage);
      ControlRect page =
          FullScreenPage(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.framed, m_dpi);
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

LRESULT CPocketlensDlg::OnBrowserNotify(const BrowserNotification& note) {
  if (note.hdr.code == browser::NotifyDocumentComplete) {
    ShowPage();
    return 0;
  }
  return CWidgetDialog::OnBrowserNotify(note);
}

bool CPocketlensDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_DESTROY) RemovePropW(m_hWnd, protocol::kPropMiniBrowser);
  return CWidgetDialog::OnMessage(msg, wParam, lParam, result);
}

}  // namespace
}  // namespace lumora::win

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace lumora;
  auto cmd = pocketlens::ParseWidgetCommandLine(U8(GetCommandLineW()));
  if (!cmd) return 0;
  win::CPocketlensDlg dlg(*cmd);
  // Besides the maker's host, the site it was opened for gets the script object.
  win::RunWidget(dlg, browser::PocketlensMethods(), cmd->address);
  return 0;
}
