// The web clip widget under Wine, in a test install of its own ("Menu\Tessel.exe"), on the
// stand-in browser control. Pages come from the server stand-in (the widget completes only
// http(s) pages); a test drives the page by sending the stand-in's window one directive as
// WM_COPYDATA, the way the page's own script would call the widget.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "base/files.h"
#include "base/protocol.h"
#include "base/win/close_suite.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "tessel/clip_args.h"
#include "tessel/clip_record.h"
#include "tests/support/standin_client.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/browser_standin.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using std::chrono::seconds;

constexpr wchar_t kHttpCommand[] = L"Software\\Classes\\http\\shell\\open\\command";

// The recorder answers http addresses for the test, so that opening a link starts no browser.
class HttpHandler {
 public:
  explicit HttpHandler(const std::string& recorder) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHttpCommand, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != 0)
      return;
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) == 0) saved_ = buffer;
    std::wstring command = L"\"" + W(recorder) + L"\" \"%1\"";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  ~HttpHandler() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kHttpCommand, 0, KEY_WRITE, &key) != 0) return;
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_.c_str()),
                   static_cast<DWORD>((saved_.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

 private:
  std::wstring saved_;
};

// The window painted through before the screen is saved.
void Shot(HWND hwnd, const std::string& name) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  WaitFor([] { return false; }, std::chrono::milliseconds(300));  // the other process paints
  SaveScreenshot(name);
}

BOOL CALLBACK FindStandin(HWND hwnd, LPARAM out) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (wcscmp(name, L"LumoraStandinBrowser") != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  if (hwnd) GetClassNameW(hwnd, name, 64);
  return U8(name);
}

RECT ScreenRect(HWND hwnd) {
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  return rc;
}

class TesselTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin.registered());
    if (StandinAddress().empty()) GTEST_SKIP() << "LUMORA_TEST_SERVER is not set";
    // The install folder has an apostrophe: the overlay must still get its pictures' path right.
    menu = dir / "Bob's Lumora\\Menu";
    ASSERT_TRUE(files::CreateFolders(menu));
    ASSERT_TRUE(CopyFileW(W(ProgramsFolder() + "Menu\\Tessel.exe").c_str(), W(menu + "\\Tessel.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(W(StandinsFolder() + "record_args.exe").c_str(), W(menu + "\\Hollowframe.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(CopyFileW(W(StandinsFolder() + "record_args.exe").c_str(), W(dir / "browser.exe").c_str(), FALSE));
    exe = menu + "\\Tessel.exe";
    page = StandinBase() + "/tessel/page.html";
    ASSERT_TRUE(StandinAnswer("/tessel/page.html", "<html><title>Clip page</title><body>x</body></html>"));
  }
  void TearDown() override {
    widget.Kill();
    shell.Kill();
  }

  std::string ClipFile(const std::string& address, const std::string& suffix = "") const {
    return tessel::ClipFilePath(menu + "\\", tessel::ClipIdentifier({address, suffix}));
  }
  // A 300 x 200 clip saved for the test page, its window at (100, 80).
  bool SaveClip() const {
    tessel::ClipRecord r;
    r.clipWidth = 300;
    r.clipHeight = 200;
    r.windowLeft = 100;
    r.windowTop = 80;
    r.present = true;
    return tessel::WriteClipFile(ClipFile(page), r);
  }
  // The clip window, found as the suite finds it: in the shell's desktop, else top-level.
  HWND ClipWindow() const {
    std::vector<HWND> found = win::FindSuiteWindows(protocol::kPropClip);
    return found.empty() ? nullptr : found.front();
  }
  HWND Start(const std::string& args) {
    widget = Process::Start(exe, args);
    HWND hwnd = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (hwnd = ClipWindow()) != nullptr; }));
    return hwnd;
  }
  bool Loaded(HWND hwnd) {
    // The button's own style: under a hidden shell window nothing counts as visible.
    return WaitFor([&] { return (GetWindowLongPtrW(GetDlgItem(hwnd, 1002), GWL_STYLE) & WS_VISIBLE) != 0; });
  }
  HWND Page(HWND hwnd) const {
    HWND found = nullptr;
    EnumChildWindows(hwnd, FindStandin, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // Runs one stand-in directive in the page, as its script would.
  void InPage(HWND hwnd, const std::wstring& directive) {
    COPYDATASTRUCT cds{0, static_cast<DWORD>(directive.size() * sizeof(wchar_t)),
                       const_cast<wchar_t*>(directive.c_str())};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(Page(hwnd), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 20000, &answer);
  }
  // How often the widget ran this entry of the overlay: whole log lines, since the overlay's own
  // script, logged when it runs once per document, names its entries in their definitions.
  size_t Calls(const std::string& entry) const { return Count("execScript javascript " + entry + "\n"); }
  size_t Count(const std::string& text) const {
    std::string log = standin.Log();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  bool Closes(HWND hwnd) {
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return widget.Wait(seconds(20));
  }

  TempDir dir;
  std::string log = dir / "browser.log", menu, exe, page;
  BrowserStandin standin{log};
  HttpHandler http{dir / "browser.exe"};
  Process widget, shell;
};

const wchar_t kClipApply[] = L"external LumoraWebWidget_ClipApply 50 900 1200 2000 1024 600 50 900.0 300 200";

TEST_F(TesselTest, StartsCentredOnTheDesktopAsAToolWindow) {
  shell = Process::Start(StandinsFolder() + "progman.exe");
  ASSERT_TRUE(WaitFor([] { return win::ReadShellDesktop().view != nullptr; }));
  HWND hwnd = Start(page);  // the own path is quoted: it has blanks
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), win::ReadShellDesktop().view);
  EXPECT_TRUE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  RECT rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.right - rc.left, 1032);
  EXPECT_EQ(rc.bottom - rc.top, 628);
  EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 1032) / 2);
  EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYSCREEN) - 628) / 2);
  ASSERT_TRUE(Loaded(hwnd));
  EXPECT_TRUE(WaitFor([&] { return WindowText(hwnd) == "Clip page"; }));
  HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr);
  for (; tip; tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tip, &pid);
    if (pid == widget.id()) break;
  }
  ASSERT_TRUE(tip) << "the clip button has no tooltip";
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(TooltipText(tip, hwnd, GetDlgItem(hwnd, 1002)), "剪裁窗口");
  // The updater's and the uninstaller's closer finds the clip on the desktop.
  win::CloseSuitePrograms();
  EXPECT_TRUE(widget.Wait(seconds(20)));
  // An empty address: no window at all.
  Process none = Process::Start(exe, "");
  EXPECT_TRUE(none.Wait(seconds(20)));
  EXPECT_TRUE(none.Windows(false).empty());
}

