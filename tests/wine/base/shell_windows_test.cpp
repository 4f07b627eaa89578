// The finder of the suite's windows and the reading of the shell's desktop, against the stand-in
// shell in its three layouts: the host and the clips are found wherever the view is, the widgets
// among the visible top-level windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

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

bool IsClass(HWND hwnd, const wchar_t* name) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  return wcscmp(cls, name) == 0;
}

// Counts "TaskbarCreated" on a top-level window of this thread.
std::atomic<int> g_taskbarCreated{0};
LRESULT CALLBACK CountProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (msg == taskbarCreated) ++g_taskbarCreated;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(ShellWindows, StandInShellGetsItsViewNowOrLater) {
  for (const char* args : {"", "--late 700", "--layout raised --late 700"}) {
    Process shell = Process::Start(StandinsFolder() + "progman.exe", args);
    ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }, seconds(20))) << args;
    if (*args) {
      EXPECT_EQ(win::ReadShellDesktop().view, nullptr);
    }
    EXPECT_TRUE(WaitFor([&] { return win::ReadShellDesktop().view != nullptr; }, seconds(20))) << args;
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(shell.Wait(seconds(20)));
  }
}

// Each layout as the shell builds it, its layer made on request, and the suite's windows found in
// it; ended and started again, the shell tells every top-level window.
TEST(ShellWindows, EveryLayoutIsReadAndItsWindowsFound) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = CountProc;
  wc.lpszClassName = L"TaskbarCreatedCounter";
  RegisterClassW(&wc);
  HWND counter = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr);
  struct Case {
    const char* layout;
    bool viewUnderShell, viewLayered, layerUnderShell;
  } cases[] = {{"classic", true, false, false}, {"raised", false, false, false}, {"layered", true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const int heard = g_taskbarCreated;
    Process shell = Process::Start(StandinsFolder() + "progman.exe", std::string("--announce --layout ") + c.layout);
    ASSERT_TRUE(WaitFor([] { return win::ReadShellDesktop().view != nullptr; }, seconds(20)));
    EXPECT_TRUE(WaitFor([&] {
      Pump();
      return g_taskbarCreated > heard;
    }));
    win::ShellDesktop d = win::ReadShellDesktop();
    EXPECT_EQ(d.viewParent == d.shell, c.viewUnderShell);
    if (!c.viewUnderShell) {
      EXPECT_TRUE(IsClass(d.viewParent, L"WorkerW"));
    }
    EXPECT_EQ(d.viewLayered, c.viewLayered);
    EXPECT_EQ(d.layer, nullptr) << "no layer before it is asked for";

    DWORD_PTR answer = 0;
    SendMessageTimeoutW(d.shell, 0x052C, 0xD, 1, SMTO_NORMAL, 5000, &answer);
    d = win::ReadShellDesktop();
    if (std::string(c.layout) == "classic") {
      EXPECT_EQ(d.layer, nullptr);
    } else {
      ASSERT_NE(d.layer, nullptr);
      EXPECT_TRUE(IsClass(d.layer, L"WorkerW"));
      EXPECT_EQ(GetAncestor(d.layer, GA_PARENT) == d.shell, c.layerUnderShell);
    }

    HWND host = MakeWindow(d.view, false, protocol::kPropHost);  // hidden, in the view
    HWND clipA = MakeWindow(d.viewParent, true, protocol::kPropClip);
    HWND clipB = MakeWindow(d.layer ? d.layer : d.shell, false, protocol::kPropClip);
    HWND clipC = MakeWindow(nullptr, false, protocol::kPropClip);  // top-level, without a shell to go to
    HWND widget = MakeWindow(nullptr, true, protocol::kPropMiniBrowser);
    HWND hiddenWidget = MakeWindow(nullptr, false, protocol::kPropMiniBrowser);
    HWND unmarked = MakeWindow(nullptr, true, nullptr);

    EXPECT_EQ(win::FindHostWindow(), host);
    std::vector<HWND> clips = win::FindSuiteWindows(protocol::kPropClip);
    EXPECT_EQ(clips.size(), 3u) << "each once";
    EXPECT_TRUE(Contains(clips, clipA) && Contains(clips, clipB) && Contains(clips, clipC)) << "hidden clips count too";
    std::vector<HWND> widgets = win::FindVisibleTopLevel(protocol::kPropMiniBrowser);
    EXPECT_TRUE(Contains(widgets, widget));
    EXPECT_FALSE(Contains(widgets, hiddenWidget)) << "a hidden widget is not found";
    EXPECT_FALSE(Contains(widgets, unmarked));

    win::RemoveIdentity(host, protocol::kPropHost);
    EXPECT_EQ(win::FindHostWindow(), nullptr);
    for (HWND h : {host, clipA, clipB, clipC, widget, hiddenWidget, unmarked}) DestroyWindow(h);
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(shell.Wait(seconds(20)));
    EXPECT_EQ(FindWindowW(L"WorkerW", nullptr), nullptr) << "the shell's windows go with it";
  }
  DestroyWindow(counter);
}

}  // namespace
}  // namespace lumora::test
