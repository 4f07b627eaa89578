// The desktop host under Wine: an install folder with a generated Wallpaper folder, the stand-in
// shell (with its taskbar) and, where a test asks for it, the stand-in Flash control registered
// under the Flash class. The host is driven by the suite's messages and its tray commands.
#include <gtest/gtest.h>
#include <windows.h>
#include <wtsapi32.h>

#include <atomic>
#include <thread>

#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/text.h"
#include "base/win/close_suite.h"
#include "base/win/shell_windows.h"
#include "base/win/user_pictures.h"
#include "base/win/wstr.h"
#include "duskwall/flash_call.h"
#include "duskwall/menu_layer.h"
#include "imaging/image_codec.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"
#include "tests/wine/wallpaper_standin.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

constexpr wchar_t kFlashKey[] = L"Software\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}";
constexpr int kCmdExit = 32776, kCmdPhoto = 32778, kCmdShortcutBar = 32782, kCmdAppBox = 32784;
constexpr UINT kTrayNotify = WM_USER + 100;
const Rgb kBlue{20, 40, 200}, kRed{220, 30, 30}, kGreen{30, 200, 40};

void WritePicture(const std::string& path, int w, int h, Rgb colour, bool jpeg = true) {
  Image img = Image::Create(w, h);
  img.Fill(colour);
  files::CreateFolders(ParentOf(path));
  ASSERT_TRUE(jpeg ? SaveJpeg(img, path, 95) : SaveBmp(img, path));
}

bool Near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40; }

Rgb ScreenPixel(int x, int y) {
  HDC dc = GetDC(nullptr);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(nullptr, dc);
  return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// As the user profile holds it (another process's change is not seen through the cached
// SPI_GETDESKWALLPAPER of this one).
std::string SystemWallpaper() {
  wchar_t buf[MAX_PATH + 1] = {};
  DWORD size = sizeof buf - sizeof(wchar_t);
  RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, buf, &size);
  return U8(buf);
}

// A window with a widget's identity on a thread of its own that notes when its loop ends.
class FakeWidget {
 public:
  FakeWidget(const wchar_t* identity, HWND parent) {
    thread_ = std::thread([this, identity, parent] {
      DWORD style = parent ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
      HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"widget", style, 0, 0, 20, 20, parent, nullptr,
                               nullptr, nullptr);
      win::SetIdentity(w, identity);
      threadId_ = GetCurrentThreadId();
      hwnd_ = w;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      quit_ = true;
      DestroyWindow(w);
    });
    WaitFor([&] { return hwnd_ != nullptr; });
  }
  ~FakeWidget() {
    if (!quit_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  bool quit() const { return quit_; }

 private:
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<bool> quit_{false};
  std::atomic<DWORD> threadId_{0};
  std::thread thread_;
};

// The host's hidden top-level window (the tray's and the menu layer's owner) of the process.
HWND OwnerWindowOf(DWORD pid) {
  for (HWND w = FindWindowW(L"LumoraGlowpaneOwner", nullptr); w; w = FindWindowExW(nullptr, w, L"LumoraGlowpaneOwner", nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) return w;
  }
  return nullptr;
}

bool IsTopLevel(HWND hwnd) { return GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow(); }

// A window over the whole screen, in front, on a thread of its own (a full-screen program).
class FullScreenWindow {
 public:
  FullScreenWindow() {
    thread_ = std::thread([this] {
      HWND w = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"full screen", WS_POPUP | WS_VISIBLE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr,
                               nullptr);
      SetForegroundWindow(w);
      threadId_ = GetCurrentThreadId();
      hwnd_ = w;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      DestroyWindow(w);
    });
    WaitFor([&] { return hwnd_ != nullptr; });
    // In front once it stays there: a window that activated itself just before (a host just
    // started) can take the X focus after this one, and Wine then gives the foreground to the
    // desktop.
    auto since = steady_clock::now();
    WaitFor([&] {
      if (GetForegroundWindow() != hwnd_) {
        SetForegroundWindow(hwnd_);
        since = steady_clock::now();
        return false;
      }
      return steady_clock::now() - since > milliseconds(300);
    });
  }
  ~FullScreenWindow() { Close(); }
  void Close() {
    if (!thread_.joinable()) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::thread thread_;
};

class DuskwallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install = dir / "Lumora 安装";
    wallpaper = JoinPath(install, "Wallpaper");
    settings = JoinPath(install, "Glowpane.ini");
    flashLog = dir / "flash.log";
    SetEnvironmentVariableW(L"LUMORA_FLASH_LOG", W(flashLog).c_str());
    ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Duskwall.exe", JoinPath(install, "Duskwall.exe")));
    for (const char* recorder : {"Renova.exe", "Tabulon.exe", "Lumora.exe", "Menu\\Hollowframe.exe"})
      ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, recorder)));
    dir.Write("Lumora 安装\\empty.swf", "empty");
    MakeTemplate();
    userWallpaper = dir / "mine.bmp";
    WritePicture(userWallpaper, 8, 8, kGreen, false);
    std::wstring w = W(userWallpaper);
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE);
    RegisterFlash(false);
  }

  void TearDown() override {
    host.Kill();
    second.Kill();
    if (shell.running()) {
      if (HWND s = win::FindShellWindow()) PostMessageW(s, WM_CLOSE, 0, 0);
      shell.Wait(seconds(10));
    }
    RegisterFlash(false);
  }

  // A generated Wallpaper folder: template 400 × 300 at 10 from the right and 40 from the bottom,
  // a background, three photos (red, one broken, green) in "list.xml".
  void MakeTemplate() {
    dir.Write("Lumora 安装\\Wallpaper\\template.info", "[Template]\r\nID=1\r\n");
    std::string placement =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config><template width=\"400\" height=\"300\" "
        "scaleX=\"1\" scaleY=\"1\" toRight=\"10\" toBottom=\"40\" /></config>";
    dir.Write("Lumora 安装\\Wallpaper\\config_1280.xml", placement);
    dir.Write("Lumora 安装\\Wallpaper\\config_1024.xml", placement);
    dir.Write("Lumora 安装\\Wallpaper\\main.swf", "movie");
    WritePicture(JoinPath(wallpaper, "bg_1280.jpg"), 1280, 1024, kBlue);
    WritePicture(JoinPath(wallpaper, "bg_1024.jpg"), 1024, 768, kBlue);
    WritePicture(JoinPath(wallpaper, "0.jpg"), 600, 450, kRed);
    dir.Write("Lumora 安装\\Wallpaper\\1.jpg", "broken");
    WritePicture(JoinPath(wallpaper, "2.jpg"), 450, 600, kGreen);
    dir.Write("Lumora 安装\\Wallpaper\\list.xml",
              "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n"
              "\t<pic file_url=\"0.jpg\" title=\"a\" jpg_width=\"600\" jpg_height=\"450\" />\r\n"
              "\t<pic file_url=\"1.jpg\" title=\"b\" jpg_width=\"600\" jpg_height=\"450\" />\r\n"
              "\t<pic file_url=\"2.jpg\" title=\"c\" jpg_width=\"450\" jpg_height=\"600\" />\r\n</photo>");
  }

  static void RegisterFlash(bool on) {
    if (!on) {
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, kFlashKey);
      return;
    }
    HKEY key;
    std::wstring sub = std::wstring(kFlashKey) + L"\\InprocServer32";
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    std::wstring dll = W(StandinsFolder() + "FlashStandin.dll");
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                   static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t)));
    const wchar_t model[] = L"Apartment";
    RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model);
    RegCloseKey(key);
  }

  void StartShell(const std::string& args = std::string()) {
    shell = Process::Start(StandinsFolder() + "progman.exe", args);
    ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }));
  }

  static HWND ShellView() { return win::ReadShellDesktop().view; }

  static std::string TrayState() {
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    return tray ? WindowText(tray) : std::string();
  }

  // Starts the host and waits until it is attached (or, without the stand-in shell, shown as a
  // top-level window) and, with the shell, until its tray icon is there.
  void StartHost() {
    host = Process::Start(JoinPath(install, "Duskwall.exe"));
    ASSERT_TRUE(WaitFor([&] {
      auto topLevel = win::FindVisibleTopLevel(protocol::kPropHost);
      hostWnd = shell.running() ? win::FindHostWindow() : (topLevel.empty() ? nullptr : topLevel.front());
      if (shell.running() && hostWnd && IsTopLevel(hostWnd)) hostWnd = nullptr;  // not attached yet
      return hostWnd != nullptr;
    }, seconds(60)));
    if (shell.running()) {
      ASSERT_TRUE(WaitFor([] { return TrayState() == "adds=1 deletes=0"; }, seconds(30))) << TrayState();
    }
  }

  void ExitByQuit() {
    PostMessageW(hostWnd, WM_QUIT, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(host.Wait(seconds(30), &code));
  }

  std::string Key(const char* key, const char* def = "") {
    return profile::ReadString(settings, "Glowpane", key, def, 1024);
  }

  std::vector<std::string> FlashLog() {
    std::vector<std::string> lines;
    std::string text = Read(flashLog), line;
    for (char c : text) {
      if (c == '\n') lines.push_back(std::exchange(line, std::string()));
      else line += c;
    }
    return lines;
  }
  bool LogHas(const std::string& line) {
    auto lines = FlashLog();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  size_t LogCount(const std::string& line) {
    auto lines = FlashLog();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }

  // Raises FlashCall in the stand-in control with the request.
  void RaiseFlashCall(const std::string& request) {
    HWND control = GetDlgItem(hostWnd, 1001);
    ASSERT_NE(control, nullptr);
    std::wstring w = W(request);
    COPYDATASTRUCT cds{197, static_cast<DWORD>(w.size() * sizeof(wchar_t)), &w[0]};
    SendMessageW(control, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  }

  // How many times the recorder in place of the program was started.
  int Starts(const std::string& program) {
    std::string text = Read(JoinPath(install, program + ".args"));
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  RECT HostScreenRect() {
    RECT r{};
    GetWindowRect(hostWnd, &r);
    return r;
  }

  TempDir dir;
  std::string install, wallpaper, settings, flashLog, userWallpaper;
  Process shell, host, second;
  HWND hostWnd = nullptr;
};

const std::string kPause = "call CallFunction <invoke name=\"pause\" returntype=\"xml\">\t\t\t\t\t\t\t   "
                           "<arguments></arguments>\t\t\t\t\t\t\t   </invoke>";
const std::string kRun = "call CallFunction <invoke name=\"run\" returntype=\"xml\">\t\t\t\t\t\t\t   "
                         "<arguments></arguments>\t\t\t\t\t\t\t   </invoke>";

TEST_F(DuskwallTest, FirstStartAttachesPlaysTheTemplateAndTheExitPutsEverythingBack) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell();
  FakeWidget browser(protocol::kPropMiniBrowser, nullptr);
  FakeWidget clip(protocol::kPropClip, win::FindShellWindow());
  StartHost();

  EXPECT_EQ(GetAncestor(hostWnd, GA_PARENT), ShellView());
  EXPECT_EQ(Key("HWND"), std::to_string(static_cast<LONG>(reinterpret_cast<LONG_PTR>(hostWnd))));
  EXPECT_EQ(Key("Wallpaper"), userWallpaper);
  EXPECT_TRUE(files::IsFile(JoinPath(wallpaper, "background.bmp")));
  EXPECT_TRUE(files::IsFile(JoinPath(wallpaper, "bg_swf.jpg")));
  EXPECT_TRUE(NormalisedForCompare(SystemWallpaper()) == NormalisedForCompare(JoinPath(wallpaper, "background.bmp")))
      << SystemWallpaper();
  RECT r = HostScreenRect();
  EXPECT_EQ(r.left, 870);
  EXPECT_EQ(r.top, 684);
  EXPECT_EQ(r.right, 1270);
  EXPECT_EQ(r.bottom, 984);
  // Shown once its start-up, tray icon included, is over: the tray count may be seen before.
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(hostWnd) != FALSE; }));
  EXPECT_TRUE(WaitFor([&] { return files::IsFile(JoinPath(install, "Renova.exe.args")) &&
                                   files::IsFile(JoinPath(install, "Tabulon.exe.args")); }));

  // The template's three properties come last, in this order (before the menu layer's own
  // control, the second one created, starts its log).
  auto log = FlashLog();
  auto photo = std::find(log.begin(), log.end(), "create");
  if (photo != log.end()) log.erase(std::find(photo + 1, log.end(), "create"), log.end());
  ASSERT_GE(log.size(), 3u);
  std::vector<std::string> last(log.end() - 3, log.end());
  EXPECT_EQ(last, (std::vector<std::string>{"put AllowFullScreen=true", "put FlashVars=url=config_1280.xml",
                                            "put Movie=" + JoinPath(wallpaper, "main.swf")}));

  // The movie's full-screen report is answered; any other request is refused.
  RaiseFlashCall("<invoke name=\"onFlashFull\" returntype=\"xml\"><arguments><string>TRUE</string></arguments></invoke>");
  EXPECT_TRUE(LogHas("call SetReturnValue <string>1</string>"));
  RaiseFlashCall("<invoke name=\"onflashfull\" returntype=\"xml\"><arguments><string>true</string></arguments></invoke>");
  EXPECT_TRUE(LogHas("call SetReturnValue <string>0</string>"));

  ExitByQuit();
  EXPECT_EQ(SystemWallpaper(), userWallpaper);
  EXPECT_EQ(Key("Wallpaper"), "null");
  EXPECT_EQ(TrayState(), "adds=1 deletes=1");
  EXPECT_EQ(win::FindHostWindow(), nullptr);
  EXPECT_TRUE(WaitFor([&] { return browser.quit() && clip.quit(); }));
  EXPECT_TRUE(LogHas("close"));
}