// Each layout of the shell: the clip goes where every window on the desktop goes by default (the
// host's frame too), in its place on the screen, and the suite's finder and closer reach it there.
TEST_F(TesselTest, EveryShellLayoutPlacesTheClipOnTheDesktopWhereTheSuiteReachesIt) {
  enum Where { View, InFrontOfDesktop, Shell };
  struct Case {
    const char* args;
    Where where;
  } cases[] = {
      {"--layout classic", View},
      {"--layout raised", View},
      {"--layout layered", InFrontOfDesktop},  // below the layered view it would get no click
      {"--late 600000", Shell},  // no view yet, the shell is starting: its window, as ever
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    shell = Process::Start(StandinsFolder() + "progman.exe", c.args);
    ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }));
    if (c.where != Shell) {
      ASSERT_TRUE(WaitFor([] { return win::ReadShellDesktop().view != nullptr; }));
    }
    HWND hwnd = Start(page);  // found by the suite's finder
    ASSERT_TRUE(hwnd && Loaded(hwnd));  // shown, and its page there
    // Raised among its siblings, as a click or showing does: a window below the view stays there.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const win::ShellDesktop desk = win::ReadShellDesktop();
    const HWND parent = GetAncestor(hwnd, GA_PARENT);
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    switch (c.where) {
      case View:
        EXPECT_EQ(parent, desk.view);
        EXPECT_EQ(GetWindow(desk.view, GW_CHILD), hwnd);  // at the top of the view's children
        EXPECT_FALSE(ex & WS_EX_LAYERED);
        break;
      case InFrontOfDesktop:
        EXPECT_EQ(parent, GetDesktopWindow());
        EXPECT_FALSE(ex & WS_EX_LAYERED);
        EXPECT_EQ(GetWindow(hwnd, GW_HWNDNEXT), desk.shell);  // directly in front of the desktop
        break;
      case Shell:
        EXPECT_EQ(parent, desk.shell);
        EXPECT_EQ(desk.view, nullptr);
        break;
    }
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    RECT rc = ScreenRect(hwnd);
    EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 1032) / 2);
    EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYSCREEN) - 628) / 2);
    win::CloseSuitePrograms();
    EXPECT_TRUE(widget.Wait(seconds(20)));
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(shell.Wait(seconds(10)));
  }
}

