// The mini browser widget under Wine, on the stand-in browser control registered under the
// WebBrowser class for these tests (Wine's own control renders nothing). Pages script the
// stand-in with <!--standin: ...--> directives; its log shows what crossed between the two.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/wstr.h"
#include "imaging/image_codec.h"
#include "tests/support/standin_client.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/browser_standin.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using std::chrono::seconds;

constexpr wchar_t kFlashKey[] = L"Software\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";

// The processes the widget started (still running).
std::vector<DWORD> Children(DWORD parent) {
  std::vector<DWORD> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e))
    if (e.th32ParentProcessID == parent && e.th32ProcessID != parent) out.push_back(e.th32ProcessID);
  CloseHandle(snap);
  return out;
}

void EndProcess(DWORD pid) {
  HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!child) return;
  TerminateProcess(child, 0);
  WaitForSingleObject(child, 10000);
  CloseHandle(child);
}

class PocketlensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin.registered());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFlashKey);  // no Flash player: the widget's own spinner
    exe = ProgramsFolder() + "Menu\\Pocketlens.exe";
  }
  void TearDown() override { widget.Kill(); }

  std::string Page(const std::string& name, const std::string& body) {
    std::string path = dir.Write(name, body);
    std::string url = "file:///" + path;
    for (char& c : url)
      if (c == '\\') c = '/';
    return url;
  }

  std::string Log() const { return standin.Log(); }
  bool LogHas(const std::string& text) const { return standin.LogHas(text); }

  HWND WidgetWindow() const {
    for (HWND h : widget.Windows(true))
      if (GetPropW(h, protocol::kPropMiniBrowser)) return h;
    return nullptr;
  }

  TempDir dir;
  std::string log = dir / "browser.log", exe;
  BrowserStandin standin{log};
  Process widget;
};

TEST_F(PocketlensTest, FramedWidgetCentredWithItsPageShownAndTitled) {
  std::string url = Page("page.html", "<html><title>Hello page</title><body>x</body></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  HWND hwnd = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
  RECT rc;
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 308);
  EXPECT_EQ(rc.bottom - rc.top, 228);
  EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXSCREEN) - 308) / 2);
  EXPECT_EQ(rc.top, (GetSystemMetrics(SM_CYSCREEN) - 228) / 2);
  HWND page = GetDlgItem(hwnd, 1003);
  ASSERT_TRUE(page);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(page) != FALSE; }));  // loading → shown
  RECT pr;
  GetWindowRect(page, &pr);
  EXPECT_EQ(pr.left - rc.left, 4);
  EXPECT_EQ(pr.top - rc.top, 24);
  EXPECT_EQ(pr.right - pr.left, 300);
  EXPECT_EQ(pr.bottom - pr.top, 200);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, 1007)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(hwnd, 2)));
  ASSERT_TRUE(WaitFor([&] { return WindowText(hwnd) == "Hello page"; }));
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, 1006)), "Hello page");
  EXPECT_TRUE(LogHas("GetHostInfo -> 0x00000000 flags 4 dblclk 0"));
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SaveScreenshot("pocketlens-framed");
  PostMessageW(hwnd, WM_QUIT, 0, 0);  // as the host does at its exit
  EXPECT_TRUE(widget.Wait(seconds(20)));
}

TEST_F(PocketlensTest, UnframedWidgetHidesItsChrome) {
  std::string url = Page("plain.html", "<html><title>Plain</title></html>");
  widget = Process::Start(exe, url + " 240 160 0");
  HWND hwnd = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
  RECT rc;
  GetWindowRect(hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 240);
  EXPECT_EQ(rc.bottom - rc.top, 160);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, 2)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(hwnd, 1006)));
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(hwnd, 1003)) != FALSE; }));
  SaveScreenshot("pocketlens-unframed");
}

