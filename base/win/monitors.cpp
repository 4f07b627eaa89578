#include "base/monitors.h"

#include <windows.h>

#include "base/win/wstr.h"

namespace lumora {
namespace {

// Windows 10 1607 and later; loaded by name so the programs still start on Windows 7.
using SetThreadAwareness = HANDLE(WINAPI*)(HANDLE);
using GetMonitorDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
constexpr int kEffectiveDpi = 0;

template <typename F>
F Proc(const wchar_t* dll, const char* name) {
  HMODULE m = GetModuleHandleW(dll);
  if (!m) m = LoadLibraryW(dll);
  return m ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// Per-monitor aware for as long as it lives, then the thread's awareness as it was.
class AwareForQuery {
 public:
  AwareForQuery() {
    static const SetThreadAwareness set = Proc<SetThreadAwareness>(L"user32.dll", "SetThreadDpiAwarenessContext");
    set_ = set;
    if (!set_) return;
    old_ = set_(kPerMonitorAwareV2);
    if (!old_) old_ = set_(kPerMonitorAware);
  }
  ~AwareForQuery() {
    if (old_) set_(old_);
  }
  bool switched() const { return old_ != nullptr; }

 private:
  SetThreadAwareness set_ = nullptr;
  HANDLE old_ = nullptr;
};

int SystemDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

struct Walk {
  std::vector<Monitor> list;
  bool switched = false;
};

BOOL CALLBACK OneMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  auto& walk = *reinterpret_cast<Walk*>(data);
  MONITORINFOEXW mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(handle, &mi)) return TRUE;
  Monitor m;
  m.device = U8(mi.szDevice);
  m.rect = {mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
  m.work = {mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  m.primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
  static const GetMonitorDpi dpiOf = Proc<GetMonitorDpi>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  m.dpi = dpiOf && SUCCEEDED(dpiOf(handle, kEffectiveDpi, &x, &y)) && x > 0 ? static_cast<int>(x) : SystemDpi();
  if (!walk.switched) {
    // No awareness to switch to (Windows 7 and 8): the mode is in physical pixels whatever the
    // program's awareness, the work area is scaled alike.
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsW(mi.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmPelsWidth > 0 &&
        static_cast<int>(mode.dmPelsWidth) != m.rect.width() && m.rect.width() > 0 && m.rect.height() > 0) {
      const double fx = static_cast<double>(mode.dmPelsWidth) / m.rect.width();
      const double fy = static_cast<double>(mode.dmPelsHeight) / m.rect.height();
      const Rect r = m.rect, w = m.work;
      m.rect = {mode.dmPosition.x, mode.dmPosition.y, mode.dmPosition.x + static_cast<int>(mode.dmPelsWidth),
                mode.dmPosition.y + static_cast<int>(mode.dmPelsHeight)};
      m.work = {m.rect.left + static_cast<int>((w.left - r.left) * fx), m.rect.top + static_cast<int>((w.top - r.top) * fy),
                m.rect.left + static_cast<int>((w.right - r.left) * fx), m.rect.top + static_cast<int>((w.bottom - r.top) * fy)};
    }
  }
  walk.list.push_back(m);
  return TRUE;
}

}  // namespace

std::vector<Monitor> PlatformMonitors() {
  AwareForQuery aware;
  Walk walk;
  walk.switched = aware.switched();
  EnumDisplayMonitors(nullptr, nullptr, OneMonitor, reinterpret_cast<LPARAM>(&walk));
  return walk.list;
}

}  // namespace lumora