// A clip started before the shell (at logon, say) is placed once the shell comes: on its broadcast
// when it starts, and by trying again while its view is missing.
TEST_F(TesselTest, AClipStartedBeforeTheShellGoesWhereTheShellShowsItOnceItComes) {
  struct Case {
    const char* args;
    bool layered;
  } cases[] = {
      {"--announce", false},
      {"--announce --layout layered", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(win::FindShellWindow(), nullptr);
    HWND hwnd = Start(page);
    ASSERT_TRUE(hwnd && Loaded(hwnd));
    EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), GetDesktopWindow());  // no shell: top-level
    const RECT before = ScreenRect(hwnd);
    shell = Process::Start(StandinsFolder() + "progman.exe", c.args);
    if (c.layered) {
      EXPECT_TRUE(WaitFor([&] {
        const win::ShellDesktop desk = win::ReadShellDesktop();
        return desk.view && GetWindow(hwnd, GW_HWNDNEXT) == desk.shell;
      })) << "not in front of the desktop: " << ClassOf(GetAncestor(hwnd, GA_PARENT)) << " / "
          << ClassOf(GetWindow(hwnd, GW_HWNDNEXT)) << " / " << ClassOf(GetWindow(win::FindShellWindow(), GW_HWNDPREV));
      EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), GetDesktopWindow());
    } else {
      EXPECT_TRUE(WaitFor([&] {
        const win::ShellDesktop desk = win::ReadShellDesktop();
        return desk.view && GetAncestor(hwnd, GA_PARENT) == desk.view;
      })) << "not in the view";
    }
    const RECT after = ScreenRect(hwnd);
    EXPECT_EQ(after.left, before.left);  // the same place on the screen
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(ClipWindow(), hwnd);
    win::CloseSuitePrograms();
    EXPECT_TRUE(widget.Wait(seconds(20)));
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(shell.Wait(seconds(10)));
  }

  // Started while the shell has no view yet: in "Progman", then in the view once it is there.
  shell = Process::Start(StandinsFolder() + "progman.exe", "--late 600000");
  ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }));
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), win::FindShellWindow());
  PostMessageW(win::FindShellWindow(), WM_APP + 1, 0, 0);  // the view, now
  EXPECT_TRUE(WaitFor([&] {
    const win::ShellDesktop desk = win::ReadShellDesktop();
    return desk.view && GetAncestor(hwnd, GA_PARENT) == desk.view && GetWindow(desk.view, GW_CHILD) == hwnd;
  })) << "left behind the view";
}

// The shell ends (it restarts now and then) and takes its windows with it: the clip's process ends
// too rather than run on without a window, and a clip on show is kept for the next start.
TEST_F(TesselTest, ShellEndingEndsTheClipAndKeepsIt) {
  ASSERT_TRUE(SaveClip());
  shell = Process::Start(StandinsFolder() + "progman.exe");
  ASSERT_TRUE(WaitFor([] { return win::ReadShellDesktop().view != nullptr; }));
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(shell.Wait(seconds(10)));
  EXPECT_TRUE(widget.Wait(seconds(20)));
  std::optional<tessel::ClipRecord> saved = tessel::ReadClipFile(ClipFile(page));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->windowLeft, 100);
}