TEST_F(PocketlensTest, BadCommandLinesEndWithoutAWindow) {
  for (const char* args : {"http://a/ 300 200", "http://a/ 300 200 1 m.gif extra", "http://a/ abc 200 1",
                           "http://a/ 0 200 1", "http://a/ 99999 200 1"}) {
    Process p = Process::Start(exe, args);
    EXPECT_TRUE(p.Wait(seconds(20))) << args;
    EXPECT_TRUE(p.Windows(false).empty()) << args;
  }
}

TEST_F(PocketlensTest, ScriptObjectAnswersAndOpensChildren) {
  LUMORA_NEEDS_STANDIN();
  // Only web pages open as new widgets: the local file is refused, the page's relative address is
  // resolved against it.
  ASSERT_TRUE(StandinAnswer("/site/script.html",
                            "<html><title>S</title>"
                            "<!--standin: external-get IM_LumoraTest-->"
                            "<!--standin: external-get im_lumoratest-->"
                            "<!--standin: external IM_LumoraOpen file:///C:/windows/win.ini 320 240 0-->"
                            "<!--standin: external IM_LumoraOpen child.html 320 240 0-->"
                            "<!--standin: external IM_IsLumoraBrowser-->"
                            "</html>"));
  ASSERT_TRUE(StandinAnswer("/site/child.html", "<html><title>Child</title></html>"));
  widget = Process::Start(exe, StandinBase() + "/site/script.html 300 200 1");
  ASSERT_TRUE(WaitFor([&] { return LogHas("Invoke IM_IsLumoraBrowser"); })) << Log();
  EXPECT_TRUE(LogHas("Invoke IM_LumoraTest -> 0x00000000 true"));  // as a property: no box
  EXPECT_TRUE(LogHas("GetIDsOfNames im_lumoratest -> 0x80020006 -1"));
  EXPECT_TRUE(LogHas("Invoke IM_IsLumoraBrowser -> 0x00000000 true"));
  // The child widget: its command line as its stand-in saw it, the address resolved.
  ASSERT_TRUE(WaitFor([&] { return LogHas(StandinBase() + "/site/child.html 320 240 0 "); })) << Log();
  EXPECT_TRUE(LogHas("Pocketlens.exe") || LogHas("POCKET"));
  std::vector<DWORD> children = Children(widget.id());
  EXPECT_EQ(children.size(), 1u);
  std::istringstream lines(Log());
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.find(" load ") != std::string::npos && line.find("win.ini") != std::string::npos) << line;
  for (DWORD pid : children) EndProcess(pid);
}

