#include "base/win/shell_windows.h"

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

std::vector<HWND> FindShellDescendants(const wchar_t* property) {
  Walk walk{property, false, {}};
  if (HWND shell = FindShellWindow()) EnumChildWindows(shell, Collect, reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

HWND FindHostWindow() {
  std::vector<HWND> all = FindShellDescendants(protocol::kPropHost);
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
