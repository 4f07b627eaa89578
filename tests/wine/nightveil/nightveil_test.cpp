// The screensaver under Wine: the full-screen page on the stand-in browser control (registered
// under the WebBrowser class for these tests), the input that ends it, the boxes of the other
// switches, the preview inside a window of the test, and the password library's loader.
//
// Whether the saver stays is told by pings: a right button's release posted to the page reaches
// the stand-in (which logs "ShowContextMenu") without ending anything. Input the page receives
// ends the saver two posted messages later (the page tells the window, the window posts itself
// WM_CLOSE), so a third ping that is still logged proves the saver stayed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "base/protocol.h"
#include "base/win/wstr.h"
#include "nightveil/win/password_cpl.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/browser_standin.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using std::chrono::seconds;

constexpr wchar_t kSaverClass[] = L"LumoraNightveil";
constexpr wchar_t kStandinClass[] = L"LumoraStandinBrowser";
constexpr int kPageId = 11111;
constexpr int kPreviewId = 10000;
constexpr char kMissingText[] = "配置错误，请重新配置。";

// Waits while pumping this thread's messages: the saver's boxes and preview talk to the test's
// own windows.
bool WaitPumping(const std::function<bool()>& cond, std::chrono::milliseconds timeout = seconds(20)) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (cond()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A plain top-level window of the test, as a host or an owner.
class TestWindow {
 public:
  TestWindow(int clientWidth, int clientHeight) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"NightveilTestHost";
    RegisterClassW(&wc);
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, 0);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"host", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 100,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~TestWindow() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  HWND get() const { return hwnd_; }
  std::string handle() const { return std::to_string(reinterpret_cast<UINT_PTR>(hwnd_)); }

 private:
  HWND hwnd_ = nullptr;
};

class NightveilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin.registered());
    exe = ProgramsFolder() + "Nightveil.scr";
    RegDeleteKeyValueW(HKEY_CURRENT_USER, protocol::kSuiteKey, protocol::kScreensaverValue);
    SetCursorPos(640, 512);
  }
  void TearDown() override {
    saver.Kill();
    RegDeleteKeyValueW(HKEY_CURRENT_USER, protocol::kSuiteKey, protocol::kScreensaverValue);
  }

  static void SetValue(const std::wstring& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, protocol::kSuiteKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, protocol::kScreensaverValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // A generated page as the main program leaves it, named in the registry.
  std::string SetPage() {
    std::string path = dir.Write("Screensaver\\0A1B2C3D.html",
                                 "<html><title>Lumora photo page</title><body>photos</body></html>");
    SetValue(W(path));
    return path;
  }

  HWND SaverWindow() const {
    for (HWND h : saver.Windows(true)) {
      wchar_t cls[64] = {};
      GetClassNameW(h, cls, 64);
      if (wcscmp(cls, kSaverClass) == 0) return h;
    }
    return nullptr;
  }
  // Starts the saver and waits for its window and the stand-in's page window inside it.
  void StartRun() {
    const size_t documents = Count(standin.Log(), "event DocumentComplete");
    saver = Process::Start(exe, "/s");
    ASSERT_TRUE(WaitFor([&] { return (window = SaverWindow()) != nullptr; }));
    ASSERT_TRUE(WaitFor([&] {
      page = FindWindowExW(GetDlgItem(window, kPageId), nullptr, kStandinClass, nullptr);
      return page != nullptr && Count(standin.Log(), "event DocumentComplete") > documents;
    }));
  }
  bool Stays() {
    for (int i = 0; i < 3; ++i) {
      size_t before = Count(standin.Log(), "ShowContextMenu");
      PostMessageW(page, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
      if (!WaitFor([&] { return Count(standin.Log(), "ShowContextMenu") > before || !saver.running(); })) return false;
      if (!saver.running()) return false;
    }
    return true;
  }
  bool Ends(DWORD* code) { return saver.Wait(seconds(20), code); }

  TempDir dir;
  std::string log = dir / "browser.log", exe;
  BrowserStandin standin{log};
  Process saver;
  HWND window = nullptr, page = nullptr;
};

TEST_F(NightveilTest, RunCoversTheScreenShowsThePageAndEndsBeyondTheJitter) {
  const std::string path = SetPage();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  RECT rc;
  GetWindowRect(window, &rc);
  EXPECT_EQ(rc.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(rc.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
  EXPECT_EQ(rc.right - rc.left, 1280);
  EXPECT_EQ(rc.bottom - rc.top, 1024);
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT pr;
  GetWindowRect(GetDlgItem(window, kPageId), &pr);
  EXPECT_EQ(pr.right - pr.left, 1280);
  EXPECT_EQ(pr.bottom - pr.top, 1024);
  // The registry text unchanged, after the core's own blank start; no scroll bars, no border.
  EXPECT_TRUE(standin.LogHas("Navigate " + path + " flags")) << standin.Log();
  EXPECT_LT(standin.LogAt("Navigate about:blank"), standin.LogAt("Navigate " + path));
  EXPECT_TRUE(standin.LogHas("GetHostInfo -> 0x00000000 flags 12 ")) << standin.Log();
  DWORD mode = 0, size = sizeof mode;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER,
                         L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                         L"Nightveil.scr", RRF_RT_REG_DWORD, nullptr, &mode, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(mode, 11000u);
  // Read once: Wine keeps the first value a process reads, so the flag's reset is not seen here.
  BOOL running = FALSE;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0) && running);
  // The stand-in paints its page white with the title: wait until the screen shows it.
  EXPECT_TRUE(WaitFor([] { return ScreenPixel(640, 1000) == RGB(255, 255, 255) && ScreenPixel(5, 40) == RGB(255, 255, 255); }));
  SaveScreenshot("nightveil-run");

  SetCursorPos(643, 515);  // 3 pixels both ways: jitter
  PostMessageW(page, WM_MOUSEMOVE, 0, MAKELPARAM(643, 515));
  EXPECT_TRUE(Stays());
  SetCursorPos(644, 512);
  PostMessageW(page, WM_MOUSEMOVE, 0, MAKELPARAM(644, 512));
  DWORD code = 99;
  ASSERT_TRUE(Ends(&code));
  EXPECT_EQ(code, 0u);
}

// Presses, the wheel, keys (Shift makes no character) and characters all end the saver, and the
// page never sees them: a wake-up click must not follow a link.
TEST_F(NightveilTest, InputEndsTheSaverAndIsKeptFromThePage) {
  SetPage();
  struct Case {
    UINT message;
    WPARAM wParam;
    const char* pageLine;
  } cases[] = {
      {WM_KEYDOWN, VK_SHIFT, "page key 16"},
      {WM_LBUTTONDOWN, MK_LBUTTON, "page button left"},
      {WM_RBUTTONDOWN, MK_RBUTTON, "page button right"},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), "page wheel"},
      {WM_SYSKEYDOWN, VK_MENU, "page syskey"},
      {WM_CHAR, 'a', "page char"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageLine);
    ASSERT_NO_FATAL_FAILURE(StartRun());
    PostMessageW(page, c.message, c.wParam, MAKELPARAM(20, 20));
    DWORD code = 99;
    ASSERT_TRUE(Ends(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(standin.LogHas(c.pageLine)) << standin.Log();
    saver.Kill();
  }
}

// The browser core waits for the blank start-up document before the page is navigated, pumping
// messages meanwhile: a key on the page then still ends the saver, once its creation is over.
TEST_F(NightveilTest, InputDuringTheStartUpWaitCounts) {
  const std::string path = SetPage();
  SetEnvironmentVariableW(L"LUMORA_BROWSER_NODOC", L"1");  // the wait runs its full length
  saver = Process::Start(exe, "/s");
  ASSERT_TRUE(WaitFor([&] {
    for (HWND h : saver.Windows(false)) {
      wchar_t cls[64] = {};
      GetClassNameW(h, cls, 64);
      if (wcscmp(cls, kSaverClass) == 0) window = h;
    }
    page = window ? FindWindowExW(GetDlgItem(window, kPageId), nullptr, kStandinClass, nullptr) : nullptr;
    return page != nullptr;
  }));
  EXPECT_FALSE(standin.LogHas("Navigate " + path));
  PostMessageW(page, WM_KEYDOWN, VK_SHIFT, 0);
  DWORD code = 99;
  ASSERT_TRUE(Ends(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(standin.LogHas("page key")) << standin.Log();
}

TEST_F(NightveilTest, ForeignCloseIsIgnoredAndAnotherWindowEndsIt) {
  SetPage();
  ASSERT_NO_FATAL_FAILURE(StartRun());
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Stays());
  TestWindow other(200, 100);
  SetForegroundWindow(other.get());
  DWORD code = 99;
  ASSERT_TRUE(WaitPumping([&] { return !saver.running(); }));
  ASSERT_TRUE(Ends(&code));
  EXPECT_EQ(code, 0u);
}

// Without a browser control the saver is a black screen that still ends on a key.
TEST_F(NightveilTest, BlackScreenWithoutTheControl) {
  SetPage();
  SetEnvironmentVariableW(L"LUMORA_BROWSER_REFUSE", L"1");
  saver = Process::Start(exe, "/s");
  ASSERT_TRUE(WaitFor([&] { return (window = SaverWindow()) != nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return standin.LogHas("create refused"); }));
  EXPECT_EQ(GetDlgItem(window, kPageId), nullptr);
  SaveScreenshot("nightveil-black");
  PostMessageW(window, WM_KEYDOWN, VK_SHIFT, 0);
  DWORD code = 99;
  ASSERT_TRUE(Ends(&code));
  EXPECT_EQ(code, 0u);
}

TEST_F(NightveilTest, NoUsablePageGetsTheBoxAndEnds) {
  struct Case {
    const char* name;
    std::wstring value;  // empty: no value at all
  } cases[] = {
      {"no value", L""},
      {"300 characters", L"C:\\" + std::wstring(296, L'a') + L".htm"},
      {"page file gone", W(dir / "Screensaver\\DEADBEEF.html")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, protocol::kSuiteKey, protocol::kScreensaverValue);
    if (!c.value.empty()) SetValue(c.value);
    saver = Process::Start(exe, "/s");
    MessageBoxInfo box = AnswerMessageBox(saver.id());
    EXPECT_EQ(box.text, kMissingText);
    EXPECT_EQ(box.caption, "提示");
    DWORD code = 99;
    ASSERT_TRUE(Ends(&code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(standin.LogHas("Navigate C:")) << standin.Log();
    saver.Kill();
  }
}

TEST_F(NightveilTest, BoxesOfTheOtherSwitches) {
  TestWindow owner(200, 100);
  struct Case {
    std::string args;
    std::string textStart, caption;
    HWND owner;
  } cases[] = {
      {"", "这个屏幕保护程序没有可以设置的选项\n", "提示", nullptr},
      {"/c:" + owner.handle(), "这个屏幕保护程序没有可以设置的选项\nhttp://", "提示", owner.get()},
      {"/c", "这个屏幕保护程序没有可以设置的选项\n", "提示", owner.get()},  // the foreground window
      {"/a 1", "Password", "Lumora 照片屏保", nullptr},
      {"/x", "Nothing", "Lumora 照片屏保", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    SetForegroundWindow(owner.get());
    saver = Process::Start(exe, c.args);
    MessageBoxInfo box;
    ASSERT_TRUE(WaitPumping([&] { return (box = FindMessageBox(saver.id())).hwnd != nullptr; }));
    EXPECT_EQ(box.text.rfind(c.textStart, 0), 0u) << box.text;
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(GetWindow(box.hwnd, GW_OWNER), c.owner);
    PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitPumping([&] { return !saver.running(); }));
    EXPECT_TRUE(saver.Windows(false).empty());
    saver.Kill();
  }
}

// The preview in a host window as the display settings give it: the child, its size, the end
// with the host. Wine draws no child window inside another process's window, so what the child
// paints shows on the screen only where it is its own top level: with the desktop window as the
// host, the picture fills the screen (the larger-host case) and is compared there.
TEST_F(NightveilTest, PreviewSitsInItsHostAndEndsWithIt) {
  TestWindow host(155, 112);
  saver = Process::Start(exe, "/p " + host.handle());
  HWND child = nullptr;
  ASSERT_TRUE(WaitPumping([&] { return (child = GetDlgItem(host.get(), kPreviewId)) != nullptr; }));
  EXPECT_EQ(WindowText(child), "Preview");
  EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsWindowVisible(child));
  RECT rc;
  GetClientRect(child, &rc);
  EXPECT_EQ(rc.right, 155);
  EXPECT_EQ(rc.bottom, 112);
  DestroyWindow(host.get());
  DWORD code = 99;
  ASSERT_TRUE(WaitPumping([&] { return !saver.running(); }));
  ASSERT_TRUE(saver.Wait(seconds(5), &code));
  EXPECT_EQ(code, 0u);
}

TEST_F(NightveilTest, PreviewPictureStretchedOverALargerHost) {
  HMODULE module = LoadLibraryExW(W(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(module);
  HBITMAP picture = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(129), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_TRUE(picture);
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 155);
  EXPECT_EQ(info.bmHeight, 112);
  EXPECT_EQ(info.bmBitsPixel, 24);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);

  HWND desktop = GetDesktopWindow();
  saver = Process::Start(exe, "/p " + std::to_string(reinterpret_cast<UINT_PTR>(desktop)));
  HWND child = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (child = FindWindowExW(desktop, nullptr, nullptr, L"Preview")) != nullptr; }));
  RECT rc;
  GetClientRect(child, &rc);
  EXPECT_EQ(rc.right, GetSystemMetrics(SM_CXSCREEN));
  // Points in the picture's smooth parts (sky, ground) match the picture scaled to the screen.
  auto close = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 24 && std::abs(GetGValue(a) - GetGValue(b)) <= 24 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 24;
  };
  const POINT samples[] = {{5, 5}, {30, 20}, {5, 105}, {150, 100}};
  auto shown = [&] {
    for (POINT p : samples) {
      COLORREF want = GetPixel(dc, p.x, p.y);
      COLORREF got = ScreenPixel(p.x * rc.right / 155, p.y * rc.bottom / 112);
      if (!close(want, got) || want == RGB(0, 0, 0)) return false;
    }
    return true;
  };
  EXPECT_TRUE(WaitFor(shown, seconds(10)));
  SaveScreenshot("nightveil-preview");
  saver.Kill();
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  FreeLibrary(module);
}

