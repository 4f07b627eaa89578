#include "saver_wnd.h"

#include <vector>

#include "base/protocol.h"
#include "base/win/wstr.h"
#include "nightveil/saver_page.h"
#include "password_cpl.h"
#include "resource.h"
#include "ui/win/resources.h"

namespace lumora::win {

namespace {

constexpr wchar_t kClassName[] = L"LumoraNightveil";
CSaverWnd* g_saver = nullptr;
CSaverBrowser* g_page = nullptr;

nightveil::Point CursorNow() {
  POINT pt{};
  GetCursorPos(&pt);
  return {pt.x, pt.y};
}

// The page named in the registry, or empty (no key, no value, not a string, too long).
std::wstring ReadPage() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, protocol::kSuiteKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  DWORD type = 0, bytes = 0;
  std::vector<wchar_t> data;
  LONG r = RegQueryValueExW(key, protocol::kScreensaverValue, nullptr, &type, nullptr, &bytes);
  if (r == ERROR_SUCCESS && bytes <= 64 * 1024) {
    data.resize(bytes / sizeof(wchar_t) + 1);
    r = RegQueryValueExW(key, protocol::kScreensaverValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes);
    data.resize(r == ERROR_SUCCESS ? bytes / sizeof(wchar_t) : 0);
  } else {
    r = ERROR_MORE_DATA;
  }
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return {};
  std::u16string value(data.begin(), data.end());
  std::u16string page = nightveil::PageFromValue(type == REG_SZ, value);
  return std::wstring(page.begin(), page.end());
}

// A page path whose file is gone (a failed generation leaves the value behind): the browser's
// error page full-screen would help nobody.
bool PageMissing(const std::wstring& page) {
  if (page.empty()) return true;
  std::u16string text(page.begin(), page.end());
  return nightveil::NamesLocalFile(text) && GetFileAttributesW(page.c_str()) == INVALID_FILE_ATTRIBUTES;
}

nightveil::ScreenMetrics Metrics() {
  nightveil::ScreenMetrics m;
  m.monitors = GetSystemMetrics(SM_CMONITORS);
  m.virtualX = GetSystemMetrics(SM_XVIRTUALSCREEN);
  m.virtualY = GetSystemMetrics(SM_YVIRTUALSCREEN);
  m.virtualCx = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  m.virtualCy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  m.screenCx = GetSystemMetrics(SM_CXSCREEN);
  m.screenCy = GetSystemMetrics(SM_CYSCREEN);
  return m;
}

}  // namespace

// ---- the page ----

CSaverBrowser::CSaverBrowser() { ShowCursor(FALSE); }
CSaverBrowser::~CSaverBrowser() { ShowCursor(TRUE); }

bool CSaverBrowser::Create(const RECT& rect, HWND owner) {
  m_owner = owner;
  m_view.m_waitFilter = [this](MSG& msg) { return PreTranslateMessage(msg); };
  m_view.options.sinkWindowClosing = false;  // nothing to do with a page that closes itself
  return m_view.Create(WS_CHILD | WS_VISIBLE, rect, owner, kControlId);
}

bool CSaverBrowser::PreTranslateMessage(MSG& msg) {
  HWND page = m_view.GetSafeHwnd();
  if (!page || !msg.hwnd || (msg.hwnd != page && !IsChild(page, msg.hwnd))) return false;
  const nightveil::PageInput input = nightveil::ClassifyPageInput(msg.message);
  if (input.forward && m_owner) PostMessageW(m_owner, nightveil::WM_SAVER_INPUT, msg.message, 0);
  if (input.swallow) return true;
  return m_view.PreTranslateMessage(msg);
}

// ---- the window ----

HWND CSaverWnd::Create(const std::wstring& title) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SAVER));
  wc.hCursor = nullptr;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  auto* self = new CSaverWnd();
  self->m_metrics = Metrics();
  self->m_rect = nightveil::SaverWindowRect(self->m_metrics);
  const nightveil::Rect& r = self->m_rect;
  // The object goes with its window (WM_NCDESTROY), also when creation fails after WM_NCCREATE.
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kClassName, title.c_str(), WS_POPUP | WS_VISIBLE, r.left, r.top,
                              r.width(), r.height(), nullptr, nullptr, instance, self);
  return hwnd;
}

bool CSaverWnd::PreTranslate(MSG& msg) { return g_page && g_page->PreTranslateMessage(msg); }

LRESULT CALLBACK CSaverWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<CSaverWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    g_saver = self;
  }
  auto* self = reinterpret_cast<CSaverWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (g_saver == self) g_saver = nullptr;
    delete self;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return self->OnMessage(msg, wParam, lParam);
}

void CSaverWnd::RequestClose() { PostMessageW(m_hWnd, WM_CLOSE, 0, 0); }

bool CSaverWnd::OnCreate() {
  BOOL previous = FALSE;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0);
  m_logic.emplace(CursorNow(), GetTickCount());
  const std::wstring page = ReadPage();
  if (PageMissing(page)) {
    MessageBoxW(m_hWnd, LoadStringResource(IDS_PAGE_MISSING).c_str(), LoadStringResource(IDS_CAPTION_HINT).c_str(),
                MB_OK | MB_ICONSTOP);
    return false;
  }
  const nightveil::Rect p = nightveil::PageRect(m_metrics, m_rect);
  m_browser = std::make_unique<CSaverBrowser>();
  g_page = m_browser.get();
  // Without a browser control the saver is a black screen that still ends on input.
  if (!m_browser->Create(RECT{p.left, p.top, p.right, p.bottom}, m_hWnd)) {
    g_page = nullptr;
    m_browser.reset();
    return true;
  }
  m_browser->Navigate(U8(page));
  return true;
}

void CSaverWnd::OnClose() {
  using Action = nightveil::CloseLogic::CloseAction;
  if (m_creating) {  // the page's start-up pumps messages: act once creation has finished
    m_closeDeferred = true;
    return;
  }
  if (!m_logic) return;
  const Action action = m_logic->OnClose(
      GetTickCount(), [this] { return VerifySaverPassword(m_hWnd); }, CursorNow);
  if (action == Action::Close) DestroyWindow(m_hWnd);
}

LRESULT CSaverWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      m_creating = true;
      const bool ok = OnCreate();
      m_creating = false;
      if (!ok) return -1;
      if (m_closeDeferred) RequestClose();
      return 0;
    }
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY: {
      BOOL previous = FALSE;
      SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, FALSE, &previous, 0);
      g_page = nullptr;
      m_browser.reset();
      PostQuitMessage(0);
      break;
    }
    case WM_SETCURSOR:
      SetCursor(m_logic && m_logic->ShowArrow() ? LoadCursorW(nullptr, IDC_ARROW) : nullptr);
      return TRUE;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_CLOSE) return 0;
      break;
    case WM_NCACTIVATE:
      if (!wParam && m_logic && m_logic->RefuseDeactivation()) return FALSE;
      break;
  }
  if (m_logic) {
    bool close = false;
    if (msg == nightveil::WM_SAVER_INPUT) {
      if (m_logic->OnPageInput(static_cast<unsigned>(wParam), CursorNow())) RequestClose();
      return 0;
    }
    if (msg == WM_MOUSEMOVE) close = m_logic->OnWindowMouseMove(CursorNow());
    else if (nightveil::IsWindowEndingInput(msg)) close = m_logic->OnEndingInput();
    else if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) close = m_logic->OnEndingInput();
    else if (msg == WM_ACTIVATEAPP && !wParam) close = m_logic->OnEndingInput();
    if (close) RequestClose();
  }
  return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

}  // namespace lumora::win
