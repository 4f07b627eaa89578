// The find walks of the suite against the shell stand-in: the host and the clips are found among
// the descendants of "Progman", the widgets among the visible top-level windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "tests/wine/harness.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

HWND MakeWindow(HWND parent, bool visible, const wchar_t* property) {
  DWORD style = (parent ? WS_CHILD : WS_POPUP) | (visible ? WS_VISIBLE : 0);
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"", style, 0, 0, 10, 10, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (property) win::SetIdentity(hwnd, property);
  return hwnd;
}

bool Contains(const std::vector<HWND>& v, HWND h) { return std::find(v.begin(), v.end(), h) != v.end(); }

TEST(ShellWindows, StandInShellGetsItsViewNowOrLater) {
  for (const char* args : {"", "--late 700"}) {
    Process shell = Process::Start(StandinsFolder() + "progman.exe", args);
    ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }, seconds(20))) << args;
    HWND progman = win::FindShellWindow();
    if (*args) EXPECT_EQ(FindWindowExW(progman, nullptr, protocol::kShellViewClass, nullptr), nullptr);
    EXPECT_TRUE(WaitFor([&] { return FindWindowExW(progman, nullptr, protocol::kShellViewClass, nullptr) != nullptr; },
                        seconds(20))) << args;
    PostMessageW(progman, WM_CLOSE, 0, 0);
    EXPECT_TRUE(shell.Wait(seconds(20)));
  }
}

TEST(ShellWindows, WalksFindTheMarkedWindows) {
  Process shell = Process::Start(StandinsFolder() + "progman.exe");
  ASSERT_TRUE(WaitFor([] {
    HWND p = win::FindShellWindow();
    return p && FindWindowExW(p, nullptr, protocol::kShellViewClass, nullptr);
  }, seconds(20)));
  HWND view = FindWindowExW(win::FindShellWindow(), nullptr, protocol::kShellViewClass, nullptr);
  HWND host = MakeWindow(view, false, protocol::kPropHost);  // hidden, below the view
  HWND clipA = MakeWindow(win::FindShellWindow(), true, protocol::kPropClip);
  HWND clipB = MakeWindow(win::FindShellWindow(), false, protocol::kPropClip);
  HWND widget = MakeWindow(nullptr, true, protocol::kPropMiniBrowser);
  HWND hiddenWidget = MakeWindow(nullptr, false, protocol::kPropMiniBrowser);
  HWND unmarked = MakeWindow(nullptr, true, nullptr);

  EXPECT_EQ(win::FindHostWindow(), host);
  std::vector<HWND> clips = win::FindShellDescendants(protocol::kPropClip);
  EXPECT_EQ(clips.size(), 2u);
  EXPECT_TRUE(Contains(clips, clipA) && Contains(clips, clipB)) << "hidden clips count too";
  std::vector<HWND> widgets = win::FindVisibleTopLevel(protocol::kPropMiniBrowser);
  EXPECT_TRUE(Contains(widgets, widget));
  EXPECT_FALSE(Contains(widgets, hiddenWidget)) << "a hidden widget is not found";
  EXPECT_FALSE(Contains(widgets, unmarked));

  win::RemoveIdentity(host, protocol::kPropHost);
  EXPECT_EQ(win::FindHostWindow(), nullptr);
  for (HWND h : {host, clipA, clipB, widget, hiddenWidget, unmarked}) DestroyWindow(h);
  PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(shell.Wait(seconds(20)));
}

}  // namespace
}  // namespace lumora::test
