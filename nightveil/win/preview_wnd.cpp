#include "preview_wnd.h"

#include "nightveil/saver_layout.h"
#include "resource.h"

namespace lumora::win {

namespace {

constexpr wchar_t kClassName[] = L"LumoraNightveilPreview";

void PaintPreview(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBITMAP picture = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_PREVIEW));
  if (!picture) return;
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, picture);
  const nightveil::Rect r = nightveil::PreviewPictureRect(client.right, client.bottom, info.bmWidth, info.bmHeight);
  if (r.width() == info.bmWidth && r.height() == info.bmHeight) {
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, r.left, r.top, r.width(), r.height(), mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(picture);
}

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintPreview(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:  // the host may draw the preview into its own picture
      PaintPreview(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return TRUE;  // painted whole
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int RunPreview(HWND host) {
  if (!host || !IsWindow(host)) return 0;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PreviewProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  RECT area{};
  GetClientRect(host, &area);
  // No parent notification: the host runs in another process, and a message sent to it must not
  // hold our start-up until it answers.
  HWND preview = CreateWindowExW(WS_EX_NOPARENTNOTIFY, kClassName, L"Preview", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                                 area.bottom, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPreviewId)),
                                 instance, nullptr);
  if (!preview) return 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace lumora::win
