// Stands in for the person at the main program, for scripts/run.sh (never shipped):
//   press_set_desktop.exe press SUFFIX RESULT [HOLD]  waits for the main program's window, selects
//       the template whose folder ends with SUFFIX (with HOLD, a file: notes "selected" in RESULT
//       and waits up to a minute for HOLD to exist, so the run can take a screenshot of the main
//       window with its choice), presses "设为桌面", answers the message box and
//       waits until the desktop host it started is attached under the shell's view and its photo
//       player shows a photo. RESULT (a file) receives what it saw, one line each. Exit code 0
//       when all of that happened.
//   press_set_desktop.exe finish [RESULT]  ends the host with WM_QUIT and waits for it, closes the
//       main program and the stand-in shell; RESULT receives "finished" or "not finished".
//   press_set_desktop.exe photos RESULT  waits for the host running as a top-level window to show
//       a photo, then for the next one, and adds "photo: <file>" to RESULT for each as it comes,
//       so the run can take a screenshot of each.
// The run starts it in the same Wine desktop as the programs, where exit codes do not reach the
// script: the RESULT files say what happened.
//   press_set_desktop.exe download RESULT  waits for the main program's tip of new templates and
//       presses "下载模板"; RESULT receives the tip's text. Exit code 0 when it was pressed.
//   press_set_desktop.exe tip RESULT  the same wait without the press, so the run can take a
//       screenshot of the tip before it asks for the chooser.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace {

using namespace lumora;
using namespace std::chrono;

constexpr int kSetDesktop = 1000, kList = 1001, kDownload = 1006, kTip = 1013;

HWND MainWindow() {
  auto found = win::FindVisibleTopLevel(protocol::kPropMain);
  return found.empty() ? nullptr : found.front();
}

int Press(const std::string& suffix, const std::string& resultFile, const std::string& hold) {
  std::string result;
  auto finish = [&](bool ok, const std::string& line) {
    result += line + "\n";
    files::WriteAll(resultFile, result);
    return ok ? 0 : 1;
  };
  HWND main = nullptr;
  if (!test::WaitFor([&] { return (main = MainWindow()) != nullptr; }, seconds(120)))
    return finish(false, "no main window");
  HWND list = GetDlgItem(main, kList);
  int item = -1;
  test::WaitFor([&] {
    for (int i = 0; i < test::ListCount(list) && item < 0; ++i) {
      std::string path = test::ListItemText(list, i, 1);
      if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        item = i;
    }
    return item >= 0;
  }, seconds(30));
  if (item < 0 || !test::ListSelect(list, item)) return finish(false, "no template " + suffix);
  if (!hold.empty()) {
    result += "selected: " + test::ListItemText(list, item, 1) + "\n";
    files::WriteAll(resultFile, result);
    test::WaitFor([&] { return files::Exists(hold); }, seconds(60));
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  test::Click(main, kSetDesktop);
  test::MessageBoxInfo box = test::AnswerMessageBox(pid, 300000);
  result += "message: " + box.text + "\n";
  HWND host = nullptr;
  if (!test::WaitFor([&] { return (host = win::FindHostWindow()) != nullptr; }, seconds(60)))
    return finish(false, "no host attached under the shell's view");
  // The host is found as soon as it is attached; its player comes a moment later.
  HWND player = nullptr;
  if (!test::WaitFor([&] { return (player = GetDlgItem(host, 1001)) != nullptr; }, seconds(60)))
    return finish(false, "host attached; no control 1001");
  wchar_t cls[64] = L"";
  GetClassNameW(player, cls, 64);
  result += "host attached; control 1001: " + U8(cls) + "\n";
  if (!test::WaitFor([&] { return !test::WindowText(player).empty(); }, seconds(30)))
    return finish(false, "no photo shown");
  return finish(true, "playing: " + test::WindowText(player));
}

HWND TopLevelHost() {
  auto found = win::FindVisibleTopLevel(protocol::kPropHost);
  return found.empty() ? nullptr : found.front();
}

int Photos(const std::string& resultFile) {
  std::string result;
  auto note = [&](const std::string& line) {
    result += line + "\n";
    files::WriteAll(resultFile, result);
  };
  HWND host = nullptr, player = nullptr;
  if (!test::WaitFor([&] { return (host = TopLevelHost()) != nullptr && (player = GetDlgItem(host, 1001)) != nullptr; },
                     seconds(60))) {
    note("no host");
    return 1;
  }
  std::string first;
  if (!test::WaitFor([&] { return !(first = test::WindowText(player)).empty(); }, seconds(30))) {
    note("no photo shown");
    return 1;
  }
  note("photo: " + first);
  std::string next;
  if (!test::WaitFor([&] { return (next = test::WindowText(player)) != first && !next.empty(); }, seconds(30))) {
    note("no next photo");
    return 1;
  }
  note("photo: " + next);
  return 0;
}

int Finish() {
  if (HWND host = win::FindHostWindow()) {
    PostMessageW(host, WM_QUIT, 0, 0);
    test::WaitFor([] { return win::FindHostWindow() == nullptr; }, seconds(30));
  }
  if (HWND main = MainWindow()) test::Click(main, IDCANCEL);
  if (HWND shell = win::FindShellWindow()) PostMessageW(shell, WM_CLOSE, 0, 0);
  bool done = test::WaitFor([] { return !MainWindow() && !win::FindShellWindow(); }, seconds(30));
  if (__argc >= 3) files::WriteAll(U8(__wargv[2]), done ? "finished\n" : "not finished\n");
  return done ? 0 : 1;
}

int Download(const std::string& resultFile, bool press) {
  HWND main = nullptr;
  bool shown = test::WaitFor([&] {
    main = MainWindow();
    return main && IsWindowVisible(GetDlgItem(main, kDownload));
  }, seconds(120));
  files::WriteAll(resultFile, shown ? "tip: " + test::WindowText(GetDlgItem(main, kTip)) + "\n" : "no tip\n");
  if (!shown) return 1;
  if (press) test::Click(main, kDownload);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc >= 4 && std::wstring(__wargv[1]) == L"press")
    return Press(U8(__wargv[2]), U8(__wargv[3]), __argc >= 5 ? U8(__wargv[4]) : std::string());
  if (__argc >= 2 && std::wstring(__wargv[1]) == L"finish") return Finish();
  if (__argc >= 3 && std::wstring(__wargv[1]) == L"download") return Download(U8(__wargv[2]), true);
  if (__argc >= 3 && std::wstring(__wargv[1]) == L"tip") return Download(U8(__wargv[2]), false);
  if (__argc >= 3 && std::wstring(__wargv[1]) == L"photos") return Photos(U8(__wargv[2]));
  return 2;
}