// window.external belongs to the pages the widget was opened for and the maker's: a page reached
// from there by a link gets none.
TEST_F(PocketlensTest, ScriptObjectOnlyForThePagesItWasOpenedFor) {
  std::string other = Page("elsewhere\\other.html",
                           "<html><title>O</title><!--standin: external IM_IsLumoraBrowser--></html>");
  std::string url = Page("start.html",
                         "<html><title>S</title><!--standin: external IM_IsLumoraBrowser-->"
                         "<!--standin: navigate " + other + "--></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  ASSERT_TRUE(WaitFor([&] { return LogHas("directive external IM_IsLumoraBrowser") && LogHas("GetExternal -> 0x00000001"); }))
      << Log();
  EXPECT_TRUE(LogHas("Invoke IM_IsLumoraBrowser -> 0x00000000 true"));  // the start page's call
  const std::string text = Log();
  size_t granted = 0, refused = 0;
  for (size_t at = text.find("GetExternal -> "); at != std::string::npos; at = text.find("GetExternal -> ", at + 1))
    ++(text.compare(at, 25, "GetExternal -> 0x00000000") == 0 ? granted : refused);
  EXPECT_EQ(granted, 1u) << text;
  EXPECT_EQ(refused, 1u) << text;
}

// A page calling IM_LumoraOpen in a loop starts a few widgets, not one per call; a child that
// ends frees its place for the next.
TEST_F(PocketlensTest, ChildrenAreCappedAtAFewAtATime) {
  LUMORA_NEEDS_STANDIN();
  std::string one = "<html><title>Loop</title>";
  for (int i = 0; i < 7; ++i) one += "<!--standin: external IM_LumoraOpen http://127.0.0.1:9/first.html 200 100 0-->";
  one += "<!--standin: external IM_IsLumoraBrowser-->";  // every call of the loop has returned
  one += "<!--standin: navigate " + StandinBase() + "/cap/two.html--></html>";
  std::string two = "<html><title>Again</title>";
  for (int i = 0; i < 3; ++i) two += "<!--standin: external IM_LumoraOpen http://127.0.0.1:9/second.html 200 100 0-->";
  two += "<!--standin: external-get IM_LumoraTest--><!--" + std::string(6000, 'x') + "--></html>";
  ASSERT_TRUE(StandinAnswer("/cap/one.html", one));
  ASSERT_TRUE(StandinAnswer("/cap/two.html", two, 200, 5000));  // its second piece comes 5 s late
  widget = Process::Start(exe, StandinBase() + "/cap/one.html 300 200 1");
  ASSERT_TRUE(WaitFor([&] { return LogHas("Invoke IM_IsLumoraBrowser"); }, seconds(30))) << Log();
  const std::vector<DWORD> before = Children(widget.id());
  ASSERT_EQ(before.size(), 4u);
  EndProcess(before.front());  // while the second page is on its way
  ASSERT_TRUE(WaitFor([&] { return LogHas("Invoke IM_LumoraTest"); }, seconds(30))) << Log();
  const std::vector<DWORD> after = Children(widget.id());
  EXPECT_EQ(after.size(), 4u);
  // One new child, for the second page's first call.
  std::vector<DWORD> added;
  for (DWORD pid : after)
    if (std::find(before.begin(), before.end(), pid) == before.end()) added.push_back(pid);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(WaitFor([&] {
    std::istringstream lines(Log());
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(std::to_string(added[0]) + " load ", 0) == 0) return line.find("/second.html 200 100 0") != std::string::npos;
    return false;
  })) << Log();
  for (DWORD pid : after) EndProcess(pid);
}

TEST_F(PocketlensTest, WindowCloseIsCancelledAndEndsTheWidget) {
  std::string url = Page("close.html", "<html><title>C</title><!--standin: close--></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  EXPECT_TRUE(widget.Wait(seconds(30)));
  EXPECT_TRUE(LogHas("close cancelled"));
}

TEST_F(PocketlensTest, RefusedControlOrWithheldDocumentStillShowsTheWidgetAndEndsOnQuit) {
  for (const wchar_t* sw : {L"LUMORA_BROWSER_REFUSE", L"LUMORA_BROWSER_NODOC"}) {
    const bool refused = wcscmp(sw, L"LUMORA_BROWSER_REFUSE") == 0;
    SetEnvironmentVariableW(sw, L"1");
    DeleteFileW(W(log).c_str());
    widget = Process::Start(exe, "http://a/ 300 200 1");
    HWND hwnd = nullptr;
    // A withheld document holds the start up for the bounded wait (about ten seconds), no more.
    ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }, seconds(30)));
    SetEnvironmentVariableW(sw, nullptr);
    EXPECT_TRUE(LogHas(refused ? "create refused" : "Navigate http://a/"));
    HWND loading = GetDlgItem(hwnd, 1007);
    ASSERT_TRUE(loading);
    if (!refused) {  // the navigation still completes: the page replaces the animation
      EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(hwnd, 1003)) && !IsWindowVisible(loading); }));
      PostMessageW(hwnd, WM_QUIT, 0, 0);
      EXPECT_TRUE(widget.Wait(seconds(20)));
      continue;
    }
    // No page ever completes: the loading animation stays, the widget's own spinner without Flash.
    EXPECT_TRUE(IsWindowVisible(loading));
    RECT lr, wr;
    GetWindowRect(loading, &lr);
    GetWindowRect(hwnd, &wr);
    EXPECT_EQ(lr.left - wr.left, 130);
    EXPECT_EQ(lr.top - wr.top, 80);
    EXPECT_EQ(lr.right - lr.left, 40);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SaveScreenshot("pocketlens-loading");
    PostMessageW(hwnd, WM_QUIT, 0, 0);
    EXPECT_TRUE(widget.Wait(seconds(20)));
  }
}