TEST_F(TesselTest, SnapInsertsTheOverlayOnceAndAClipIsAppliedSavedAndRestored) {
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  Shot(hwnd, "tessel-unclipped");
  const RECT before = ScreenRect(hwnd);
  Click(hwnd, 1002);
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraStartTesselSnap()") == 1; }));
  EXPECT_EQ(Count("insertAdjacentHTML beforeEnd"), 1u);
  EXPECT_TRUE(standin.LogHas("LumoraWidgetPictures = 'res://"));
  EXPECT_TRUE(standin.LogHas("Bob\\'s Lumora\\\\Menu\\\\Tessel.exe/PNGS/'"));  // quote and backslashes escaped
  EXPECT_LT(standin.LogAt("insertAdjacentHTML"), standin.LogAt("execScript javascript LumoraStartTesselSnap()"));

  InPage(hwnd, kClipApply);  // the selection confirmed: 300 x 200 at (50, 900), one value a real
  RECT rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.left, before.left);
  EXPECT_EQ(rc.top, before.top);
  EXPECT_EQ(rc.right - rc.left, 308);
  EXPECT_EQ(rc.bottom - rc.top, 228);
  RECT pr = ScreenRect(GetDlgItem(hwnd, 1003));
  EXPECT_EQ(pr.left - rc.left, 4);
  EXPECT_EQ(pr.top - rc.top, 24);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  RECT box{};
  ASSERT_NE(GetWindowRgn(GetDlgItem(hwnd, 1003), region), ERROR);
  GetRgnBox(region, &box);
  DeleteObject(region);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 300);
  EXPECT_EQ(box.bottom, 200);
  EXPECT_TRUE(standin.LogHas("window.scrollTo(50, 900);"));
  Shot(hwnd, "tessel-clipped");

  // The wheel no longer reaches the clipped page.
  size_t wheels = Count("page wheel");
  PostMessageW(Page(hwnd), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  InPage(hwnd, L"status after-wheel");  // a round trip through the widget's queue
  EXPECT_EQ(Count("page wheel"), wheels);

  ASSERT_TRUE(Closes(hwnd));
  std::optional<tessel::ClipRecord> saved = tessel::ReadClipFile(ClipFile(page));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->present);
  EXPECT_EQ(saved->clipY, 900);
  EXPECT_EQ(saved->windowLeft, before.left);
  EXPECT_EQ(saved->windowTop, before.top);

  // Started again: the clip's size at the same corner before the page, the clip applied after it.
  DeleteFileW(W(log).c_str());
  hwnd = Start(page);
  ASSERT_TRUE(hwnd);
  rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.left, before.left);
  EXPECT_EQ(rc.right - rc.left, 308);
  EXPECT_EQ(rc.bottom - rc.top, 228);
  ASSERT_TRUE(Loaded(hwnd));
  EXPECT_TRUE(WaitFor([&] { return standin.LogHas("window.scrollTo(50, 900);"); }));
  EXPECT_LT(standin.LogAt("DocumentComplete"), standin.LogAt("window.scrollTo(50, 900);"));

  // The clip button drops the clip and starts a new selection in the same document: the overlay
  // is inserted once more for this document, and the window is the whole page again.
  Click(hwnd, 1002);
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraStartTesselSnap()") == 1; }));
  rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.right - rc.left, 1032);
  Click(hwnd, 1002);  // cancelled by the widget: the overlay hears of it
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraCancelTessel()") == 1; }));
  Click(hwnd, 1002);
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraStartTesselSnap()") == 2; })) << standin.Log();
  EXPECT_EQ(Count("insertAdjacentHTML beforeEnd"), 1u);  // reused
  // Closing while selecting after an earlier clip deletes the file.
  ASSERT_TRUE(Closes(hwnd));
  EXPECT_FALSE(files::Exists(ClipFile(page)));
}