// Escape belongs to the movie only while it plays full-screen (it leaves full-screen with it);
// otherwise the host swallows it as it does Enter. A letter, which the host always passes on,
// ends each round: the movie logs keys in the order they come.
TEST_F(DuskwallTest, EscapeReachesTheMovieOnlyWhileItIsFullScreen) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")); }));
  HWND movie = GetDlgItem(hostWnd, 1001);
  ASSERT_NE(movie, nullptr);
  const std::string escape = "key " + std::to_string(VK_ESCAPE), letter = "key " + std::to_string('A');
  struct Round {
    const char* fullScreen;  // the movie's report before the round, or null for none
    size_t escapes;          // Escape keys the movie has seen after it
  };
  const Round rounds[] = {{nullptr, 0}, {"TRUE", 1}, {"false", 1}, {"true", 2}};
  size_t n = 0;
  for (const Round& round : rounds) {
    ++n;
    if (round.fullScreen)
      RaiseFlashCall(std::string("<invoke name=\"onFlashFull\" returntype=\"xml\"><arguments><string>") +
                     round.fullScreen + "</string></arguments></invoke>");
    for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}, WPARAM{'A'}}) {
      PostMessageW(movie, WM_KEYDOWN, key, 1);
      PostMessageW(movie, WM_KEYUP, key, 0xC0000001);
    }
    ASSERT_TRUE(WaitFor([&] { return LogCount(letter) == n; }, seconds(10))) << "round " << n;
    EXPECT_EQ(LogCount(escape), round.escapes) << "round " << n;
    EXPECT_EQ(LogCount("key " + std::to_string(VK_RETURN)), 0u) << "round " << n;
  }
  EXPECT_TRUE(host.running()) << "neither key ends the host";
  EXPECT_TRUE(IsWindowVisible(hostWnd));
  ExitByQuit();
}

TEST_F(DuskwallTest, SecondStartReloadsAndShowsASwitchedOffPhotoDesktop) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "0");
  StartShell();
  StartHost();
  EXPECT_FALSE(IsWindowVisible(hostWnd));  // "Photo" 0: never shown by itself
  EXPECT_FALSE(Key("HWND").empty());

  second = Process::Start(JoinPath(install, "Duskwall.exe"));
  DWORD code = 99;
  ASSERT_TRUE(second.Wait(seconds(30), &code));
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(hostWnd) != FALSE; }));
  EXPECT_TRUE(WaitFor([&] { return Key("Photo") == "1"; })) << Key("Photo");  // written just after it shows
  EXPECT_EQ(TrayState(), "adds=1 deletes=0");  // the second process added no icon
  auto log = FlashLog();
  auto empty = std::find(log.begin(), log.end(), "put Movie=" + JoinPath(install, "empty.swf"));
  ASSERT_NE(empty, log.end());
  EXPECT_NE(std::find(empty, log.end(), "put Movie=" + JoinPath(wallpaper, "main.swf")), log.end());
}