// A 200 × 200 mask: black in the disc of radius 100 around the centre, white elsewhere.
std::string DiscMask() {
  Image img = Image::Create(200, 200);
  img.Fill(Rgb{255, 255, 255});
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < 100 * 100) img.SetPixel(x, y, Rgb{0, 0, 0});
  std::string bmp;
  EncodeBmp(img, bmp);
  return bmp;
}

// The widget's shape: whether points are inside, and how many rectangles make it.
struct Shape {
  bool centre = false, corner = false, edgeInside = false, edgeOutside = false;
  DWORD rects = 0;
};
Shape ShapeOf(HWND hwnd) {
  Shape shape;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn(hwnd, rgn) != ERROR) {
    shape.centre = PtInRegion(rgn, 100, 100);
    shape.corner = PtInRegion(rgn, 3, 3);
    shape.edgeInside = PtInRegion(rgn, 190, 100);
    shape.edgeOutside = PtInRegion(rgn, 180, 180);
    DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<char> buffer(size);
    if (size && GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(buffer.data())))
      shape.rects = reinterpret_cast<RGNDATA*>(buffer.data())->rdh.nCount;
  }
  DeleteObject(rgn);
  return shape;
}

TEST_F(PocketlensTest, DiscMaskFromAPathWithABlankOrFromTheServerShapesTheWindow) {
  const std::string local = dir.Write("my masks\\disc.bmp", DiscMask());
  std::vector<std::string> masks = {"\"" + local + "\""};
  if (!StandinAddress().empty()) {
    ASSERT_TRUE(StandinAnswer("/masks/disc.bmp", DiscMask()));
    masks.push_back(StandinBase() + "/masks/disc.bmp");
  }
  std::string url = Page("masked.html", "<html><title>Masked</title></html>");
  for (const std::string& mask : masks) {
    widget = Process::Start(exe, url + " 200 200 0 " + mask);
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; })) << mask;
    ASSERT_TRUE(WaitFor([&] { return ShapeOf(hwnd).rects > 0; })) << mask;
    Shape shape = ShapeOf(hwnd);
    EXPECT_TRUE(shape.centre) << mask;
    EXPECT_FALSE(shape.corner) << mask;
    EXPECT_TRUE(shape.edgeInside) << mask;
    EXPECT_FALSE(shape.edgeOutside) << mask;
    EXPECT_GE(shape.rects, 100u) << mask;  // one run per row of the disc, not a rectangle
    EXPECT_TRUE(GetDlgItem(hwnd, 1003)) << mask;
    EXPECT_TRUE(GetPropW(hwnd, protocol::kPropMiniBrowser)) << mask;
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(hwnd, 1003)) != FALSE; }));
    if (mask[0] == '"') {
      RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      SaveScreenshot("pocketlens-disc");
    }
    PostMessageW(hwnd, WM_QUIT, 0, 0);
    EXPECT_TRUE(widget.Wait(seconds(20)));
  }
  if (masks.size() > 1) {
    EXPECT_NE(StandinLog().find("GET /masks/disc.bmp"), std::string::npos);
    // The downloaded copy is gone once decoded.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::string pattern = U8(temp) + "*-" + std::to_string(widget.id()) + ".gif";
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(W(pattern).c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << pattern;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
}

TEST_F(PocketlensTest, PageMessageBoxesAndTheTestCall) {
  std::string url = Page("boxes.html",
                         "<html><title>B</title>"
                         "<!--standin: alert Hello box-->"
                         "<!--standin: confirm Sure?-->"
                         "<!--standin: external IM_LumoraTest-->"
                         "<!--standin: scripterror bad-->"
                         "<!--standin: external IM_IsLumoraBrowser--></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  // Each box: its text, the caption, answered with OK.
  for (auto [text, caption] : {std::tuple{"Hello box", "http://lumora.example.com/"},
                               std::tuple{"Sure?", "http://lumora.example.com/"},
                               std::tuple{"Test Passed", "Pocketlens"}}) {
    MessageBoxInfo box = AnswerMessageBox(widget.id(), 20000);
    ASSERT_TRUE(box.hwnd) << text;
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
  }
  ASSERT_TRUE(WaitFor([&] { return LogHas("Invoke IM_IsLumoraBrowser"); }));
  EXPECT_TRUE(LogHas("ShowMessage Hello box -> 0x00000000 result 1"));
  EXPECT_TRUE(LogHas("confirm -> true"));  // the box's answer is written back
  EXPECT_TRUE(LogHas("scripterror bad -> 0x00000000 scripts go on"));
  EXPECT_FALSE(FindMessageBox(widget.id()).hwnd);  // no script-error box
}

TEST_F(PocketlensTest, OpenFullStartsScreenSizedChildren) {
  LUMORA_NEEDS_STANDIN();
  ASSERT_TRUE(StandinAnswer("/site/full.html",
                            "<html><title>F</title>"
                            "<!--standin: external IM_LumoraOpenFull next.html 1-->"
                            "<!--standin: external IM_LumoraOpenFull /top.html 0--></html>"));
  ASSERT_TRUE(StandinAnswer("/site/next.html", "<html><title>Next</title></html>"));
  widget = Process::Start(exe, StandinBase() + "/site/full.html 300 200 1");
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  const std::string framed = "/site/next.html " + std::to_string(w - 8) + " " + std::to_string(h - 28) + " 1";
  const std::string plain = " " + std::to_string(w) + " " + std::to_string(h) + " 0";
  ASSERT_TRUE(WaitFor([&] { return LogHas(framed) && LogHas(StandinBase() + "/top.html" + plain); })) << Log();
  // The children: each has its own widget; end them.
  for (DWORD pid : Children(widget.id())) EndProcess(pid);
}

void Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}
void Press(std::initializer_list<WORD> keys) {
  for (WORD k : keys) Key(k, false);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Key(*it, true);
}

TEST_F(PocketlensTest, KeysFromTheKeyboardMeetTheFilterAndEscCloses) {
  for (bool editable : {false, true}) {
    DeleteFileW(W(log).c_str());
    std::string url = Page(editable ? "edit.html" : "keys.html",
                           editable ? "<html><title>E</title><!--standin: focus-field input--></html>"
                                    : "<html><title>K</title><!--standin: focus-field none--></html>");
    widget = Process::Start(exe, url + " 300 200 1");
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return LogHas("directive focus-field"); }));
    HWND page = GetDlgItem(GetDlgItem(hwnd, 1003), 0xE900);
    ASSERT_TRUE(page);
    SetForegroundWindow(hwnd);
    // A click on the page gives it the focus.
    RECT pr;
    GetWindowRect(page, &pr);
    SetCursorPos((pr.left + pr.right) / 2, (pr.top + pr.bottom) / 2);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    Press({'A'});
    ASSERT_TRUE(WaitFor([&] { return LogHas("page key 65"); })) << Log();
    click[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, click, sizeof(INPUT));
    EXPECT_TRUE(WaitFor([&] { return LogHas("ShowContextMenu -> 0x00000000"); }));  // and no menu
    Press({VK_F5});
    Press({VK_CONTROL, 'N'});
    Press({VK_BACK});
    Press({VK_RETURN});
    Press({'B'});  // a marker: everything before it has been handled
    ASSERT_TRUE(WaitFor([&] { return LogHas("page key 66"); }));
    EXPECT_TRUE(LogHas("TranslateAccelerator 256 116 -> S_OK"));  // F5 swallowed
    EXPECT_TRUE(LogHas("TranslateAccelerator 256 78 -> S_OK"));   // Ctrl+N swallowed
    EXPECT_FALSE(LogHas("acts: refresh"));
    EXPECT_FALSE(LogHas("acts: ctrl+N"));
    EXPECT_FALSE(LogHas("acts: back"));  // not even in a field: nothing steps back
    EXPECT_EQ(LogHas("page key 13"), editable) << "Enter reaches the page only in a field";
    EXPECT_EQ(LogHas("page key 8"), editable) << "Backspace reaches the page only in a field";
    EXPECT_TRUE(IsWindow(hwnd));  // Enter never closes
    Press({VK_ESCAPE});
    EXPECT_TRUE(widget.Wait(seconds(20))) << "Esc closes";
  }
}