// Dragged onto monitors of 150 % and 200 % and back (the message the system sends then; the
// rectangle it suggests is left out, a pointer into the widget's memory): the whole page and a
// clip keep their sizes in the page's pixels and grow with the scale, the clip exactly as large
// as its region, the frame's buttons alike, the corner stays; the clip file keeps page pixels.
TEST_F(TesselTest, TheClipFollowsTheScaleOfItsMonitor) {
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  const RECT before = ScreenRect(hwnd);
  ASSERT_EQ(before.right - before.left, 1032) << "the test runs at 96 DPI";
  auto dpiChanged = [&](int dpi) { SendMessageW(hwnd, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), 0); };
  auto clientRect = [&](int id) {
    RECT r = ScreenRect(GetDlgItem(hwnd, id));
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto pageRegion = [&] {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetWindowRgn(GetDlgItem(hwnd, 1003), region) != ERROR) GetRgnBox(region, &box);
    DeleteObject(region);
    return box;
  };
  dpiChanged(144);
  RECT rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.left, before.left);
  EXPECT_EQ(rc.top, before.top);
  EXPECT_EQ(rc.right - rc.left, 1536 + 12);
  EXPECT_EQ(rc.bottom - rc.top, 900 + 36 + 6);
  RECT pageRect = clientRect(1003), expected{6, 36, 6 + 1536, 36 + 900};
  EXPECT_TRUE(EqualRect(&pageRect, &expected)) << pageRect.left << "," << pageRect.top << " " << pageRect.right << "," << pageRect.bottom;
  RECT clip = clientRect(1002), clipAt{1548 - 60, 8, 1548 - 60 + 26, 8 + 26};
  EXPECT_TRUE(EqualRect(&clip, &clipAt)) << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom;
  EXPECT_TRUE(standin.LogHas("ExecWB optical zoom 150 option 2"));
  Shot(hwnd, "tessel-unclipped-144");

  Click(hwnd, 1002);
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraStartTesselSnap()") == 1; }));
  InPage(hwnd, kClipApply);  // 300 x 200 page pixels at (50, 900)
  const struct {
    int dpi, width, height, border, band;
  } steps[] = {{144, 462, 342, 6, 36}, {192, 616, 456, 8, 48}, {96, 308, 228, 4, 24}};
  for (const auto& s : steps) {
    if (s.dpi != 144) dpiChanged(s.dpi);
    rc = ScreenRect(hwnd);
    EXPECT_EQ(rc.left, before.left) << s.dpi;
    EXPECT_EQ(rc.right - rc.left, s.width) << s.dpi;
    EXPECT_EQ(rc.bottom - rc.top, s.height) << s.dpi;
    pageRect = clientRect(1003);
    EXPECT_EQ(pageRect.left, s.border) << s.dpi;
    EXPECT_EQ(pageRect.top, s.band) << s.dpi;
    RECT box = pageRegion(), region{0, 0, s.width - 2 * s.border, s.height - s.band - s.border};
    EXPECT_TRUE(EqualRect(&box, &region)) << s.dpi << ": " << box.right << "x" << box.bottom;
    if (s.dpi == 144) Shot(hwnd, "tessel-clipped-144");
    if (s.dpi == 192) Shot(hwnd, "tessel-clipped-192");
  }
  EXPECT_EQ(Count("window.scrollTo(50, 900);"), 1u);  // the page kept its scroll

  dpiChanged(192);
  ASSERT_TRUE(Closes(hwnd));
  std::optional<tessel::ClipRecord> saved = tessel::ReadClipFile(ClipFile(page));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->clipWidth, 300);
  EXPECT_EQ(saved->clipHeight, 200);
  EXPECT_EQ(saved->windowLeft, before.left);
}

TEST_F(TesselTest, RestoredClipNearThePageEndIsShiftedAndKeptWhenClosedBeforeItsPage) {
  tessel::ClipRecord r;
  r.docWidth = 1024;
  r.docHeight = 2000;
  r.viewWidth = 1024;
  r.viewHeight = 600;
  r.clipY = 1800;
  r.clipWidth = 300;
  r.clipHeight = 200;
  r.windowLeft = 100;
  r.windowTop = 80;
  r.present = true;
  ASSERT_TRUE(tessel::WriteClipFile(ClipFile(page, "two words"), r));
  HWND hwnd = Start(page + " two words");
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  EXPECT_TRUE(WaitFor([&] { return standin.LogHas("window.scrollTo(0, 1400);"); }));
  RECT rc = ScreenRect(hwnd), pr{};
  EXPECT_TRUE(WaitFor([&] { return (pr = ScreenRect(GetDlgItem(hwnd, 1003))).top - rc.top == -376; }));
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 80);
  EXPECT_EQ(pr.left - rc.left, 4);
  EXPECT_EQ(pr.top - rc.top, -376);
  ASSERT_TRUE(Closes(hwnd));

  // A page that never completes (not http): WM_QUIT from the host or an updater keeps the clip.
  const std::string local = "file:///C:/never.html";
  ASSERT_TRUE(tessel::WriteClipFile(ClipFile(local), r));
  hwnd = Start(local);
  ASSERT_TRUE(hwnd);
  rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.right - rc.left, 308);
  PostMessageW(hwnd, WM_QUIT, 0, 0);
  ASSERT_TRUE(widget.Wait(seconds(20)));
  EXPECT_TRUE(tessel::ReadClipFile(ClipFile(local)));
}

