// The browser hosting core in this process, on the stand-in browser control: the notifications the
// parent gets (order, fields, top level only), its reply cancelling a navigation, post data, the
// control's own close, a refused control and a withheld document.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/win/wstr.h"
#include "tests/support/standin_client.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/browser_standin.h"
#include "ui/win/browser_host.h"
#include "ui/win/simple_browser.h"

namespace lumora::test {
namespace {

using win::BrowserNotification;
using win::SimpleBrowser;

// A copy of one notification's fields, so that tests can read them after the handler has returned.
// hasPost tells missing post data from empty post data, as both leave post empty.
struct Seen {
  int code;
  std::string address, frame, post, headers, text;
  bool hasPost;
  int progress, progressMax;
};

// Points at the running fixture's seen; while it is null, ParentProc records nothing.
std::vector<Seen>* g_seen = nullptr;
std::string g_refuse;  // BeforeNavigate of an address containing this is answered non-zero

// Records the notification first and decides the reply afterwards, so a refused navigation is
// still seen. Only code 0, BeforeNavigate, can be answered with 1: with g_refuse set to "blocked",
// an address ending in blocked.html gets 1 and one ending in fine.html gets 0.
LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY && g_seen) {
    const auto* n = reinterpret_cast<const BrowserNotification*>(l);
    g_seen->push_back({static_cast<int>(n->hdr.code), n->address, n->frame,
                       n->postData ? std::string(reinterpret_cast<const char*>(n->postData), n->postDataSize) : "",
                       n->headers, n->text, n->postData != nullptr, n->progress, n->progressMax});
    return n->hdr.code == 0 && !g_refuse.empty() && n->address.find(g_refuse) != std::string::npos ? 1 : 0;
  }
  return DefWindowProcW(h, msg, w, l);
}

// Waits for cond, handling this thread's messages meanwhile (the control raises its events from
// its window).
bool Pump(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Checked after the queue is drained and before the deadline, so a condition met by the last
    // messages counts even when the time is up.
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void NoAction(int, const std::vector<browser::ScriptArg>&, VARIANT*) {}
// Global because the manager is given its address and browsers are created after SetUp's local
// manager is gone.
win::CImpIDispatch g_external(browser::PocketlensMethods(), NoAction);

class SimpleBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin.registered());
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    win::CCustomOccManager manager;
    manager.external = &g_external;
    manager.messageCaption = L"Core";
    win::SetOccManager(manager);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumoraBrowserCoreTest";
    // The class stays registered for the life of the process, so in later tests this call fails
    // and the first registration goes on serving.
    RegisterClassW(&wc);
    parent = CreateWindowExW(0, wc.lpszClassName, L"core", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(parent);
    g_seen = &seen;
    g_refuse.clear();
  }
  // The browser goes first, while its parent window, g_seen and OLE are all still there. parent is
  // tested because TearDown also runs when an assertion stopped SetUp early.
  void TearDown() override {
    browser.reset();
    if (parent) DestroyWindow(parent);
    g_seen = nullptr;
    OleUninitialize();
  }

  // Sets aside what arrived during creation and empties seen, so each test's checks start with its
  // own navigation. browser stays non-null even when creation fails, and the refused control test
  // calls methods on it in that state.
  bool Create() {
    browser = std::make_unique<SimpleBrowser>();
    bool ok = browser->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, parent, 1003);
    created = seen;  // about:blank's BeforeNavigate, inside Create
    seen.clear();
    return ok;
  }
  std::string Page(const std::string& name, const std::string& body) {
    std::string url = "file:///" + dir.Write(name, body);
    for (char& c : url)
      if (c == '\\') c = '/';
    return url;
  }
  bool SeenCode(int code, const std::string& address) const {
    for (const Seen& s : seen)
      if (s.code == code && s.address == address) return true;
    return false;
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Seen& s : seen) codes.push_back(s.code);
    return codes;
  }

  // dir must be declared before standin, whose log path is built from it; destruction runs the
  // other way round.
  TempDir dir;
  BrowserStandin standin{dir / "browser.log"};
  HWND parent = nullptr;
  std::unique_ptr<SimpleBrowser> browser;
  std::vector<Seen> seen, created;
};

