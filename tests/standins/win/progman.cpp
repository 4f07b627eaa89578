// Stand-in for the shell's desktop window, which Wine does not have: a top-level window of class
// "Progman" titled "Program Manager" with a "SHELLDLL_DefView" child, as the suite's programs look
// for them.
//   progman.exe            the child exists from the start
//   progman.exe --late MS  the child is added MS milliseconds after start
// It also stands in for the taskbar ("Shell_TrayWnd"), where the system's tray-icon calls arrive as
// WM_COPYDATA (dwData = NIM_ADD, NIM_MODIFY, NIM_DELETE): its title counts them as
// "adds=N deletes=M", so a test can see that a program added and removed its icon.
// Ends on WM_CLOSE.
#include <windows.h>

#include <cwchar>

#include "base/protocol.h"

namespace {

constexpr UINT_PTR kAddViewTimer = 1;

void AddView(HWND parent) {
  RECT rc;
  GetClientRect(parent, &rc);
  CreateWindowExW(0, lumora::protocol::kShellViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom,
                  parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

int g_trayAdds = 0, g_trayDeletes = 0;

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    if (cds->dwData == 0) ++g_trayAdds;
    if (cds->dwData == 2) ++g_trayDeletes;
    wchar_t title[64];
    wsprintfW(title, L"adds=%d deletes=%d", g_trayAdds, g_trayDeletes);
    SetWindowTextW(hwnd, title);
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ShellProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == kAddViewTimer) {
        KillTimer(hwnd, kAddViewTimer);
        AddView(hwnd);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmd, int) {
  int lateMs = -1;
  if (const wchar_t* late = wcsstr(cmd, L"--late")) lateMs = _wtoi(late + 6);

  WNDCLASSW shell{};
  shell.lpfnWndProc = ShellProc;
  shell.hInstance = instance;
  shell.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
  shell.lpszClassName = lumora::protocol::kShellClass;
  RegisterClassW(&shell);
  WNDCLASSW view{};
  view.lpfnWndProc = DefWindowProcW;
  view.hInstance = instance;
  view.lpszClassName = lumora::protocol::kShellViewClass;
  RegisterClassW(&view);

  WNDCLASSW tray{};
  tray.lpfnWndProc = TrayProc;
  tray.hInstance = instance;
  tray.lpszClassName = L"Shell_TrayWnd";
  RegisterClassW(&tray);
  CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"adds=0 deletes=0", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                  instance, nullptr);

  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, lumora::protocol::kShellClass, lumora::protocol::kShellTitle,
                              WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (lateMs < 0) AddView(hwnd);
  else SetTimer(hwnd, kAddViewTimer, static_cast<UINT>(lateMs), nullptr);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