// At sign-out the process is ended without its window being destroyed or told (a child of the
// shell's window hears no session end): each change of the clip is on disk already.
TEST_F(TesselTest, TheClipIsOnDiskOnceAppliedAndOnceAMoveEndsSoAnEndedProcessLosesNothing) {
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  const RECT before = ScreenRect(hwnd);
  Click(hwnd, 1002);
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraStartTesselSnap()") == 1; }));
  InPage(hwnd, kClipApply);
  std::optional<tessel::ClipRecord> saved = tessel::ReadClipFile(ClipFile(page));
  ASSERT_TRUE(saved) << "written when applied";
  EXPECT_EQ(saved->clipY, 900);
  EXPECT_EQ(saved->windowLeft, before.left);
  EXPECT_EQ(saved->windowTop, before.top);

  // The end of a move by the user (the move loop's last message): the new place is written.
  SetWindowPos(hwnd, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(hwnd, WM_EXITSIZEMOVE, 0, 0, SMTO_NORMAL, 20000, &answer);
  // A new selection drops the clip on the screen, but only the user's close deletes the file.
  Click(hwnd, 1002);
  ASSERT_TRUE(WaitFor([&] { return Calls("LumoraStartTesselSnap()") == 2; }));
  widget.Kill();
  saved = tessel::ReadClipFile(ClipFile(page));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->present);
  EXPECT_EQ(saved->clipY, 900);
  EXPECT_EQ(saved->windowLeft, 300);
  EXPECT_EQ(saved->windowTop, 200);
}

TEST_F(TesselTest, DamagedFileStartsCentredAndIsDeletedAtClose) {
  ASSERT_TRUE(files::CreateFolders(menu + "\\Tessel"));
  ASSERT_TRUE(files::WriteAll(ClipFile(page), "[Tessel]\r\nInfo=0102\r\n"));
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  RECT rc = ScreenRect(hwnd);
  EXPECT_EQ(rc.right - rc.left, 1032);
  EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 1032) / 2);
  ASSERT_TRUE(Closes(hwnd));
  EXPECT_FALSE(files::Exists(ClipFile(page)));
}

TEST_F(TesselTest, PageCallsOutsideASelectionAndLinksAfterTheLoad) {
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  // A page that calls ClipApply unasked changes nothing.
  InPage(hwnd, kClipApply);
  EXPECT_EQ(ScreenRect(hwnd).right - ScreenRect(hwnd).left, 1032);
  // The wheel scrolls the unclipped page.
  PostMessageW(Page(hwnd), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_TRUE(WaitFor([&] { return standin.LogHas("page wheel"); }));
  // A link goes to the user's browser and not here; so does a link that asks for a new window.
  const std::string link = StandinBase() + "/tessel/other.html", popup = StandinBase() + "/tessel/new.html";
  InPage(hwnd, L"navigate " + W(link));
  EXPECT_TRUE(standin.LogHas("cancelled " + link));
  InPage(hwnd, L"open " + W(popup));
  EXPECT_TRUE(standin.LogHas("new window cancelled"));
  const std::string args = dir / "browser.exe.args";
  ASSERT_TRUE(WaitFor([&] {
    std::string text;
    return files::ReadAll(args, text) && text.find(link) != std::string::npos && text.find(popup) != std::string::npos;
  }));
  EXPECT_EQ(WindowText(hwnd), "Clip page");  // still the first page
}

TEST_F(TesselTest, HiddenShellWindowStartsThePlaceholder) {
  shell = Process::Start(StandinsFolder() + "progman.exe");
  HWND progman = nullptr;
  // Hidden once the stand-in has its view, that is once it has finished starting.
  ASSERT_TRUE(WaitFor([&] {
    progman = win::FindShellWindow();
    return progman && FindWindowExW(progman, nullptr, protocol::kShellViewClass, nullptr);
  }));
  ShowWindow(progman, SW_HIDE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(progman); }));
  HWND hwnd = Start(page);
  ASSERT_TRUE(hwnd && Loaded(hwnd));
  EXPECT_TRUE(WaitFor([&] { return files::IsFile(menu + "\\Hollowframe.exe.args"); }))
      << IsWindowVisible(progman) << " " << IsChild(progman, hwnd);
}

}  // namespace
}  // namespace lumora::test