// Dragged onto monitors of 150 % and 200 % and back (the message the system sends then, without
// the rectangle it suggests, which is a pointer into the widget's own memory): the page keeps its
// size in its own pixels and is drawn at the scale, the frame, close button and a mask grow
// alike, the corner stays; and back at 100 % all is as it was.
TEST_F(PocketlensTest, TheWidgetFollowsTheScaleOfItsMonitor) {
  std::string url = Page("scaled.html", "<html><title>Scaled</title><body>x</body></html>");
  const std::string disc = dir.Write("disc.bmp", DiscMask());
  const struct {
    bool framed;
    int width, height;  // the page's
    std::string arguments;
  } kinds[] = {{true, 300, 200, " 300 200 1"}, {false, 200, 200, " 200 200 0 \"" + disc + "\""}};
  const struct {
    int dpi;
    RECT close;
  } steps[] = {{144, {432, 12, 449, 29}}, {192, {576, 16, 598, 38}}, {96, {288, 8, 299, 19}}};
  for (const auto& kind : kinds) {
    widget = Process::Start(exe, url + kind.arguments);
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
    HWND page = GetDlgItem(hwnd, 1003);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(page) != FALSE; }));
    RECT rc;
    GetWindowRect(hwnd, &rc);
    ASSERT_EQ(rc.right - rc.left, kind.framed ? 308 : 200) << "the test runs at 96 DPI";
    const POINT corner{rc.left, rc.top};
    for (const auto& s : steps) {
      auto scaled = [&](int px) { return px * s.dpi / 96; };  // whole at these scales
      const int pageW = scaled(kind.width), pageH = scaled(kind.height);
      const int border = kind.framed ? scaled(4) : 0, band = kind.framed ? scaled(24) : 0;
      const int width = pageW + 2 * border, height = pageH + band + border;
      SendMessageW(hwnd, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(s.dpi, s.dpi), 0);
      GetWindowRect(hwnd, &rc);
      const RECT expected{corner.x, corner.y, corner.x + width, corner.y + height};
      EXPECT_TRUE(EqualRect(&rc, &expected))
          << s.dpi << ": " << rc.left << "," << rc.top << " " << rc.right << "," << rc.bottom;
      RECT pr;
      GetWindowRect(page, &pr);
      EXPECT_EQ(pr.left - rc.left, border) << s.dpi;
      EXPECT_EQ(pr.top - rc.top, band) << s.dpi;
      EXPECT_EQ(pr.right - pr.left, pageW) << s.dpi;
      EXPECT_EQ(pr.bottom - pr.top, pageH) << s.dpi;
      EXPECT_TRUE(LogHas("ExecWB optical zoom " + std::to_string(scaled(100)) + " option 2")) << s.dpi;
      if (kind.framed) {
        RECT close;
        GetWindowRect(GetDlgItem(hwnd, IDCANCEL), &close);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&close), 2);
        EXPECT_TRUE(EqualRect(&close, &s.close))
            << s.dpi << ": " << close.left << "," << close.top << " " << close.right << "," << close.bottom;
        if (s.dpi != 96) {
          RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
          SaveScreenshot("pocketlens-framed-" + std::to_string(s.dpi));
        }
      } else {
        // The mask's disc, scaled: its centre and the inside of its right edge in, a corner and
        // just beyond the edge out, not a rectangle.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(hwnd, rgn), ERROR) << s.dpi;
        EXPECT_TRUE(PtInRegion(rgn, pageW / 2, pageH / 2)) << s.dpi;
        EXPECT_TRUE(PtInRegion(rgn, pageW - 2, pageH / 2)) << s.dpi;
        EXPECT_FALSE(PtInRegion(rgn, pageW, pageH / 2)) << s.dpi;
        EXPECT_FALSE(PtInRegion(rgn, scaled(3), scaled(3))) << s.dpi;
        DWORD size = GetRegionData(rgn, 0, nullptr);
        std::vector<char> buffer(size);
        ASSERT_TRUE(size && GetRegionData(rgn, size, reinterpret_cast<RGNDATA*>(buffer.data())));
        EXPECT_GE(reinterpret_cast<RGNDATA*>(buffer.data())->rdh.nCount, 100u) << s.dpi;
        DeleteObject(rgn);
      }
    }
    PostMessageW(hwnd, WM_QUIT, 0, 0);
    EXPECT_TRUE(widget.Wait(seconds(20)));
  }
}