TEST_F(DuskwallTest, TrayCommandsFlipTheirKeysAndTheMovieFollowsVisibility) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  profile::WriteString(settings, "Glowpane", "ShortCut0", "2");
  StartShell();
  StartHost();

  // Covered by a window inside the shell's view: paused within a tick; uncovered: running again.
  RECT r = HostScreenRect();
  HWND cover = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, r.left - 5, r.top - 5, 420, 320, ShellView(),
                               nullptr, nullptr, nullptr);
  SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(WaitFor([&] { return LogHas(kPause); }, seconds(10)));
  DestroyWindow(cover);
  EXPECT_TRUE(WaitFor([&] { return LogHas(kRun); }, seconds(10)));

  Click(hostWnd, kCmdPhoto);
  EXPECT_TRUE(WaitFor([&] { return Key("Photo") == "0"; }));
  EXPECT_FALSE(IsWindowVisible(hostWnd));
  EXPECT_TRUE(WaitFor([&] { return LogCount(kPause) == 2; }, seconds(10)));
  Click(hostWnd, kCmdPhoto);
  EXPECT_TRUE(WaitFor([&] { return Key("Photo") == "1" && IsWindowVisible(hostWnd); }));
  EXPECT_TRUE(WaitFor([&] { return LogCount(kRun) == 2; }, seconds(10)));

  Click(hostWnd, kCmdShortcutBar);  // 2 counts as "not 1": one click switches it on
  EXPECT_TRUE(WaitFor([&] { return Key("ShortCut0") == "1"; }));
  Click(hostWnd, kCmdShortcutBar);
  EXPECT_TRUE(WaitFor([&] { return Key("ShortCut0") == "0"; }));
  Click(hostWnd, kCmdAppBox);
  EXPECT_TRUE(WaitFor([&] { return Key("ShortCut1") == "0"; }));

  // Double-click starts the main program; the menu opens at the cursor.
  PostMessageW(hostWnd, kTrayNotify, 123, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitFor([&] { return files::IsFile(JoinPath(install, "Lumora.exe.args")); }));
  PostMessageW(hostWnd, kTrayNotify, 123, WM_RBUTTONDOWN);
  HWND menu = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (menu = FindWindowW(L"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }));
  SaveScreenshot("duskwall-tray-menu");
  PostMessageW(OwnerWindowOf(host.id()), WM_CANCELMODE, 0, 0);  // the menu's owner

  Click(hostWnd, kCmdExit);
  DWORD code = 99;
  EXPECT_TRUE(host.Wait(seconds(30), &code));
  EXPECT_EQ(Key("Wallpaper"), "null");
}

// Nobody sees the photo desktop behind a full-screen program: the movie is told "pause" and our
// photo player keeps its photo (its window text names it); once the program is gone, "run" and
// the next photo. Without the shell the host is a top-level window, as Wine draws it.
TEST_F(DuskwallTest, AFullScreenWindowInFrontPausesBothPlayersUntilItCloses) {
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  // An earlier test's stand-in shell may still be going: the host must stay top-level here.
  ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() == nullptr; }, seconds(30)));
  for (bool flash : {false, true}) {
    SCOPED_TRACE(flash ? "Flash" : "photo player");
    RegisterFlash(flash);
    files::DeleteTree(flashLog);
    StartHost();
    HWND player = GetDlgItem(hostWnd, 1001);
    ASSERT_NE(player, nullptr);
    if (flash) ASSERT_TRUE(WaitFor([&] { return LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")); }));
    else ASSERT_TRUE(WaitFor([&] { return !WindowText(player).empty(); }));

    FullScreenWindow cover;
    ASSERT_EQ(GetForegroundWindow(), cover.hwnd());
    if (flash) {
      EXPECT_TRUE(WaitFor([&] { return LogHas(kPause); }, seconds(30)));
      EXPECT_FALSE(LogHas(kRun));
    } else {
      // Paused: the same photo for longer than two turns of the show (a photo stands 4 s).
      std::string shown = WindowText(player);
      auto since = steady_clock::now();
      EXPECT_TRUE(WaitFor([&] {
        std::string now = WindowText(player);
        if (now != shown) {
          shown = now;
          since = steady_clock::now();
        }
        return steady_clock::now() - since > seconds(12);
      }, seconds(90))) << "the photos kept changing";
    }
    const std::string before = WindowText(player);
    cover.Close();
    if (flash) EXPECT_TRUE(WaitFor([&] { return LogHas(kRun); }, seconds(30)));
    else EXPECT_TRUE(WaitFor([&] { return WindowText(player) != before; }, seconds(30))) << "no next photo";
    ExitByQuit();
  }
}

// Flash that refuses every movie since its end of life is created and loads, and would show
// nothing: "auto" takes our photo player for it; "flash" and "native" force their player.
TEST_F(DuskwallTest, TheSettingAndTheFlashVersionChooseThePlayer) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  struct Case {
    const char* player;  // null: no key
    const char* version;
    bool flash;
  } cases[] = {
      {nullptr, "32.0.0.371", false},
      {"auto", "32.0.0.370", true},
      {"Flash", "32.0.0.465", true},
      {"native", "10", false},
      {"auto", "none", true},  // the control does not say: its file version (11.2.202.235) does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player ? c.player : "(none)") + " " + c.version);
    SetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", W(c.version).c_str());
    if (c.player) profile::WriteString(settings, "Glowpane", "Player", c.player);
    files::DeleteTree(flashLog);
    StartHost();
    HWND player = GetDlgItem(hostWnd, 1001);
    ASSERT_NE(player, nullptr);
    wchar_t cls[64] = L"";
    GetClassNameW(player, cls, 64);
    if (c.flash) {
      EXPECT_TRUE(WaitFor([&] { return LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")); }));
    } else {
      EXPECT_EQ(U8(cls), "LumoraPhotoPlayer");
      EXPECT_TRUE(WaitFor([&] { return WindowText(player) == "0.jpg"; }));
      EXPECT_FALSE(LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")));
    }
    ExitByQuit();
  }
  SetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", nullptr);
}

// Also the one run of the stand-in Flash control that a screenshot can show: without the shell the
// host is a top-level window, which Wine draws (it draws no window into another process's one).
TEST_F(DuskwallTest, CrashLeftWallpaperIsKeptAndRestoredAtExit) {
  RegisterFlash(true);
  std::string left = dir / "left behind.bmp";
  WritePicture(left, 8, 8, kRed, false);
  profile::WriteString(settings, "Glowpane", "Wallpaper", left);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartHost();
  EXPECT_EQ(Key("Wallpaper"), left);
  EXPECT_TRUE(WaitFor([&] { return LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")); }));
  SaveScreenshot("duskwall-flash-top-level");
  ExitByQuit();
  EXPECT_EQ(SystemWallpaper(), left);
  EXPECT_EQ(Key("Wallpaper"), "null");
}

// The shell keeps the wallpaper it shows in its own cache file and rewrites it when the template's
// background is set: the user's picture is copied at the first start, under the user's local
// application data (the program folder goes with an uninstall), and the copy is what comes back.
TEST_F(DuskwallTest, ACacheWallpaperIsCopiedAndRestoredFromTheCopy) {
  const std::string cache = dir / "AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper";
  WritePicture(cache, 8, 8, kGreen, false);
  const std::string original = Read(cache);
  std::wstring w = W(cache);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE);
  ASSERT_EQ(SystemWallpaper(), cache);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartHost();
  const std::string copy = JoinPath(win::UserPictureFolder(), "UserWallpaper.bmp");
  EXPECT_EQ(Key("Wallpaper"), copy);
  EXPECT_EQ(Read(copy), original);
  WritePicture(cache, 8, 8, kBlue, false);  // the shell caches the template's background
  ExitByQuit();
  EXPECT_EQ(SystemWallpaper(), copy);
  EXPECT_EQ(Key("Wallpaper"), "null");
  files::DeleteTree(copy);
}

// The normal uninstall: the suite closer makes the running host quit (its own exit puts the
// user's picture back and clears the mark), then looks at what the desktop shows. The user's
// picture, a file the shell rewrites, must still be on the desktop once the folder is gone.
TEST_F(DuskwallTest, TheUninstallWithTheHostRunningKeepsTheUsersPicture) {
  RegisterFlash(true);
  const std::string cache = dir / "AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper";
  WritePicture(cache, 8, 8, kGreen, false);
  const std::string original = Read(cache);
  std::wstring w = W(cache);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell();
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")); }));
  WritePicture(cache, 8, 8, kBlue, false);  // the shell caches the template's background

  Process closer = Process::Start(ProgramsFolder() + "..\\helpers\\CloseSuite.exe", "30000 \"" + install + "\" /uninstall");
  DWORD code = 99;
  ASSERT_TRUE(closer.Wait(seconds(60), &code));
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(host.Wait(seconds(30)));
  const std::string shown = SystemWallpaper();
  EXPECT_FALSE(win::LiesInside(shown, install)) << shown;
  EXPECT_FALSE(shown.empty()) << "the desktop was blanked";
  ASSERT_TRUE(files::DeleteTree(install));  // what the uninstaller does next
  EXPECT_EQ(Read(shown), original) << shown;
  if (!shown.empty() && shown != cache) files::DeleteTree(shown);
}

// A path as long as the system allows in Chinese characters (three bytes each here, one unit for
// the system) is taken, kept in the mark and put back.
TEST_F(DuskwallTest, AHundredCharacterChinesePathIsRestored) {
  std::string name;
  for (int i = 0; i < 100; ++i) name += "照";
  const std::string mine = dir / (name + ".bmp");
  WritePicture(mine, 8, 8, kGreen, false);
  std::wstring w = W(mine);
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE));
  ASSERT_EQ(SystemWallpaper(), mine);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartHost();
  EXPECT_EQ(Key("Wallpaper"), mine);
  ExitByQuit();
  EXPECT_EQ(SystemWallpaper(), mine);
  EXPECT_EQ(Key("Wallpaper"), "null");
}

std::string ProfileValue(const wchar_t* name) {
  wchar_t buf[64] = {};
  DWORD size = sizeof buf - sizeof(wchar_t);
  RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, buf, &size);
  return U8(buf);
}

void SetProfileValue(const wchar_t* name, const std::string& value) {
  const std::wstring w = W(value);
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", name, REG_SZ, w.c_str(),
                  static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}

// Without the desktop wallpaper interface (Wine's own case) one picture covers every monitor: a
// style that shows the template's background pixel for pixel on the primary monitor (fill) is
// left alone; span is set to centred while the host runs and comes back at the exit.
TEST_F(DuskwallTest, WithoutTheInterfaceOnlyASpannedStyleIsCentredAndItComesBack) {
  const std::string style = ProfileValue(L"WallpaperStyle"), tile = ProfileValue(L"TileWallpaper");
  const std::string composed = JoinPath(wallpaper, "background.bmp");
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  struct Case {
    const char *style, *tile, *whileRunning;
  } cases[] = {{"22", "1", "0"}, {"10", "0", "10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SetProfileValue(L"WallpaperStyle", c.style);
    SetProfileValue(L"TileWallpaper", c.tile);
    StartHost();
    ASSERT_TRUE(WaitFor([&] { return NormalisedForCompare(SystemWallpaper()) == NormalisedForCompare(composed); }));
    EXPECT_EQ(ProfileValue(L"WallpaperStyle"), c.whileRunning);
    EXPECT_EQ(ProfileValue(L"TileWallpaper"), std::string(c.whileRunning) == "0" ? "0" : c.tile);
    ExitByQuit();
    EXPECT_EQ(SystemWallpaper(), userWallpaper);
    EXPECT_EQ(ProfileValue(L"WallpaperStyle"), c.style);
    EXPECT_EQ(ProfileValue(L"TileWallpaper"), c.tile);
  }
  SetProfileValue(L"WallpaperStyle", style);
  SetProfileValue(L"TileWallpaper", tile);
}

// Two monitors through the stand-in desktop wallpaper object, each with a picture of its own,
// filled, with a colour and a running slideshow.
class DuskwallInterfaceTest : public DuskwallTest {
 protected:
  void SetUp() override {
    DuskwallTest::SetUp();
    standin = std::make_unique<WallpaperStandin>(dir / "desktop.txt", dir / "wallpaper.log");
    ASSERT_TRUE(standin->registered());
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    left = dir / "左 图.bmp";
    right = dir / "右 图.bmp";
    album = dir / "相册";
    WritePicture(left, 8, 8, kGreen, false);
    WritePicture(right, 8, 8, kRed, false);
    files::CreateFolders(album);
    users.monitors = {{kLeft, {0, 0, cx, cy}, left}, {kRight, {cx, 0, 2 * cx, cy}, right}};
    users.position = 4;  // fill
    users.colour = 0x203040;
    profile::WriteString(settings, "Glowpane", "Photo", "1");
  }
  void TearDown() override {
    DuskwallTest::TearDown();
    standin.reset();
  }
  // Starts the host and waits until the composed background is shown on the first monitor.
  void StartAndCompose() {
    StartHost();
    const std::string composed = std::string("SetWallpaper ") + kLeft + " " + JoinPath(wallpaper, "background.bmp");
    ASSERT_TRUE(WaitFor([&] { return standin->LogAt(composed) >= 0; }));
  }

  static constexpr char kLeft[] = "\\\\?\\DISPLAY#A#1", kRight[] = "\\\\?\\DISPLAY#B#2";
  std::unique_ptr<WallpaperStandin> standin;
  WallpaperStandin::Desktop users;
  std::string left, right, album;
};

// The composed background goes to the photo desktop's monitor alone, under the user's fill (it is
// made at the monitor's size, so fill shows it pixel for pixel and the other monitor stays filled);
// the exit puts every picture back first and starts the slideshow again last, and clears the record.
TEST_F(DuskwallInterfaceTest, TheWholeBackgroundComesBack) {
  users.slideshow = true;
  users.options = 1;
  users.tick = 600000;
  users.items = {album};
  standin->Show(users);
  const std::string shown = standin->State();
  StartAndCompose();
  const std::string composed = JoinPath(wallpaper, "background.bmp");
  EXPECT_GE(standin->LogAt(std::string("SetWallpaper ") + kLeft + " " + composed), 0);
  EXPECT_EQ(standin->LogAt(std::string("SetWallpaper ") + kRight), -1) << "the other monitor keeps its picture";
  EXPECT_EQ(standin->LogAt("SetWallpaper *"), -1);
  EXPECT_EQ(standin->LogAt("SetPosition"), -1) << "the user's fill stays";
  EXPECT_EQ(Key("Wallpaper"), left) << "the mark is the primary monitor's picture";
  EXPECT_TRUE(files::IsFile(JoinPath(install, "UserBackground.ini")));
  EXPECT_EQ(SystemWallpaper(), userWallpaper) << "the profile's single picture is left alone";

  ExitByQuit();
  EXPECT_EQ(standin->State(), shown);
  EXPECT_GT(standin->LastLogAt("SetSlideshow "), standin->LastLogAt("SetWallpaper ")) << "the slideshow goes last";
  EXPECT_EQ(Key("Wallpaper"), "null");
  EXPECT_FALSE(files::Exists(JoinPath(install, "UserBackground.ini")));
}

// Span would stretch the composed picture across both monitors: it is set to centred while the
// host runs, the only time the position changes, and the exit sets span back after the pictures.
TEST_F(DuskwallInterfaceTest, ASpanningPositionIsCentredWhileTheHostRunsAndComesBack) {
  users.position = 5;  // span
  standin->Show(users);
  const std::string shown = standin->State();
  StartAndCompose();
  ASSERT_TRUE(WaitFor([&] { return standin->LogAt("SetPosition 0") >= 0; }));
  ExitByQuit();
  EXPECT_EQ(standin->State(), shown);
  EXPECT_GT(standin->LastLogAt("SetPosition 5"), standin->LastLogAt("SetWallpaper ")) << "the position follows the pictures";
}

// A slideshow the system rotates from a collection of its own has no items any interface takes
// back: the record says so (the start's balloon tells the user) and the pictures still come back.
TEST_F(DuskwallInterfaceTest, ASlideshowOfTheSystemsOwnIsToldAndThePicturesComeBack) {
  users.slideshow = true;  // and no items
  standin->Show(users);
  StartAndCompose();
  EXPECT_NE(Read(JoinPath(install, "UserBackground.ini")).find("Unrestorable=1"), std::string::npos);
  ExitByQuit();
  WallpaperStandin::Desktop after = users;
  after.slideshow = false;
  EXPECT_EQ(standin->State(), WallpaperStandin::Text(after));
}

// A host that crashed leaves the record; the uninstall (nothing runs) puts the whole background
// back from it.
TEST_F(DuskwallInterfaceTest, TheUninstallAfterACrashPutsTheWholeBackgroundBack) {
  standin->Show(users);
  const std::string shown = standin->State();
  StartAndCompose();
  host.Kill();
  ASSERT_NE(standin->State(), shown);
  Process closer = Process::Start(ProgramsFolder() + "..\\helpers\\CloseSuite.exe", "30000 \"" + install + "\" /uninstall");
  DWORD code = 99;
  ASSERT_TRUE(closer.Wait(seconds(60), &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(standin->State(), shown);
}

// A picture the system refuses at the exit (its file went meanwhile) keeps the record, so the
// next start still knows the user's background; once it can be put back, the record goes.
TEST_F(DuskwallInterfaceTest, APictureTheSystemRefusesKeepsTheRecord) {
  standin->Show(users);
  const std::string shown = standin->State();
  StartAndCompose();
  const std::string bytes = Read(left);
  ASSERT_TRUE(files::DeleteTree(left));
  ExitByQuit();
  EXPECT_EQ(Key("Wallpaper"), left);
  EXPECT_TRUE(files::IsFile(JoinPath(install, "UserBackground.ini")));

  ASSERT_TRUE(files::WriteAll(left, bytes));
  files::DeleteTree(dir / "wallpaper.log");
  StartAndCompose();
  ExitByQuit();
  EXPECT_EQ(Key("Wallpaper"), "null");
  EXPECT_EQ(standin->State(), shown);
}

// The mark holds any path (the settings file is UTF-16), a solid colour comes back as no
// wallpaper, and the end of the session restores the wallpaper but keeps the mark, so the next
// start still knows it.
TEST_F(DuskwallTest, TheMarkSurvivesAnyPathAndTheEndOfTheSession) {
  const std::string hangul = dir / "배경 화면\\내 사진.bmp";
  WritePicture(hangul, 8, 8, kGreen, false);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  for (const std::string& mine : {hangul, std::string()}) {
    SCOPED_TRACE(mine.empty() ? "solid colour" : "Hangul path");
    std::wstring w = W(mine);
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE);
    ASSERT_EQ(SystemWallpaper(), mine);
    StartHost();
    EXPECT_EQ(Read(settings).substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Key("Wallpaper", "?"), mine);
    EXPECT_EQ(NormalisedForCompare(SystemWallpaper()), NormalisedForCompare(JoinPath(wallpaper, "background.bmp")));

    SendMessageW(hostWnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(hostWnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(SystemWallpaper(), mine);
    EXPECT_EQ(Key("Wallpaper", "?"), mine);
    host.Kill();  // the session ends the process

    StartHost();  // the next logon
    EXPECT_EQ(Key("Wallpaper", "?"), mine);
    ExitByQuit();
    EXPECT_EQ(SystemWallpaper(), mine);
    EXPECT_EQ(Key("Wallpaper"), "null");
  }
}

TEST_F(DuskwallTest, WithoutATemplateTheHostStaysHiddenAndItsTrayWorks) {
  files::DeleteTree(JoinPath(wallpaper, "template.info"));
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell();
  StartHost();
  EXPECT_FALSE(IsWindowVisible(hostWnd));
  EXPECT_EQ(SystemWallpaper(), userWallpaper);
  Click(hostWnd, kCmdPhoto);  // greyed: nothing happens
  Click(hostWnd, kCmdAppBox);
  EXPECT_TRUE(WaitFor([&] { return Key("ShortCut1") == "0"; }));
  EXPECT_EQ(Key("Photo"), "1");
  EXPECT_FALSE(IsWindowVisible(hostWnd));
}

TEST_F(DuskwallTest, PendingUpdatesAreFinishedBeforeTheUpdatersStart) {
  dir.Write("Lumora 安装\\Ravelin\\version.xml", "<new/>");
  dir.Write("Lumora 安装\\Ravelin\\main.swf", "new movie");
  dir.Write("Lumora 安装\\Ravelin\\img\\a.png", "a");
  dir.Write("Lumora 安装\\Menu\\img\\old.png", "old");
  files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, "Renovalt.exe"));
  dir.Write("Lumora 安装\\Renova.exe", "old updater");
  StartShell();
  StartHost();
  EXPECT_EQ(Read(JoinPath(install, "Menu\\main.swf")), "new movie");
  EXPECT_TRUE(files::IsFile(JoinPath(install, "Menu\\img\\a.png")));
  EXPECT_TRUE(files::IsFile(JoinPath(install, "Menu\\img\\old.png")));
  EXPECT_TRUE(Names(JoinPath(install, "Ravelin")).empty());
  EXPECT_FALSE(files::Exists(JoinPath(install, "Renovalt.exe")));
  // The swapped-in updater is the one that ran.
  EXPECT_TRUE(WaitFor([&] { return files::IsFile(JoinPath(install, "Renova.exe.args")); }));
  EXPECT_TRUE(WaitFor([&] { return files::IsFile(JoinPath(install, "Tabulon.exe.args")); }));
}

// While the shell's view is missing the host waits on a timer: its frame is there (top-level), its
// tray icon too, and a second start reloads it; the placeholder is started once. Once the view
// appears the frame is attached to it.
TEST_F(DuskwallTest, ShellViewAppearingLateIsWaitedForWithoutStoppingTheHost) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell("--late 600000");
  host = Process::Start(JoinPath(install, "Duskwall.exe"));
  ASSERT_TRUE(WaitFor([&] { return (hostWnd = win::FindHostWindow()) != nullptr; }, seconds(60)));
  EXPECT_TRUE(IsTopLevel(hostWnd));
  EXPECT_TRUE(WaitFor([] { return TrayState() == "adds=1 deletes=0"; }, seconds(30))) << TrayState();
  const std::string movie = "put Movie=" + JoinPath(wallpaper, "main.swf");
  ASSERT_TRUE(WaitFor([&] { return LogCount(movie) == 1; }));
  second = Process::Start(JoinPath(install, "Duskwall.exe"));
  ASSERT_TRUE(second.Wait(seconds(30)));
  EXPECT_TRUE(WaitFor([&] { return LogCount(movie) == 2; })) << "reloaded while waiting";
  EXPECT_EQ(ShellView(), nullptr);

  SendMessageW(win::FindShellWindow(), WM_APP + 1, 0, 0);  // the view appears
  EXPECT_TRUE(WaitFor([&] { return GetAncestor(hostWnd, GA_PARENT) == ShellView(); }, seconds(10)));
  ASSERT_TRUE(WaitFor([&] { return Starts("Menu\\Hollowframe.exe") >= 1; }));
  EXPECT_EQ(Starts("Menu\\Hollowframe.exe"), 1) << "one placeholder for the whole wait";
}

// Without Flash the host plays the photos itself: a photo inside the window over the background,
// and a few seconds later the next photo that loads (the broken one is skipped). This runs without
// the shell, so the host stays a top-level window, whose drawing Wine shows.
TEST_F(DuskwallTest, WithoutFlashThePhotoPlayerShowsThePhotosOneAfterAnother) {
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  // A mask: the window's left half only.
  Image mask = Image::Create(400, 300);
  mask.Fill({255, 255, 255});
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) mask.SetPixel(x, y, {0, 0, 0});
  std::string maskBmp;
  ASSERT_TRUE(EncodeBmp(mask, maskBmp));
  dir.Write("Lumora 安装\\Wallpaper\\mask.gif", maskBmp);  // read by content, whatever the name
  StartHost();
  RECT r = HostScreenRect();
  const int cx = r.left + 100, cy = (r.top + r.bottom) / 2;  // inside the photo and the mask
  ASSERT_TRUE(WaitFor([&] { return Near(ScreenPixel(cx, cy), kRed); }, seconds(10)));
  EXPECT_FALSE(Near(ScreenPixel(r.left + 300, cy), kRed));  // cut away by the mask
  SaveScreenshot("duskwall-photos-1");
  ASSERT_TRUE(WaitFor([&] { return Near(ScreenPixel(cx, cy), kGreen); }, seconds(15)));
  SaveScreenshot("duskwall-photos-2");
  EXPECT_FALSE(files::Exists(flashLog));
}

// A template without a movie of its own is ours to play even where a Flash control that still plays
// is installed. A portrait photo fills the landscape window (nothing of the background beside it),
// and its edge fades into the background through the smoothed window mask: the background right at
// the region's edge, the photo a few pixels in, a ramp between. Asked for "fit", the same photo
// leaves the background on both sides.
TEST_F(DuskwallTest, APhotoFillsTheFrameAndFadesIntoTheBackgroundAtTheMasksEdge) {
  RegisterFlash(true);
  SetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", L"32.0.0.370");
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  files::DeleteTree(JoinPath(wallpaper, "main.swf"));
  dir.Write("Lumora 安装\\Wallpaper\\list.xml",
            "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n\t<pic file_url=\"2.jpg\" />\r\n</photo>");
  // The window's region: 40 pixels in from the left and right, 30 from the top and bottom.
  Image mask = Image::Create(400, 300);
  mask.Fill({255, 255, 255});
  for (int y = 30; y < 270; ++y)
    for (int x = 40; x < 360; ++x) mask.SetPixel(x, y, {0, 0, 0});
  std::string maskBmp;
  ASSERT_TRUE(EncodeBmp(mask, maskBmp));
  dir.Write("Lumora 安装\\Wallpaper\\mask.gif", maskBmp);
  StartHost();
  HWND player = GetDlgItem(hostWnd, 1001);
  wchar_t cls[64] = L"";
  GetClassNameW(player, cls, 64);
  EXPECT_EQ(U8(cls), "LumoraPhotoPlayer");
  EXPECT_FALSE(LogHas("put Movie=" + JoinPath(wallpaper, "main.swf")));
  RECT r = HostScreenRect();
  const int cy = r.top + 150;
  ASSERT_TRUE(WaitFor([&] { return Near(ScreenPixel(r.left + 200, cy), kGreen); }, seconds(10)));
  SaveScreenshot("duskwall-photo-filled");
  EXPECT_TRUE(Near(ScreenPixel(r.left + 60, cy), kGreen)) << "fitted, the photo would start at 87";
  EXPECT_TRUE(Near(ScreenPixel(r.left + 340, cy), kGreen));
  EXPECT_FALSE(Near(ScreenPixel(r.left + 20, cy), kGreen)) << "outside the region";
  // Across the left edge of the region (fade 8 pixels wide): background, ramp, photo.
  EXPECT_TRUE(Near(ScreenPixel(r.left + 40, cy), kBlue));
  EXPECT_TRUE(Near(ScreenPixel(r.left + 50, cy), kGreen));
  int between = 0, lastGreen = -1;
  for (int x = 40; x <= 50; ++x) {
    const Rgb p = ScreenPixel(r.left + x, cy);
    if (!Near(p, kBlue) && !Near(p, kGreen)) ++between;
    EXPECT_GE(p.g + 8, lastGreen) << "the photo grows in steadily at " << x;
    lastGreen = p.g;
  }
  EXPECT_GE(between, 2) << "a soft edge, not a step";
  EXPECT_TRUE(Near(ScreenPixel(r.left + 200, r.top + 30), kBlue)) << "the top edge fades too";
  ExitByQuit();

  dir.Write("Lumora 安装\\Wallpaper\\config_1280.xml",
            "<config><template width=\"400\" height=\"300\" scaleX=\"1\" scaleY=\"1\" toRight=\"10\" toBottom=\"40\" "
            "photoFit=\"fit\" /></config>");
  files::CopyTree(JoinPath(wallpaper, "config_1280.xml"), JoinPath(wallpaper, "config_1024.xml"));
  StartHost();
  r = HostScreenRect();
  ASSERT_TRUE(WaitFor([&] { return Near(ScreenPixel(r.left + 200, cy), kGreen); }, seconds(10)));
  EXPECT_TRUE(Near(ScreenPixel(r.left + 60, cy), kBlue)) << "fitted: the background beside the photo";
  SaveScreenshot("duskwall-photo-fitted");
  ExitByQuit();
  SetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", nullptr);
}

// The menu layer: its window exists with its class, title, place and owner, but without a
// windowless movie that plays (no Flash, a control that only runs in a window of its own, or a
// movie that will not load or play) it draws nothing and lets every click through, and the
// control is let go and freed; the shortcut messages still switch the sets.
TEST_F(DuskwallTest, MenuLayerWithoutAWindowlessMovieIsHarmless) {
  struct Mode {
    const char* name;
    bool flash;
    const wchar_t* windowless;  // LUMORA_FLASH_WINDOWLESS
    const wchar_t* fail;        // LUMORA_FLASH_FAIL
    bool movieSet;              // the control held the menu movie when it went
  };
  const Mode modes[] = {
      {"no-flash", false, L"0", nullptr, false},
      {"windowed-flash", true, L"0", nullptr, false},
      {"windowless-interface-own-window", true, L"window", nullptr, false},
      {"movie-refused", true, nullptr, L"Movie", false},
      {"play-refused", true, nullptr, L"Play", true},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    const bool flash = m.flash;
    RegisterFlash(flash);
    SetEnvironmentVariableW(L"LUMORA_FLASH_WINDOWLESS", m.windowless);
    SetEnvironmentVariableW(L"LUMORA_FLASH_FAIL", m.fail);
    files::DeleteTree(flashLog);
    profile::WriteString(settings, "Glowpane", "ShortCut0", "1");
    profile::WriteString(settings, "Glowpane", "ShortCut1", "0");
    StartShell();
    StartHost();
    HWND layer = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      layer = FindWindowW(L"lumoraFlash", L"lumoraFlashWindow");
      DWORD pid = 0;
      if (layer) GetWindowThreadProcessId(layer, &pid);
      return layer && pid == host.id();
    }));
    // Owned by the host's top-level window, which outlives the shell: not by the frame in it.
    EXPECT_EQ(GetWindow(layer, GW_OWNER), OwnerWindowOf(host.id()));
    EXPECT_TRUE(IsWindowVisible(layer));
    RECT r{};
    GetWindowRect(layer, &r);
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, cx);
    EXPECT_EQ(r.bottom, cy - 1);
    EXPECT_TRUE(GetWindowLongPtrW(layer, GWL_EXSTYLE) & WS_EX_LAYERED);
    // Made harmless once the movie is given up (the window exists a moment before that).
    EXPECT_TRUE(WaitFor([&] { return (GetWindowLongPtrW(layer, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; }));
    // Nothing of a movie that drew before it failed stays on the screen.
    EXPECT_TRUE(WaitFor([&] { return !Near(ScreenPixel(150, 150), Rgb{40, 60, 90}); }));
    for (POINT p : {POINT{5, 5}, POINT{cx / 2, cy / 2}, POINT{cx - 5, cy - 10}}) {
      EXPECT_EQ(SendMessageW(layer, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), HTTRANSPARENT);
      EXPECT_NE(WindowFromPoint(p), layer) << p.x << "," << p.y;
    }
    EXPECT_EQ(FindMessageBox(host.id()).hwnd, nullptr);
    if (flash) {
      EXPECT_TRUE(WaitFor([&] { return LogHas("close"); }));  // the control was let go
      // ... and freed: nothing kept a reference to it (the photo movie's control, which holds the
      // wallpaper's movie, lives on).
      const std::string freed = "free" + (m.movieSet ? " " + JoinPath(install, "Menu\\main.swf") : std::string());
      EXPECT_TRUE(WaitFor([&] { return LogHas(freed); })) << freed;
    }

    PostMessageW(hostWnd, protocol::WM_SHORTCUT_STATE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return Key("ShortCut0") == "0"; }));
    PostMessageW(hostWnd, protocol::WM_SHORTCUT_STATE, 0, 0x101);
    EXPECT_TRUE(WaitFor([&] { return Key("ShortCut1") == "1"; }));
    PostMessageW(hostWnd, protocol::WM_SHORTCUT_STATE, 0, 0x201);  // no third set
    PostMessageW(hostWnd, protocol::WM_SHORTCUT_STATE, 0, 0x100);
    EXPECT_TRUE(WaitFor([&] { return Key("ShortCut1") == "0"; }));
    EXPECT_EQ(Key("ShortCut0"), "0");
    PostMessageW(hostWnd, protocol::WM_SHORTCUT_OPEN, 0, static_cast<LPARAM>(-3));
    SaveScreenshot(std::string("duskwall-layer-") + m.name);
    // A new screen size: the layer takes (0, 0) – (cx, cy − 1) of it.
    SendMessageW(layer, WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
    GetWindowRect(layer, &r);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 599);
    ExitByQuit();
    host.Kill();
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);  // a fresh shell (and tray) for the next round
    ASSERT_TRUE(shell.Wait(seconds(10)));
  }
  SetEnvironmentVariableW(L"LUMORA_FLASH_WINDOWLESS", nullptr);
  SetEnvironmentVariableW(L"LUMORA_FLASH_FAIL", nullptr);
}

