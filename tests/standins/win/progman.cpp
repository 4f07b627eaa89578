// Stand-in for the shell's desktop, which Wine does not have, in the three layouts the shell uses:
//   progman.exe [--layout classic]  "Progman" titled "Program Manager" with a "SHELLDLL_DefView" child;
//   progman.exe --layout raised     the view in a top-level "WorkerW" in front of "Progman"; asked
//                                   with message 0x052C it adds its wallpaper layer, an empty
//                                   top-level "WorkerW" between the two;
//   progman.exe --layout layered    the view is a layered child of "Progman"; asked with 0x052C it
//                                   adds its wallpaper layer, a "WorkerW" child of "Progman" below it.
//   --late MS                       the view is added MS milliseconds after start (or when
//                                   "Progman" is sent WM_APP + 1).
//   --announce                      once its windows exist it broadcasts "TaskbarCreated", as the
//                                   shell does at every start, so a test can end it (WM_CLOSE to
//                                   "Progman") and start it again as the shell restarts. (Off by
//                                   default: under Wine the broadcast at start has shown a
//                                   "Progman" a test had just hidden.)
// Like the shell's desktop it stays behind every other window, paints the system's wallpaper (a BMP,
// as the host writes it; anything else shows the desktop colour) and shows the desktop on Win+D
// by minimising the windows in front, so what a screenshot shows around a program is what the
// user would see there, never the stale pixels of a window that went.
// It also stands in for the taskbar ("Shell_TrayWnd"), where the system's tray-icon calls arrive as
// WM_COPYDATA (dwData = NIM_ADD, NIM_MODIFY, NIM_DELETE): its title counts them as
// "adds=N deletes=M", so a test can see that a program added and removed its icon.
#include <windows.h>

#include <cwchar>
#include <vector>

#include "base/protocol.h"
#include "base/win/shell_windows.h"

