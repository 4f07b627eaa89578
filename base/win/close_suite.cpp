#include "base/win/close_suite.h"

#include <algorithm>

#include "base/protocol.h"
#include "base/win/shell_windows.h"

namespace lumora::win {
namespace {

class Closer {
 public:
  void Quit(HWND hwnd) {
    if (std::find(posted_.begin(), posted_.end(), hwnd) != posted_.end()) return;
    posted_.push_back(hwnd);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // The handle is opened before the post, so the process it names is the one asked to quit.
    if (pid && pid != GetCurrentProcessId() && std::find(pids_.begin(), pids_.end(), pid) == pids_.end()) {
      pids_.push_back(pid);
      if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid)) result.processes.emplace_back(h);
    }
    PostMessageW(hwnd, WM_QUIT, 0, 0);
  }

  ClosedPrograms result;

 private:
  std::vector<HWND> posted_;
  std::vector<DWORD> pids_;
};

}  // namespace

ClosedPrograms CloseSuitePrograms() {
  Closer closer;
  for (HWND hwnd : FindVisibleTopLevel(protocol::kPropMain)) {
    closer.result.mainWasRunning = true;
    closer.Quit(hwnd);
  }
  for (HWND hwnd : FindVisibleTopLevel(protocol::kPropMiniBrowser)) closer.Quit(hwnd);
  // The host and the clips live in the shell's desktop, wherever it keeps its view, or top-level.
  for (const wchar_t* prop : {protocol::kPropHost, protocol::kPropClip}) {
    for (HWND hwnd : FindSuiteWindows(prop)) {
      if (prop == protocol::kPropHost) closer.result.hostWasRunning = true;
      closer.Quit(hwnd);
    }
  }
  return std::move(closer.result);
}

}  // namespace lumora::win