// The menu layer with a windowless player, versions 10 and 8: settings before activation, the
// menu movie playing, the pending shortcut and both sets sent, hit tests and input from the
// movie, calls going between the movie and the menu library both ways, and the drop rule.
TEST_F(DuskwallTest, MenuLayerHostsAWindowlessMovieAndTheMenuLibrary) {
  const std::string emberlinkLog = dir / "emberlink.log";
  SetEnvironmentVariableW(L"LUMORA_EMBERLINK_LOG", W(emberlinkLog).c_str());
  ASSERT_TRUE(files::CopyTree(StandinsFolder() + "Emberlink.dll", JoinPath(install, "Menu\\Emberlink.dll")));
  dir.Write("Lumora 安装\\Shortcut\\7.conf", "a\r\nx < y\xD7\xC0\xC3\xE6");  // ends in 桌面, in GBK
  RegisterFlash(true);
  auto lines = [](const std::string& path) {
    std::vector<std::string> out;
    std::string line;
    for (char c : Read(path)) {
      if (c == '\n') out.push_back(std::exchange(line, std::string()));
      else line += c;
    }
    return out;
  };
  auto indexOf = [&](const std::string& line) {
    auto l = FlashLog();
    return static_cast<int>(std::find(l.begin(), l.end(), line) - l.begin());
  };
  for (int version : {10, 8}) {
    SCOPED_TRACE("version " + std::to_string(version));
    SetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", std::to_wstring(version).c_str());
    files::DeleteTree(flashLog);
    files::DeleteTree(emberlinkLog);
    profile::WriteString(settings, "Glowpane", "ShortCut0", "1");
    profile::WriteString(settings, "Glowpane", "ShortCut1", "0");
    StartShell();
    host = Process::Start(JoinPath(install, "Duskwall.exe"), "7");
    ASSERT_TRUE(WaitFor([&] { return (hostWnd = win::FindHostWindow()) != nullptr; }, seconds(60)));
    const std::string movie = "put Movie=" + JoinPath(install, "Menu\\main.swf");
    ASSERT_TRUE(WaitFor([&] { return LogHas("call CallFunction " + host::InvokeShortcutSet("closeShortcut", 1)); }));
    EXPECT_LT(indexOf("put WMode=transparent"), indexOf("activate windowless"));
    EXPECT_LT(indexOf("put Scale=showAll"), indexOf("activate windowless"));
    EXPECT_LT(indexOf("activate windowless"), indexOf(movie));
    EXPECT_LT(indexOf(movie), indexOf("call Play"));
    EXPECT_LT(indexOf("call Play"), indexOf("call CallFunction " + host::InvokeShortcutFile("ax &lt; y桌面")));
    EXPECT_TRUE(LogHas("call CallFunction " + host::InvokeShortcutSet("openShortcut", 0)));

    HWND layer = FindWindowW(L"lumoraFlash", L"lumoraFlashWindow");
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(GetWindowLongPtrW(layer, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_EQ(SendMessageW(layer, WM_NCHITTEST, 0, MAKELPARAM(150, 150)), HTCLIENT);
    EXPECT_EQ(SendMessageW(layer, WM_NCHITTEST, 0, MAKELPARAM(150, 335)), HTCLIENT);  // the band
    EXPECT_EQ(SendMessageW(layer, WM_NCHITTEST, 0, MAKELPARAM(600, 600)), HTTRANSPARENT);
    SaveScreenshot("duskwall-layer-flash" + std::to_string(version));

    // A click reaches the movie, whose call goes to the library and whose answer comes back.
    PostMessageW(layer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 160));
    PostMessageW(layer, WM_LBUTTONUP, 0, MAKELPARAM(150, 160));
    EXPECT_TRUE(WaitFor([&] { return LogHas("message 514 150,160"); }));
    EXPECT_TRUE(WaitFor([&] { return LogHas("call SetReturnValue <string>ok</string>"); }));
    auto ember = lines(emberlinkLog);
    ASSERT_FALSE(ember.empty());
    EXPECT_EQ(ember[0], "FlashInvoke <invoke name=\"onClick\" returntype=\"xml\"><arguments><number>150</number>"
                        "<number>160</number></arguments></invoke>");

    // The library's callbacks, fired on the host's thread through its window.
    HWND lib = FindWindowExW(HWND_MESSAGE, nullptr, L"LumoraEmberlinkStandin", nullptr);
    ASSERT_NE(lib, nullptr);
    auto fire = [&](const std::string& command) {
      COPYDATASTRUCT cds{1, static_cast<DWORD>(command.size()), const_cast<char*>(command.data())};
      SendMessageW(lib, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    };
    fire("icon a b 7 1 2");
    fire("icon2 <s> 1 2 3");
    fire("write 甲 b");
    fire("selected a b");
    for (const std::string& call : {host::InvokeDragIcon("a", "b", 7, 1, 2), host::InvokeDragIcon2("<s>", 1, 2, 3),
                                    host::InvokeWriteServerFileEnd("甲", "b"), host::InvokeSelectedFile("a", "b")})
      EXPECT_TRUE(WaitFor([&] { return LogHas("call CallFunction " + call); })) << call;

    // Drops: nothing before a rectangle is reported, then only the first file inside it.
    const std::string tooLong = "C:\\" + std::string(257, 'x');  // 260 characters
    fire("drop 150 150 C:\\early.txt");
    fire("rect 100 100 50 50");
    fire("drop 151 150 C:\\outside.txt");
    fire("drop 150 150 " + tooLong);
    fire("drop 150 150 C:\\one.txt|C:\\two.txt|C:\\three.txt");
    ASSERT_TRUE(WaitFor([&] { return lines(emberlinkLog).back() == "DragFileInRect C:\\one.txt 150 150"; }));
    ember = lines(emberlinkLog);
    EXPECT_EQ(std::count_if(ember.begin(), ember.end(), [](const std::string& l) { return l.rfind("DragFileInRect", 0) == 0; }), 1);
    EXPECT_EQ(FindMessageBox(host.id()).hwnd, nullptr);

    PostMessageW(hostWnd, protocol::WM_SHORTCUT_STATE, 0, 0x101);
    EXPECT_TRUE(WaitFor([&] { return LogHas("call CallFunction " + host::InvokeShortcutSet("openShortcut", 1)); }));
    Click(hostWnd, kCmdShortcutBar);  // the tray's switch reaches the movie too
    EXPECT_TRUE(WaitFor([&] { return LogHas("call CallFunction " + host::InvokeShortcutSet("closeShortcut", 0)); }));
    PostMessageW(hostWnd, WM_QUIT, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(host.Wait(seconds(30), &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(LogHas("close"));
    host.Kill();
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(shell.Wait(seconds(10)));
  }
  SetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", nullptr);
}

// On the UTF-8 code page a dropped path reaches the menu library in UTF-8, also when it is longer
// in bytes than two per character. Runs only in a process on that code page (scripts/test.sh
// runs it under a locale without an ANSI code page, which Wine maps to UTF-8).
TEST_F(DuskwallTest, Utf8CodePageDropsReachTheMenuLibrary) {
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "code page " << GetACP() << ", not UTF-8";
  const std::string emberlinkLog = dir / "emberlink.log";
  SetEnvironmentVariableW(L"LUMORA_EMBERLINK_LOG", W(emberlinkLog).c_str());
  ASSERT_TRUE(files::CopyTree(StandinsFolder() + "Emberlink.dll", JoinPath(install, "Menu\\Emberlink.dll")));
  RegisterFlash(true);
  StartShell();
  StartHost();
  ASSERT_TRUE(WaitFor([&] { return LogHas("call Play"); })) << Read(flashLog);
  HWND lib = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (lib = FindWindowExW(HWND_MESSAGE, nullptr, L"LumoraEmberlinkStandin", nullptr)); }));
  auto fire = [&](const std::string& command) {
    COPYDATASTRUCT cds{1, static_cast<DWORD>(command.size()), const_cast<char*>(command.data())};
    SendMessageW(lib, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  };
  std::string wide = "C:\\";
  for (int i = 0; i < 200; ++i) wide += "桌";  // 207 characters, 607 bytes in UTF-8
  wide += ".txt";
  fire("rect 100 100 50 50");
  fire("drop 120 120 C:\\桌面\\a.txt");
  fire("drop 121 121 " + wide);
  const std::string text = [&] {
    std::string t;
    WaitFor([&] { return (t = Read(emberlinkLog)).find(" 121 121") != std::string::npos; });
    return t;
  }();
  EXPECT_NE(text.find("DragFileInRect C:\\桌面\\a.txt 120 120\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DragFileInRect " + wide + " 121 121\n"), std::string::npos) << text;
  EXPECT_EQ(FindMessageBox(host.id()).hwnd, nullptr);
}

// Each layout of the shell, with the default and with each "Attach" value where it differs: the
// frame goes where the layout and the setting say, at once (the placeholder is started at most
// once), and the rest of the suite finds it there: a second start reloads it, a menu shortcut
// reaches it, and the suite closer ends it and the user's wallpaper comes back.
TEST_F(DuskwallTest, EveryShellLayoutAttachesAndTheSuiteReachesTheHost) {
  enum Where { View, ShellBelowView, Layer, TopLevel };
  struct Case {
    const char* layout;
    const char* attach;  // null: no key
    Where where;
  } cases[] = {
      {"classic", nullptr, View}, {"raised", nullptr, View},        {"layered", nullptr, ShellBelowView},
      {"layered", "view", View},  {"raised", " Layer ", Layer},     {"classic", "bottom", TopLevel},
  };
  RegisterFlash(true);
  ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Shortcut.exe", JoinPath(install, "Shortcut.exe")));
  const std::string conf = "<m id=\"-3\"/>";
  dir.Write("Lumora 安装\\Shortcut\\12.conf", conf);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  const std::string movie = "put Movie=" + JoinPath(wallpaper, "main.swf");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " Attach=" + (c.attach ? c.attach : "(none)"));
    files::DeleteTree(flashLog);
    files::DeleteTree(JoinPath(install, "Menu\\Hollowframe.exe.args"));
    if (c.attach) profile::WriteString(settings, "Glowpane", "Attach", c.attach);
    else profile::WriteString(settings, "Glowpane", "Attach", "auto");
    StartShell(std::string("--layout ") + c.layout);
    ASSERT_TRUE(WaitFor([] { return ShellView() != nullptr; }));
    host = Process::Start(JoinPath(install, "Duskwall.exe"));
    ASSERT_TRUE(WaitFor([&] { return (hostWnd = win::FindHostWindow()) != nullptr; }, seconds(60)));
    const win::ShellDesktop desk = win::ReadShellDesktop();
    auto placed = [&] {
      HWND parent = GetAncestor(hostWnd, GA_PARENT);
      switch (c.where) {
        case View: return parent == desk.view;
        case ShellBelowView:
          return parent == desk.shell && (GetWindowLongPtrW(hostWnd, GWL_EXSTYLE) & WS_EX_LAYERED) &&
                 GetWindow(desk.view, GW_HWNDNEXT) == hostWnd;
        case Layer: return parent == win::ReadShellDesktop().layer && parent != nullptr;
        case TopLevel: return IsTopLevel(hostWnd);
      }
      return false;
    };
    // No long wait on any layout: placed within 3 s of the frame's first appearance.
    EXPECT_TRUE(WaitFor(placed, seconds(3)));
    ASSERT_TRUE(WaitFor([] { return TrayState() == "adds=1 deletes=0"; }, seconds(30))) << TrayState();
    EXPECT_LE(Starts("Menu\\Hollowframe.exe"), 1);
    // On the primary monitor, 10 from the right and 40 from the bottom, whatever the parent.
    RECT r = HostScreenRect();
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.right, cx - 10);
    EXPECT_EQ(r.bottom, cy - 40);
    ASSERT_TRUE(WaitFor([&] { return LogHas(movie); }));

    second = Process::Start(JoinPath(install, "Duskwall.exe"));
    ASSERT_TRUE(second.Wait(seconds(30)));
    EXPECT_TRUE(WaitFor([&] { return LogCount(movie) == 2; })) << "reloaded";
    EXPECT_EQ(win::FindHostWindow(), hostWnd);

    Process launcher = Process::Start(JoinPath(install, "Shortcut.exe"), "12");
    ASSERT_TRUE(launcher.Wait(seconds(30)));
    EXPECT_TRUE(WaitFor([&] { return LogHas("call CallFunction " + host::ShortcutFileRequest(conf)); }))
        << "the menu shortcut reached the running host";

    Process closer = Process::Start(ProgramsFolder() + "..\\helpers\\CloseSuite.exe");
    DWORD code = 99;
    ASSERT_TRUE(closer.Wait(seconds(60), &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(host.Wait(seconds(30)));
    EXPECT_EQ(SystemWallpaper(), userWallpaper);
    EXPECT_EQ(Key("Wallpaper"), "null");
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(shell.Wait(seconds(10)));
  }
}

// The shell ends and starts again: the host lives on, its frame is back in the new desktop within
// a few seconds, its tray icon on the new taskbar, the wallpaper still the template's. Restarted
// again at once, twice, the host keeps its frame top-level and the photos keep playing.
TEST_F(DuskwallTest, ShellRestartsAreOutlivedAndARestartingShellIsNotFought) {
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell("--layout raised --announce");
  StartHost();
  const std::string background = JoinPath(wallpaper, "background.bmp");
  auto restartShell = [&] {
    PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(shell.Wait(seconds(10)));
    EXPECT_TRUE(host.running()) << "the host outlives the shell";
    StartShell("--layout raised --announce");
    ASSERT_TRUE(WaitFor([] { return ShellView() != nullptr; }));
  };

  restartShell();
  EXPECT_TRUE(WaitFor([&] {
    hostWnd = win::FindHostWindow();
    return hostWnd && GetAncestor(hostWnd, GA_PARENT) == ShellView();
  }, seconds(5)));
  EXPECT_TRUE(WaitFor([] { return TrayState() == "adds=1 deletes=0"; }, seconds(5))) << TrayState();
  EXPECT_TRUE(NormalisedForCompare(SystemWallpaper()) == NormalisedForCompare(background)) << SystemWallpaper();
  EXPECT_EQ(Key("Wallpaper"), userWallpaper) << "the mark is kept";
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(hostWnd) != FALSE; }));

  restartShell();
  restartShell();
  EXPECT_TRUE(WaitFor([&] {
    hostWnd = win::FindHostWindow();
    return hostWnd && IsTopLevel(hostWnd) && IsWindowVisible(hostWnd);
  }, seconds(10)));
  EXPECT_TRUE(WaitFor([] { return TrayState() == "adds=1 deletes=0"; }, seconds(10))) << TrayState();
  // Still top-level a moment later (the next attempts hold it there), and playing: the player's
  // window text is the photo it shows, and it changes.
  HWND player = GetDlgItem(hostWnd, 1001);
  ASSERT_NE(player, nullptr);
  const std::string first = WindowText(player);
  EXPECT_TRUE(WaitFor([&] { return WindowText(player) != first; }, seconds(20))) << first;
  // In front of the shell's desktop window, in the system's order.
  bool behind = false;
  for (HWND w = GetWindow(hostWnd, GW_HWNDNEXT); w && !behind; w = GetWindow(w, GW_HWNDNEXT))
    behind = w == GetAncestor(ShellView(), GA_ROOT);
  EXPECT_TRUE(behind);
  EXPECT_TRUE(IsTopLevel(hostWnd));
  EXPECT_TRUE(host.running());
  // It draws: Wine stacks the stand-in's desktop windows, made after the frame, in front of it
  // whatever the order says, so they are hidden for the look.
  ShowWindow(GetAncestor(ShellView(), GA_ROOT), SW_HIDE);
  ShowWindow(win::FindShellWindow(), SW_HIDE);
  RECT r = HostScreenRect();
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(cx, cy), kRed) || Near(ScreenPixel(cx, cy), kGreen); }));
  SaveScreenshot("duskwall-restarting-shell-top-level");
  ExitByQuit();
  EXPECT_EQ(SystemWallpaper(), userWallpaper);
}