TEST_F(NightveilTest, PreviewOfNoWindowEndsAtOnce) {
  HWND gone;
  {
    TestWindow w(50, 50);
    gone = w.get();
  }
  for (const std::string& handle : {std::string("0"), std::to_string(reinterpret_cast<UINT_PTR>(gone))}) {
    SCOPED_TRACE(handle);
    saver = Process::Start(exe, "/p " + handle);
    DWORD code = 99;
    ASSERT_TRUE(saver.Wait(seconds(10), &code));
    EXPECT_EQ(code, 0u);
  }
}

// The older family's password library, through the saver's own loader (Wine reports the NT
// family, where the saver never loads it).
TEST(NightveilPassword, LoaderAsksTheLibraryAndTakesAMissingOneAsAccepted) {
  TempDir dir;
  const std::string log = dir / "password.log";
  SetEnvironmentVariableW(L"LUMORA_PASSWORD_LOG", W(log).c_str());
  const std::wstring library = W(StandinsFolder() + "PASSWORD.CPL");
  HWND saver = GetDesktopWindow();
  SetEnvironmentVariableW(L"LUMORA_PASSWORD_ACCEPT", L"1");
  EXPECT_TRUE(win::VerifyWithPasswordCpl(saver, library.c_str()));
  SetEnvironmentVariableW(L"LUMORA_PASSWORD_ACCEPT", L"0");
  EXPECT_FALSE(win::VerifyWithPasswordCpl(saver, library.c_str()));
  const std::string handle = std::to_string(reinterpret_cast<UINT_PTR>(saver));
  EXPECT_EQ(Read(log), "VerifyScreenSavePwd " + handle + " -> 1\nVerifyScreenSavePwd " + handle + " -> 0\n");
  EXPECT_TRUE(win::VerifyWithPasswordCpl(saver, W(dir / "PASSWORD.CPL").c_str()));  // no library
  EXPECT_TRUE(win::VerifyWithPasswordCpl(saver, W(StandinsFolder() + "WebBrowserStandin.dll").c_str()));  // no export
  EXPECT_TRUE(win::VerifySaverPassword(saver));  // the NT family: the system asks
  SetEnvironmentVariableW(L"LUMORA_PASSWORD_ACCEPT", nullptr);
  SetEnvironmentVariableW(L"LUMORA_PASSWORD_LOG", nullptr);
}

}  // namespace
}  // namespace lumora::test