namespace {

constexpr UINT_PTR kAddViewTimer = 1, kBottomTimer = 2;
constexpr UINT kAskForLayer = 0x052C;
constexpr UINT kAddViewNow = WM_APP + 1;  // a test's "the view, now" instead of waiting for --late
constexpr wchar_t kWorkerClass[] = L"WorkerW";

enum class Layout { Classic, Raised, Layered };
Layout g_layout = Layout::Classic;
HWND g_viewWorker = nullptr;  // raised: the top-level "WorkerW" that holds the view
HWND g_layer = nullptr;       // the wallpaper layer, once asked for
std::vector<HWND> g_topLevel;  // the raised layout's "WorkerW" windows, ended with "Progman"

HWND Desktop(const wchar_t* cls, HWND parent, DWORD exStyle) {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  DWORD style = WS_VISIBLE | WS_CLIPSIBLINGS | (parent ? WS_CHILD : WS_POPUP);
  if (parent) x = y = 0;
  return CreateWindowExW(exStyle | (parent ? 0 : WS_EX_TOOLWINDOW), cls, L"", style, x, y, w, h, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void AddView(HWND shell) {
  if (g_layout == Layout::Raised) {
    g_viewWorker = Desktop(kWorkerClass, nullptr, 0);
    g_topLevel.push_back(g_viewWorker);
    // At the bottom, just in front of "Progman", as the shell raises it.
    SetWindowPos(g_viewWorker, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(shell, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Desktop(lumora::protocol::kShellViewClass, g_viewWorker, 0);
    return;
  }
  const bool layered = g_layout == Layout::Layered;
  HWND view = Desktop(lumora::protocol::kShellViewClass, shell, layered ? WS_EX_LAYERED : 0);
  if (layered) {
    // A child window refuses the layered style on a system that does not allow it (Wine among
    // them): set it afterwards, so the style is there for the host to see, drawn or not.
    if (!(GetWindowLongPtrW(view, GWL_EXSTYLE) & WS_EX_LAYERED))
      SetWindowLongPtrW(view, GWL_EXSTYLE, GetWindowLongPtrW(view, GWL_EXSTYLE) | WS_EX_LAYERED);
    SetLayeredWindowAttributes(view, 0, 255, LWA_ALPHA);
  }
}

void AddLayer(HWND shell) {
  if (g_layer || g_layout == Layout::Classic) return;
  if (g_layout == Layout::Raised) {
    if (!g_viewWorker) return;
    g_layer = Desktop(kWorkerClass, nullptr, 0);
    g_topLevel.push_back(g_layer);
    // Behind the view's "WorkerW", in front of "Progman".
    SetWindowPos(g_layer, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(shell, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    g_layer = Desktop(kWorkerClass, shell, 0);
    SetWindowPos(g_layer, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

constexpr int kShowDesktopHotkey = 1;
HBITMAP g_wallpaper = nullptr;  // the system's wallpaper as last read, or null for the plain colour

// As the user profile holds it (another process's change is not seen through the cached answer of
// SPI_GETDESKWALLPAPER in this one).
void ReadWallpaper() {
  if (g_wallpaper) DeleteObject(g_wallpaper);
  g_wallpaper = nullptr;
  wchar_t path[MAX_PATH + 1] = {};
  DWORD size = sizeof path - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, path, &size) ==
          ERROR_SUCCESS &&
      path[0])
    g_wallpaper = static_cast<HBITMAP>(LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

// The wallpaper at the screen's origin, in a window of the stand-in (all of them start there).
bool PaintWallpaper(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (!g_wallpaper) {
    FillRect(dc, &rc, GetSysColorBrush(COLOR_DESKTOP));
    return true;
  }
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  BITMAP bm{};
  GetObjectW(g_wallpaper, sizeof bm, &bm);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, g_wallpaper);
  FillRect(dc, &rc, GetSysColorBrush(COLOR_DESKTOP));
  BitBlt(dc, -origin.x, -origin.y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  return true;
}

// Win+D as the shell does it: every visible, minimisable window in front of the desktop goes down.
BOOL CALLBACK MinimiseOne(HWND w, LPARAM shell) {
  if (w != reinterpret_cast<HWND>(shell) && IsWindowVisible(w) && !IsIconic(w) &&
      (GetWindowLongPtrW(w, GWL_STYLE) & WS_MINIMIZEBOX))
    ShowWindowAsync(w, SW_MINIMIZE);
  return TRUE;
}

// Under Wine a window of another process attached into the view can bring "Progman" in front of
// the windows that were in front of it, without asking it (so WM_WINDOWPOSCHANGING never sees it):
// it goes back behind any visible window found behind it.
void KeepAtBottom(HWND shell) {
  for (HWND w = GetWindow(shell, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) {
      SetWindowPos(shell, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    }
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return PaintWallpaper(hwnd, reinterpret_cast<HDC>(wParam));
  return DefWindowProcW(hwnd, msg, wParam, lParam);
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
      if (wParam == kBottomTimer) {
        KeepAtBottom(hwnd);
        return 0;
      }
      [[fallthrough]];
    case kAddViewNow:
      if (msg == kAddViewNow || wParam == kAddViewTimer) {
        KillTimer(hwnd, kAddViewTimer);
        if (!lumora::win::ReadShellDesktop().view) AddView(hwnd);
      }
      return 0;
    case kAskForLayer:
      AddLayer(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return PaintWallpaper(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_SETTINGCHANGE:
      if (wParam == SPI_SETDESKWALLPAPER) {
        ReadWallpaper();
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        for (HWND w : g_topLevel) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // The desktop stays behind everything, whoever asks it to come forward.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!(pos->flags & SWP_NOZORDER)) pos->hwndInsertAfter = HWND_BOTTOM;
      return 0;
    }
    case WM_HOTKEY:
      if (wParam == kShowDesktopHotkey) EnumWindows(MinimiseOne, reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case WM_DESTROY:
      for (HWND w : g_topLevel) DestroyWindow(w);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmd, int) {
  int lateMs = -1;
  if (const wchar_t* late = wcsstr(cmd, L"--late")) lateMs = _wtoi(late + 6);
  if (wcsstr(cmd, L"--layout raised")) g_layout = Layout::Raised;
  if (wcsstr(cmd, L"--layout layered")) g_layout = Layout::Layered;

  WNDCLASSW shell{};
  shell.lpfnWndProc = ShellProc;
  shell.hInstance = instance;
  shell.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
  shell.lpszClassName = lumora::protocol::kShellClass;
  RegisterClassW(&shell);
  WNDCLASSW view{};
  view.lpfnWndProc = ViewProc;
  view.hInstance = instance;
  view.lpszClassName = lumora::protocol::kShellViewClass;
  RegisterClassW(&view);
  view.lpszClassName = kWorkerClass;
  view.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_DESKTOP + 1);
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
  ReadWallpaper();
  RegisterHotKey(hwnd, kShowDesktopHotkey, MOD_WIN | MOD_NOREPEAT, 'D');
  SetTimer(hwnd, kBottomTimer, 250, nullptr);
  if (lateMs < 0) AddView(hwnd);
  else SetTimer(hwnd, kAddViewTimer, static_cast<UINT>(lateMs), nullptr);
  // Every top-level window hears that the taskbar is there (again).
  if (wcsstr(cmd, L"--announce")) PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