// The session ends: the user's wallpaper is back, and when the shell's windows go before the host's
// process does (and a shell or a display change comes meanwhile), no frame is made again and the
// template is not applied again over the restored wallpaper.
TEST_F(DuskwallTest, AfterTheSessionEndsTheShellGoingRemakesNothing) {
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell("--announce");
  StartHost();
  HWND owner = OwnerWindowOf(host.id());
  ASSERT_NE(owner, nullptr);
  SendMessageW(owner, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
  SendMessageW(owner, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(SystemWallpaper(), userWallpaper);

  PostMessageW(win::FindShellWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(shell.Wait(seconds(10)));
  StartShell("--announce");
  ASSERT_TRUE(WaitFor([] { return ShellView() != nullptr; }));
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  SendNotifyMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(cx, cy));
  // A frame made again shows within a second or two; none may come.
  EXPECT_FALSE(WaitFor([] { return win::FindHostWindow() != nullptr; }, seconds(5)));
  EXPECT_EQ(SystemWallpaper(), userWallpaper);
  EXPECT_TRUE(host.running());  // the system ends it
  host.Kill();
}

// A display change, a burst of them as the system sends them, applies the template again once:
// the movie is loaded again and the frame keeps its place. So does a wake-up, or an unlock.
TEST_F(DuskwallTest, ABroadcastDisplayChangeAppliesTheTemplateAgain) {
  RegisterFlash(true);
  profile::WriteString(settings, "Glowpane", "Photo", "1");
  StartShell();
  StartHost();
  const std::string movie = "put Movie=" + JoinPath(wallpaper, "main.swf");
  ASSERT_TRUE(WaitFor([&] { return LogCount(movie) == 1; }));
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  for (int i = 0; i < 3; ++i) SendNotifyMessageW(HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(cx, cy));
  EXPECT_TRUE(WaitFor([&] { return LogCount(movie) == 2; }, seconds(10)));
  // Later messages are new bursts, each one more load: another display change, a wake-up, an
  // unlock (the last one comes to the registered window only).
  HWND owner = OwnerWindowOf(host.id());
  ASSERT_NE(owner, nullptr);
  struct Event {
    HWND to;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  } events[] = {{HWND_BROADCAST, WM_DISPLAYCHANGE, 32, MAKELPARAM(cx, cy)},
                {HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0},
                {owner, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 1}};
  size_t loads = 2;
  for (const Event& e : events) {
    SendNotifyMessageW(e.to, e.msg, e.wParam, e.lParam);
    ++loads;
    EXPECT_TRUE(WaitFor([&] { return LogCount(movie) == loads; }, seconds(10))) << e.msg;
  }
  EXPECT_EQ(GetAncestor(hostWnd, GA_PARENT), ShellView());
  RECT r = HostScreenRect();
  EXPECT_EQ(r.right, cx - 10);
  EXPECT_EQ(r.bottom, cy - 40);
  ExitByQuit();
}

}  // namespace
}  // namespace lumora::test