TEST_F(PocketlensTest, CloseButtonEndsTheWidget) {
  std::string url = Page("bye.html", "<html><title>Bye</title></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  HWND hwnd = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
  Click(hwnd, IDCANCEL);
  EXPECT_TRUE(widget.Wait(seconds(20)));
}

TEST_F(PocketlensTest, RenderingModeIsListedUnlessAlreadySet) {
  constexpr wchar_t kKey[] = L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  auto read = [&]() -> DWORD {
    DWORD value = 0, size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, kKey, L"Pocketlens.exe", RRF_RT_REG_DWORD, nullptr, &value, &size) == 0
               ? value
               : 0;
  };
  std::string url = Page("mode.html", "<html><title>M</title></html>");
  for (auto [before, after] : {std::pair<DWORD, DWORD>{0, 11000}, std::pair<DWORD, DWORD>{9000, 9000}}) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
    if (before) RegSetValueExW(key, L"Pocketlens.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before), 4);
    else RegDeleteValueW(key, L"Pocketlens.exe");
    RegCloseKey(key);
    widget = Process::Start(exe, url + " 300 200 1");
    HWND hwnd = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
    EXPECT_EQ(read(), after);
    PostMessageW(hwnd, WM_QUIT, 0, 0);
    EXPECT_TRUE(widget.Wait(seconds(20)));
  }
}

