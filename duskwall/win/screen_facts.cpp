#include "duskwall/win/screen_facts.h"

#include <windows.h>

#include <string>

#include "base/win/wstr.h"

namespace lumora::host {
namespace {

// Vista and later; loaded by name so the host still starts where it is missing.
int SystemNotificationState() {
  using Query = HRESULT(WINAPI*)(int*);
  static Query query = [] {
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (!shell) shell = LoadLibraryW(L"shell32.dll");
    return shell ? reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(shell, "SHQueryUserNotificationState")))
                 : nullptr;
  }();
  int state = kStateUnknown;
  if (!query || FAILED(query(&state))) return kStateUnknown;
  return state;
}

NotificationStateQuery g_query = nullptr;

std::wstring DesktopName(HDESK desk) {
  wchar_t name[128] = {};
  DWORD needed = 0;
  if (!desk || !GetUserObjectInformationW(desk, UOI_NAME, name, sizeof name - sizeof(wchar_t), &needed)) return L"";
  return name;
}

// While the session is locked (or a secure prompt or screen saver is shown) the input desktop is
// another one than ours ("Winlogon"), which the user's programs are usually denied even opening.
bool SessionLocked() {
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (!input) return GetLastError() == ERROR_ACCESS_DENIED;
  const std::wstring in = DesktopName(input);
  CloseDesktop(input);
  const std::wstring own = DesktopName(GetThreadDesktop(GetCurrentThreadId()));  // not to be closed
  return !in.empty() && !own.empty() && lstrcmpiW(in.c_str(), own.c_str()) != 0;
}

// DWM attributes: 9 is the frame as drawn (without the invisible resize borders of Windows 10),
// 14 whether the window is cloaked.
constexpr DWORD kDwmExtendedFrameBounds = 9, kDwmCloaked = 14;
using DwmGetAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);

DwmGetAttribute DwmQuery() {
  static DwmGetAttribute query = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    return dwm ? reinterpret_cast<DwmGetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
               : nullptr;
  }();
  return query;
}

ForegroundFacts Foreground() {
  ForegroundFacts fg;
  HWND w = GetForegroundWindow();
  if (!w) return fg;
  fg.exists = true;
  fg.visible = IsWindowVisible(w) != FALSE;
  fg.minimised = IsIconic(w) != FALSE;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  fg.ownProcess = pid == GetCurrentProcessId();
  wchar_t cls[128] = {};
  GetClassNameW(w, cls, 128);
  fg.className = U8(cls);
  RECT r{};
  DwmGetAttribute dwm = DwmQuery();
  if (!dwm || FAILED(dwm(w, kDwmExtendedFrameBounds, &r, sizeof r))) GetWindowRect(w, &r);
  fg.rect = {r.left, r.top, r.right, r.bottom};
  DWORD cloaked = 0;
  if (dwm && SUCCEEDED(dwm(w, kDwmCloaked, &cloaked, sizeof cloaked))) fg.cloaked = cloaked != 0;
  return fg;
}

}  // namespace

void SetNotificationStateQuery(NotificationStateQuery query) { g_query = query; }

ScreenFacts ReadScreenFacts(HWND frame) {
  ScreenFacts facts;
  facts.notificationState = g_query ? g_query() : SystemNotificationState();
  facts.sessionLocked = SessionLocked();
  facts.foreground = Foreground();
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  HMONITOR monitor = frame ? MonitorFromWindow(frame, MONITOR_DEFAULTTOPRIMARY)
                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (GetMonitorInfoW(monitor, &mi)) {
    facts.primaryMonitor = {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
    facts.primaryWorkArea = {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  }
  return facts;
}

}  // namespace lumora::host