TEST_F(SimpleBrowserTest, NotificationsComeInOrderWithTheirFieldsAndInnerFramesAreDropped) {
  std::string url = Page("core.html",
                         "<html><title>Core page</title>"
                         "<!--standin: frame inner.html--><!--standin: status ready--></html>");
  ASSERT_TRUE(Create());
  EXPECT_EQ(browser->GetSafeHwnd(), GetDlgItem(parent, 1003));
  EXPECT_EQ(GetDlgCtrlID(browser->ControlWindow()), SimpleBrowser::kControlId);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].address, "about:blank");
  browser->Navigate(url);  // before about:blank's completion: that one is dropped
  // Waits for the status directive and not for code 1, because the page's own status text comes
  // after DocumentComplete and would be missed.
  ASSERT_TRUE(Pump([&] { return standin.LogHas("directive status ready"); }));
  // BeforeNavigate, DownloadBegin, NavigateComplete, Title, Progress, Status, DownloadComplete,
  // DocumentComplete, then the page's own status text; the inner frame's 0, 5 and 1 never arrive.
  EXPECT_EQ(Codes(), (std::vector<int>{0, 2, 5, 7, 3, 6, 4, 1, 6}));
  // Fatal on a mismatch, since the checks below index up to seen[8].
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[0].address, url);
  EXPECT_EQ(seen[0].frame, "");
  EXPECT_FALSE(seen[0].hasPost);
  EXPECT_EQ(seen[0].headers, "");
  EXPECT_EQ(seen[2].address, url);
  EXPECT_EQ(seen[3].text, "Core page");
  EXPECT_EQ(seen[4].progress, 100);
  EXPECT_EQ(seen[4].progressMax, 100);
  EXPECT_EQ(seen[5].text, url);
  EXPECT_EQ(seen[7].address, url);
  EXPECT_EQ(seen[8].text, "ready");
  for (const Seen& s : seen) EXPECT_EQ(s.address.find("inner.html"), std::string::npos);
  // The frame's events did happen, under its own dispatch, before the page's DocumentComplete.
  size_t frameDone = standin.LogAt("event DocumentComplete frame");
  ASSERT_NE(frameDone, std::string::npos);
  // The newline in the search picks out the page's own event: the frame's line has " frame" after
  // the same words and so doesn't match.
  EXPECT_LT(frameDone, standin.Log().find("event DocumentComplete\n"));
  EXPECT_EQ(browser->GetLocationURL(), url);
  EXPECT_FALSE(SeenCode(1, "about:blank"));
}

TEST_F(SimpleBrowserTest, ANonZeroReplyCancelsTheNavigation) {
  std::string blocked = Page("blocked.html", "<html><title>Blocked</title></html>");
  std::string fine = Page("fine.html", "<html><title>Fine</title></html>");
  ASSERT_TRUE(Create());
  g_refuse = "blocked";
  browser->Navigate(blocked);
  browser->Navigate(fine);
  // The second navigation marks the end of the wait. Without it, the missing completion of the
  // blocked page could just mean that the test looked too early.
  ASSERT_TRUE(Pump([&] { return SeenCode(1, fine); }));
  EXPECT_TRUE(SeenCode(0, blocked));
  EXPECT_FALSE(SeenCode(1, blocked));
  EXPECT_TRUE(standin.LogHas("cancelled " + blocked));
  EXPECT_TRUE(standin.LogHas("goes on " + fine));
}