TEST_F(PocketlensTest, TitleFollowsEveryTitleOfPagesFromTheServer) {
  LUMORA_NEEDS_STANDIN();
  ASSERT_TRUE(StandinAnswer("/pl/first.html",
                            "<html><title>First</title><!--standin: title Renamed-->"
                            "<!--standin: navigate " + StandinBase() + "/pl/second.html--></html>"));
  ASSERT_TRUE(StandinAnswer("/pl/second.html", "<html><title>Second page</title></html>"));
  widget = Process::Start(exe, StandinBase() + "/pl/first.html 300 200 1");
  HWND hwnd = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return WindowText(hwnd) == "Second page"; })) << Log();
  EXPECT_EQ(WindowText(GetDlgItem(hwnd, 1006)), "Second page");
  EXPECT_TRUE(LogHas("directive title Renamed"));  // a title change of the first page on the way
  EXPECT_TRUE(LogHas("fetch " + StandinBase() + "/pl/second.html -> 200"));
  std::string server = StandinLog();
  EXPECT_NE(server.find("GET /pl/first.html"), std::string::npos);
  EXPECT_NE(server.find("GET /pl/second.html"), std::string::npos);
  PostMessageW(hwnd, WM_QUIT, 0, 0);
  EXPECT_TRUE(widget.Wait(seconds(20)));
}

}  // namespace
}  // namespace lumora::test
