#include "ui/win/loading_view.h"

#include <cmath>

namespace lumora::win {

namespace {
constexpr wchar_t kClass[] = L"LumoraLoadingView";
constexpr UINT_PTR kSpinTimer = 1;
constexpr CLSID kFlashClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr DISPID kLoadMovie = 142;
}  // namespace

CLoadingView::~CLoadingView() {
  m_flash.reset();
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

bool CLoadingView::Create(HWND dialog, int id, const RECT& rect) {
  if (HWND placeholder = GetDlgItem(dialog, id)) DestroyWindow(placeholder);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassExW(&wc);
  m_hWnd = CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           wc.hInstance, this);
  return m_hWnd != nullptr;
}

bool CLoadingView::LoadMovie(const std::wstring& movie) {
  if (!m_hWnd) return false;
  auto* site = new COleSite();
  RECT client;
  GetClientRect(m_hWnd, &client);
  if (!site->Create(kFlashClsid, m_hWnd, client)) {
    site->Release();
    SetTimer(m_hWnd, kSpinTimer, 80, nullptr);
    return false;
  }
  m_flash.reset(site);
  // LoadMovie(layer 0, movie)
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = SysAllocString(movie.c_str());
  args[1].vt = VT_I4;
  args[1].lVal = 0;
  DISPPARAMS params{args, nullptr, 2, 0};
  site->Dispatch()->Invoke(kLoadMovie, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                           nullptr);
  VariantClear(&args[0]);
  return true;
}

void CLoadingView::Paint(HDC dc) {
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  HBRUSH bg = CreateSolidBrush(RGB(63, 63, 63));
  FillRect(dc, &rc, bg);
  DeleteObject(bg);
  if (m_flash.get()) return;
  // Eight dots round a circle, the leading one brightest.
  const int cx = (rc.right - rc.left) / 2, cy = (rc.bottom - rc.top) / 2;
  for (int i = 0; i < 8; ++i) {
    double a = (i * 45.0) * 3.14159265358979 / 180.0;
    int x = cx + static_cast<int>(std::lround(12 * std::cos(a)));
    int y = cy + static_cast<int>(std::lround(12 * std::sin(a)));
    int age = (m_step - i + 8) % 8;
    int level = 230 - age * 22;
    HBRUSH dot = CreateSolidBrush(RGB(level, level, level));
    HGDIOBJ old = SelectObject(dc, dot);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, x - 3, y - 3, x + 4, y + 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, old);
    DeleteObject(dot);
  }
}

LRESULT CALLBACK CLoadingView::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<CLoadingView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    switch (msg) {
      case WM_TIMER:
        if (IsWindowVisible(hwnd)) {
          self->m_step = (self->m_step + 1) % 8;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        self->Paint(dc);
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_NCDESTROY:
        KillTimer(hwnd, kSpinTimer);
        self->m_flash.reset();
        self->m_hWnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace lumora::win