TEST_F(SimpleBrowserTest, PostDataTravelsAsBytesWithItsHeaders) {
  LUMORA_NEEDS_STANDIN();
  ASSERT_TRUE(StandinAnswer("/core/form", "<html><title>Posted</title></html>"));
  const std::string address = StandinBase() + "/core/form";
  // The length is given because a plain literal would stop at the zero byte: 18 characters before
  // it, the zero itself and the y make 20.
  const std::string body("name=%E4%BD%A0&x=1\0y", 20);
  const std::string headers = "Content-Type: application/x-www-form-urlencoded\r\n";
  ASSERT_TRUE(Create());
  browser->NavigateWithPost(address, body, headers);
  ASSERT_TRUE(Pump([&] { return SeenCode(1, address); }));
  ASSERT_TRUE(SeenCode(0, address));
  // Create emptied seen, so the first entry is this navigation's BeforeNavigate. The reference
  // would dangle if seen grew, so it is used up before anything else can be recorded.
  const Seen& before = seen.front();
  EXPECT_TRUE(before.hasPost);
  EXPECT_EQ(before.post, body);  // every byte, the zero too
  EXPECT_EQ(before.headers, headers);
  // The control got the bytes as VT_ARRAY | VT_UI1 and the rest as strings; a plain Navigate
  // sends an empty string as post data.
  EXPECT_TRUE(standin.LogHas("Navigate " + address + " flags vt3 frame vt8() post vt8209 headers vt8(Content-Type"));
  // The vt numbers are VARIANT types: 3 is VT_I4, 8 is VT_BSTR, and 8209 is 8192 + 17, VT_ARRAY |
  // VT_UI1. This line comes from the about:blank navigation inside Create.
  EXPECT_TRUE(standin.LogHas("Navigate about:blank flags vt3 frame vt8() post vt8() headers vt8()"));
  std::string server = StandinLog();
  EXPECT_NE(server.find("POST /core/form"), std::string::npos) << server;
  // Looks only for the part before the zero byte; the whole body was compared in the notification
  // above.
  EXPECT_NE(server.find("BODY name=%E4%BD%A0&x=1"), std::string::npos) << server;
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.code == 7 && s.text == "Posted"; }));
}

TEST_F(SimpleBrowserTest, ThePagesOwnCloseIsCancelledAndReported) {
  std::string url = Page("close.html", "<html><title>C</title><!--standin: close--></html>");
  ASSERT_TRUE(Create());
  browser->Navigate(url);
  // The space after "close" keeps the close.html in a logged address from ending the wait.
  ASSERT_TRUE(Pump([&] { return standin.LogHas("close "); }));
  EXPECT_TRUE(standin.LogHas("close cancelled"));
  // Code 8 reports the close to the parent, and nothing may follow it.
  EXPECT_EQ(Codes().back(), 8);
}

TEST_F(SimpleBrowserTest, ARefusedControlMakesEveryCallANoOp) {
  // Set before Create, since the refusal happens while the control is being created.
  SetEnvironmentVariableW(L"LUMORA_BROWSER_REFUSE", L"1");
  EXPECT_FALSE(Create());
  EXPECT_EQ(browser->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(browser->HasBrowser());
  browser->Navigate("http://a/");
  browser->NavigateWithPost("http://a/", "x", "");
  browser->Write("<p>x</p>");
  browser->Clear();
  EXPECT_EQ(browser->GetLocationURL(), "");
  EXPECT_EQ(browser->GetDocument(), nullptr);
  EXPECT_FALSE(browser->FocusIsEditable());
  EXPECT_TRUE(standin.LogHas("create refused"));
  // Create has already cleared seen, so this covers the calls made after the refusal: none of them
  // may notify the parent.
  EXPECT_TRUE(seen.empty());
}

TEST_F(SimpleBrowserTest, AWithheldDocumentEndsTheWaitAfterTheBoundAndKeepsAQuit) {
  SetEnvironmentVariableW(L"LUMORA_BROWSER_NODOC", L"1");
  // A quit arriving during the wait ends it at once and stays for the program's loop.
  PostQuitMessage(7);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Create());
  // Five seconds is well below the ten-second bound, so passing shows that the quit ended the
  // wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  MSG msg;
  // Takes the quit out of the queue as well as checking it; left there, it would cut the second
  // wait short too.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  // Without a quit: about ten seconds, while this thread's windows still get their messages.
  browser.reset();
  start = std::chrono::steady_clock::now();
  // WM_NULL has no effect and serves as a marker: if the wait handles messages, it is gone from
  // the queue afterwards.
  PostMessageW(parent, WM_NULL, 0, 0);
  ASSERT_TRUE(Create());
  auto waited = std::chrono::steady_clock::now() - start;
  // Half a second under the nominal ten leaves room for timer granularity.
  EXPECT_GE(waited, std::chrono::milliseconds(9500));
  EXPECT_LT(waited, std::chrono::seconds(20));
  EXPECT_FALSE(PeekMessageW(&msg, parent, WM_NULL, WM_NULL, PM_NOREMOVE)) << "the wait pumped nothing";
  // Then Write and Clear do nothing and don't wait again.
  start = std::chrono::steady_clock::now();
  browser->Clear();
  browser->Write("<p>x</p>");
  // Two calls within two seconds rule out another full wait in either of them.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(standin.LogHas(" write "));
}

}  // namespace
}  // namespace lumora::test
