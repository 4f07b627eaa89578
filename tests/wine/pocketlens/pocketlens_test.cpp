// The mini browser widget under Wine, on the stand-in browser control registered under the
// WebBrowser class for these tests (Wine's own control renders nothing). Pages script the
// stand-in with <!--standin: ...--> directives; its log shows what crossed between the two.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/wstr.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using std::chrono::seconds;

constexpr wchar_t kBrowserKey[] = L"Software\\Classes\\CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}\\InprocServer32";
constexpr wchar_t kFlashKey[] = L"Software\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";

std::wstring ReadValue(HKEY key, const wchar_t* name) {
  wchar_t buffer[1024] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) return {};
  return buffer;
}
void WriteValue(HKEY key, const wchar_t* name, const std::wstring& value) {
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

class PocketlensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = dir / "browser.log";
    SetEnvironmentVariableW(L"LUMORA_BROWSER_LOG", W(log).c_str());
    SetEnvironmentVariableW(L"LUMORA_BROWSER_REFUSE", nullptr);
    SetEnvironmentVariableW(L"LUMORA_BROWSER_NODOC", nullptr);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kBrowserKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                              nullptr), 0);
    savedServer = ReadValue(key, nullptr);
    savedModel = ReadValue(key, L"ThreadingModel");
    WriteValue(key, nullptr, W(StandinsFolder() + "WebBrowserStandin.dll"));
    WriteValue(key, L"ThreadingModel", L"Apartment");
    RegCloseKey(key);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFlashKey);  // no Flash player: the widget's own spinner
    exe = ProgramsFolder() + "Menu\\Pocketlens.exe";
  }

  void TearDown() override {
    widget.Kill();
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBrowserKey, 0, KEY_WRITE, &key) == 0) {
      WriteValue(key, nullptr, savedServer);
      if (!savedModel.empty()) WriteValue(key, L"ThreadingModel", savedModel);
      RegCloseKey(key);
    }
  }

  std::string Page(const std::string& name, const std::string& body) {
    std::string path = dir.Write(name, body);
    std::string url = "file:///" + path;
    for (char& c : url)
      if (c == '\\') c = '/';
    return url;
  }

  std::string Log() const {
    std::ifstream in(log, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }

  HWND WidgetWindow() const {
    for (HWND h : widget.Windows(true))
      if (GetPropW(h, protocol::kPropMiniBrowser)) return h;
    return nullptr;
  }

  TempDir dir;
  std::string log, exe;
  std::wstring savedServer, savedModel;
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
  std::string url = Page("site\\script.html",
                         "<html><title>S</title>"
                         "<!--standin: external-get IM_LumoraTest-->"
                         "<!--standin: external-get im_lumoratest-->"
                         "<!--standin: external IM_IsLumoraBrowser-->"
                         "<!--standin: external IM_LumoraOpen child.html 320 240 0-->"
                         "</html>");
  Page("site\\child.html", "<html><title>Child</title></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  ASSERT_TRUE(WaitFor([&] { return LogHas("Invoke IM_IsLumoraBrowser"); }));
  EXPECT_TRUE(LogHas("Invoke IM_LumoraTest -> 0x00000000 true"));  // as a property: no box
  EXPECT_TRUE(LogHas("GetIDsOfNames im_lumoratest -> 0x80020006 -1"));
  EXPECT_TRUE(LogHas("Invoke IM_IsLumoraBrowser -> 0x00000000 true"));
  // The child widget: its command line as its stand-in saw it, the address resolved.
  ASSERT_TRUE(WaitFor([&] { return LogHas("/site/child.html 320 240 0 "); }));
  EXPECT_TRUE(LogHas("Pocketlens.exe") || LogHas("POCKET"));
  // The child has its own window; end it.
  std::string text = Log();
  size_t at = text.find("/site/child.html 320 240 0 ");
  size_t lineStart = text.rfind('\n', at);
  DWORD childPid = static_cast<DWORD>(std::stoul(text.substr(lineStart == std::string::npos ? 0 : lineStart + 1)));
  HANDLE child = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, childPid);
  if (child) {
    TerminateProcess(child, 0);
    WaitForSingleObject(child, 10000);
    CloseHandle(child);
  }
}

TEST_F(PocketlensTest, WindowCloseIsCancelledAndEndsTheWidget) {
  std::string url = Page("close.html", "<html><title>C</title><!--standin: close--></html>");
  widget = Process::Start(exe, url + " 300 200 1");
  EXPECT_TRUE(widget.Wait(seconds(30)));
  EXPECT_TRUE(LogHas("close cancelled"));
}

TEST_F(PocketlensTest, RefusedControlStillShowsTheWidgetAndEndsOnQuit) {
  SetEnvironmentVariableW(L"LUMORA_BROWSER_REFUSE", L"1");
  widget = Process::Start(exe, "http://a/ 300 200 1");
  HWND hwnd = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hwnd = WidgetWindow()) != nullptr; }));
  EXPECT_TRUE(LogHas("create refused"));
  SaveScreenshot("pocketlens-loading");
  PostMessageW(hwnd, WM_QUIT, 0, 0);
  EXPECT_TRUE(widget.Wait(seconds(20)));
}

}  // namespace
}  // namespace lumora::test
