#include "base/win/shell_windows.h"

#include <algorithm>
#include <cwchar>

#include "base/protocol.h"
#include "base/win/wstr.h"

namespace lumora::win {

std::wstring ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    if (n == 0) return std::wstring();
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    if (buf.size() >= 32768) return std::wstring();  // longer than any path Windows allows
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramFolder() {
  std::wstring buf = ModulePath();
  if (buf.empty()) return std::string();
  size_t slash = buf.find_last_of(L'\\');
  return U8(buf.substr(0, slash == std::wstring::npos ? 0 : slash + 1));
}

bool SetIdentity(HWND hwnd, const wchar_t* property) {
  return SetPropW(hwnd, property, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1))) != 0;
}

void RemoveIdentity(HWND hwnd, const wchar_t* property) { RemovePropW(hwnd, property); }

bool HasIdentity(HWND hwnd, const wchar_t* property) {
  return reinterpret_cast<INT_PTR>(GetPropW(hwnd, property)) == 1;
}

HWND FindShellWindow() { return FindWindowW(protocol::kShellClass, protocol::kShellTitle); }

namespace {
struct Walk {
  const wchar_t* property;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM lParam) {
  Walk* walk = reinterpret_cast<Walk*>(lParam);
  if (HasIdentity(hwnd, walk->property) && (!walk->visibleOnly || IsWindowVisible(hwnd)))
    walk->found.push_back(hwnd);
  return TRUE;
}
}  // namespace

namespace {
constexpr wchar_t kWorkerClass[] = L"WorkerW";

bool IsClass(HWND hwnd, const wchar_t* name) {
  wchar_t cls[64];
  return GetClassNameW(hwnd, cls, 64) && wcscmp(cls, name) == 0;
}

HWND ViewIn(HWND parent) { return FindWindowExW(parent, nullptr, protocol::kShellViewClass, nullptr); }

// The top-level "WorkerW" windows, in z-order.
std::vector<HWND> TopLevelWorkers() {
  std::vector<HWND> out;
  for (HWND w = FindWindowExW(nullptr, nullptr, kWorkerClass, nullptr); w;
       w = FindWindowExW(nullptr, w, kWorkerClass, nullptr))
    out.push_back(w);
  return out;
}
}  // namespace

ShellDesktop ReadShellDesktop() {
  ShellDesktop d;
  d.shell = FindShellWindow();
  if (d.shell) {
    if ((d.view = ViewIn(d.shell)) != nullptr) {
      d.viewParent = d.shell;
      d.layer = FindWindowExW(d.shell, nullptr, kWorkerClass, nullptr);
    }
  }
  if (!d.view) {
    std::vector<HWND> workers = TopLevelWorkers();
    for (HWND w : workers) {
      if (HWND view = ViewIn(w)) {
        d.view = view;
        d.viewParent = w;
        break;
      }
    }
    if (d.view) {
      // The layer is the "WorkerW" behind the view's one; the shell may keep more than one
      // empty "WorkerW", so the first one after the view's in z-order is preferred.
      for (HWND w = GetWindow(d.viewParent, GW_HWNDNEXT); w && !d.layer; w = GetWindow(w, GW_HWNDNEXT))
        if (IsClass(w, kWorkerClass) && !ViewIn(w)) d.layer = w;
      // Else any other: the order among the shell's own windows is its business.
      for (HWND w : workers)
        if (!d.layer && w != d.viewParent && IsWindowVisible(w)) d.layer = w;
    }
  }
  if (d.view) d.viewLayered = (GetWindowLongPtrW(d.view, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  return d;
}

ShellFacts FactsOf(const ShellDesktop& d) {
  ShellFacts f;
  f.shell = d.shell != nullptr;
  f.view = d.view != nullptr;
  f.viewUnderShell = d.view && d.viewParent == d.shell;
  f.viewLayered = d.viewLayered;
  f.layerInShell = d.layer && GetAncestor(d.layer, GA_PARENT) == d.shell;
  f.layerTopLevel = d.layer && !f.layerInShell;
  return f;
}

HWND DesktopInsertAfter(HWND self) {
  const ShellDesktop desk = ReadShellDesktop();
  HWND desktop = desk.view ? GetAncestor(desk.view, GA_ROOT) : desk.shell;
  if (!desktop) return HWND_BOTTOM;
  HWND above = GetWindow(desktop, GW_HWNDPREV);
  while (above && above == self) above = GetWindow(above, GW_HWNDPREV);
  // Nothing but topmost windows in front: the top of the ordinary ones is just in front of it.
  if (!above || (GetWindowLongPtrW(above, GWL_EXSTYLE) & WS_EX_TOPMOST)) return HWND_TOP;
  return above;
}

std::vector<HWND> FindSuiteWindows(const wchar_t* property) {
  Walk walk{property, false, {}};
  if (HWND shell = FindShellWindow()) EnumChildWindows(shell, Collect, reinterpret_cast<LPARAM>(&walk));
  for (HWND worker : TopLevelWorkers()) EnumChildWindows(worker, Collect, reinterpret_cast<LPARAM>(&walk));
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&walk));
  std::vector<HWND> once;
  for (HWND h : walk.found)
    if (std::find(once.begin(), once.end(), h) == once.end()) once.push_back(h);
  return once;
}

HWND FindHostWindow() {
  std::vector<HWND> all = FindSuiteWindows(protocol::kPropHost);
  return all.empty() ? nullptr : all.front();
}

std::vector<HWND> FindTopLevel(const wchar_t* property) {
  Walk walk{property, false, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

std::vector<HWND> FindVisibleTopLevel(const wchar_t* property) {
  Walk walk{property, true, {}};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

}  // namespace lumora::win
