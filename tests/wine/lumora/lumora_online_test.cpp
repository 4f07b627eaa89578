// The main program's server features under Wine, against the stand-in server and the stand-in
// browser control: the tip after the version check, the chooser's POST, the page's call that
// starts the download, the download dialog, the refresh, the cancels, and a slow server that never
// holds up the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "base/ansi.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "tests/support/standin_client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"
#include "tests/wine/browser_standin.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

constexpr int kList = 1001, kDownload = 1006, kTip = 1013;
constexpr int kUpdStatus = 1013, kUpdCancel = 1016;

std::string Info(int id, int version, const std::string& category = "") {
  return ToAnsi("[Template]\r\nID=" + std::to_string(id) + "\r\nVersion=" + std::to_string(version) + "\r\nName=模板" +
                std::to_string(id) + "\r\nCategory=" + category + "\r\n");
}

std::string Package(int id, size_t padding = 0, const std::string& category = "") {
  std::string f = std::to_string(id);
  return BuildZip({Folder(f + "/"), File(f + "/template.info", Info(id, 1, category)), File(f + "/preview.jpg", "p"),
                   File(f + "/1024.htm", "a"), File(f + "/1280.htm", "b"), File(f + "/pad.bin", std::string(padding, 'x'))});
}

std::string Offer(int id, const std::string& url, size_t size) {
  return "<template><id>" + std::to_string(id) + "</id><version>1</version><name>模板" + std::to_string(id) +
         "</name><url>" + StandinBase() + url + "</url><size>" + std::to_string(size) + "</size></template>";
}

bool Visible(HWND main, int id) { return IsWindowVisible(GetDlgItem(main, id)) != FALSE; }

// The top-level dialog of the process with this caption.
HWND FindDialog(DWORD pid, const wchar_t* caption) {
  HWND found = nullptr;
  for (HWND h = FindWindowExW(nullptr, nullptr, L"#32770", caption); h; h = FindWindowExW(nullptr, h, L"#32770", caption)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner == pid && IsWindowVisible(h)) found = h;
  }
  return found;
}

// Each test serves its own server paths under a prefix of its own, so the log lines are its own.
class LumoraOnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (StandinAddress().empty()) GTEST_SKIP() << "LUMORA_TEST_SERVER is not set (the stand-in server)";
    install = dir / "Lumora";
    ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Lumora.exe", JoinPath(install, "Lumora.exe")));
    static int n = 0;
    prefix = "/lumora-online-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
    dir.Write("Lumora\\Edition.ini", "[GLOBAL]\r\nEdition=test\r\nServer=" + StandinBase() + prefix + "\r\n");
    dir.Write("Lumora\\Template\\5\\template.info", Info(5, 1));
    dir.Write("Lumora\\Template\\5\\preview.jpg", "p");
    dir.Write("Lumora\\Template\\5\\1024.htm", "a");
    dir.Write("Lumora\\Template\\5\\1280.htm", "b");
    ASSERT_TRUE(StandinScript(prefix + "/v2/ad.php", "<html><title>ad</title></html>", 200, "type=text/html"));
  }

  void Start() {
    app = Process::Start(JoinPath(install, "Lumora.exe"));
    ASSERT_TRUE(WaitFor([&] {
      for (HWND h : win::FindVisibleTopLevel(protocol::kPropMain)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == app.id()) main = h;
      }
      return main != nullptr;
    }, seconds(60)));
  }

  // A screenshot once the window has painted what it shows now.
  void Shot(const std::string& name) const {
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    WaitFor([&] { return GetQueueStatus(QS_PAINT) == 0 && Responsive(); }, seconds(5));
    SaveScreenshot(name);
  }

  // The window answers within a moment.
  bool Responsive() const {
    DWORD_PTR r = 0;
    return SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &r) != 0;
  }

  void CloseAndExpectPromptEnd() {
    Click(main, IDCANCEL);
    DWORD code = 99;
    EXPECT_TRUE(app.Wait(seconds(10), &code)) << "closing ends the process at once";
    EXPECT_EQ(code, 0u);
  }

  std::string Log() const { return StandinLog(); }

  TempDir dir;
  BrowserStandin browser{dir / "browser.log"};
  std::string install, prefix;
  Process app;
  HWND main = nullptr;
};

TEST_F(LumoraOnlineTest, TipChooserDownloadAndRefresh) {
  ASSERT_TRUE(browser.registered());
  std::string p12 = prefix + "/pk/12.zip", p7 = prefix + "/pk/7.zip";
  std::string z12 = Package(12, 50000, "雪景"), z7 = Package(7);
  ASSERT_TRUE(StandinAnswer(p12, z12, 200, 20));
  ASSERT_TRUE(StandinAnswer(p7, z7));
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php",
                            "<templates>" + Offer(7, p7, z7.size()) + Offer(12, p12, z12.size()) + "</templates>", 200, ""));
  // The chooser's page: the user picks both ("7,12"), the page hands them over.
  ASSERT_TRUE(StandinScript(prefix + "/v2/template.php",
                            "<html><title>choose</title><!--standin: external IM_IsLumoraBrowser-->"
                            "<!--standin: external IM_LumoraUpdate 7,12--></html>",
                            200, "type=text/html"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kTip) && Visible(main, kDownload); }, seconds(30)));
  EXPECT_NE(WindowText(GetDlgItem(main, kTip)).find("2个新模板可下载"), std::string::npos);
  // Both panes asked for their block and are shown once both had a document.
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(main, 1008)) && IsWindowVisible(GetDlgItem(main, 1007)); },
                      seconds(20)));
  Shot("lumora-online-tip");
  std::string log = Log();
  EXPECT_NE(log.find("HEAD " + prefix + "/v2/ad.php"), std::string::npos);
  EXPECT_NE(log.find("GET " + prefix + "/v2/ad.php?mac="), std::string::npos);
  EXPECT_NE(log.find("block=1"), std::string::npos);
  EXPECT_NE(log.find("block=2"), std::string::npos);
  EXPECT_NE(log.find("GET " + prefix + "/v2/version.php?mac="), std::string::npos);

  Click(main, kDownload);
  HWND update = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (update = FindDialog(app.id(), L"正在更新模板，请稍等...")) != nullptr; }, seconds(30)));
  ASSERT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(update, kUpdStatus)).find("正在下载模板[模板12]") != std::string::npos; },
                      seconds(30)));
  Shot("lumora-online-download");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(update); }, seconds(60)));
  EXPECT_EQ(FindDialog(app.id(), L"请选择模板"), nullptr) << "the chooser went before the download";
  ASSERT_TRUE(WaitFor([&] { return ListCount(GetDlgItem(main, kList)) == 3; }, seconds(20))) << "the list is rescanned";
  EXPECT_FALSE(Visible(main, kTip));
  EXPECT_EQ(WindowText(GetDlgItem(main, 8000)), "雪景") << "the new template's category gets its button";
  EXPECT_TRUE(files::IsFile(install + "\\Template\\12\\pad.bin"));
  EXPECT_TRUE(files::IsFile(install + "\\Template\\7\\template.info"));

  log = Log();
  size_t post = log.find("POST " + prefix + "/v2/template.php?mac=");
  ASSERT_NE(post, std::string::npos);
  EXPECT_NE(log.find("BODY <templates><template><id>5</id><version>1</version></template></templates>", post), std::string::npos);
  EXPECT_LT(log.find("GET " + p12), log.find("GET " + p7)) << "12 first: the new list's order";
  ASSERT_TRUE(WaitFor([&] {
    std::string l = Log();
    return l.find("GET " + prefix + "/v2/version.php", l.find("GET " + p7)) != std::string::npos;
  }, seconds(20))) << "the version list is asked again after the update";
  EXPECT_TRUE(browser.LogHas("Invoke IM_IsLumoraBrowser -> 0x00000000 true"));
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, ASlowServerNeverHoldsUpTheWindow) {
  ASSERT_TRUE(browser.registered());
  // The probe (HEAD) is answered; the panes' pages take a minute.
  ASSERT_TRUE(StandinScript(prefix + "/v2/ad.php", "", 200, "method=HEAD"));
  ASSERT_TRUE(StandinScript(prefix + "/v2/ad.php", "<html></html>", 200, "type=text/html&delay_ms=60000"));
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates>" + Offer(9, "/x.zip", 1) + "</templates>", 200, ""));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kTip); }, seconds(30))) << "the check goes on while the panes load";
  EXPECT_TRUE(Responsive());
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, ClosingWhileTheVersionListIsSilentEndsAtOnce) {
  ASSERT_TRUE(browser.registered());
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates></templates>", 200, "delay_ms=60000"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Log().find("GET " + prefix + "/v2/version.php") != std::string::npos; }, seconds(30)));
  EXPECT_TRUE(Responsive());
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, CancelInASilentStallEndsTheDialogAndInstallsNothing) {
  ASSERT_TRUE(browser.registered());
  std::string stall = prefix + "/pk/12.zip";
  std::string z = Package(12, 4096 * 4);
  ASSERT_TRUE(StandinAnswer(stall, z, 200, 60000));  // one piece, then a minute of silence
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates>" + Offer(12, stall, z.size()) + "</templates>", 200, ""));
  ASSERT_TRUE(StandinScript(prefix + "/v2/template.php", "<html><!--standin: external IM_LumoraUpdate \"12\"--></html>",
                            200, "type=text/html"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kDownload); }, seconds(30)));
  Click(main, kDownload);
  HWND update = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (update = FindDialog(app.id(), L"正在更新模板，请稍等...")) != nullptr; }, seconds(30)));
  ASSERT_TRUE(WaitFor([&] { return Log().find("GET " + stall) != std::string::npos; }, seconds(30)));
  Click(update, kUpdCancel);
  MessageBoxInfo box;
  ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(app.id())).hwnd != nullptr; }, seconds(20)));
  EXPECT_EQ(box.text, "确认要取消更新吗？");
  auto yes = steady_clock::now();
  PostMessageW(box.hwnd, WM_COMMAND, IDYES, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(update); }, seconds(15)));
  EXPECT_LT(steady_clock::now() - yes, seconds(10)) << "ended by the 2 s grace, not by the server";
  EXPECT_TRUE(Responsive());
  EXPECT_TRUE(Visible(main, kTip)) << "nothing installed: the tip still offers it";
  EXPECT_FALSE(files::Exists(install + "\\Template\\12"));
  CloseAndExpectPromptEnd();
  EXPECT_FALSE(files::Exists(install + "\\Template\\12"));
}

TEST_F(LumoraOnlineTest, TheBridgeAnswersPagesAndTheirBoxesAreErrorBoxes) {
  ASSERT_TRUE(browser.registered());
  // The first pane to ask gets the page that scripts the bridge, the other a plain one; the probe
  // has an answer of its own.
  ASSERT_TRUE(StandinScript(prefix + "/v2/ad.php", "", 200, "method=HEAD"));
  ASSERT_TRUE(StandinScript(prefix + "/v2/ad.php",
                            "<html><!--standin: external-get IM_LumoraTest--><!--standin: external IM_LumoraTest-->"
                            "<!--standin: alert 页面提示--></html>",
                            200, "type=text/html"));
  ASSERT_TRUE(StandinScript(prefix + "/v2/ad.php", "<html></html>", 200, "type=text/html&append=1"));
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates></templates>", 200, ""));
  Start();
  MessageBoxInfo test = AnswerMessageBox(app.id(), 30000);
  EXPECT_EQ(test.text, "Test Passed");
  MessageBoxInfo alert;
  ASSERT_TRUE(WaitFor([&] { return (alert = FindMessageBox(app.id())).hwnd != nullptr; }, seconds(30)));
  EXPECT_EQ(alert.text, "页面提示");
  EXPECT_EQ(alert.caption, "lumora Update");
  // The error icon, as the screen shows it (the box paints a moment after it appears); the same
  // comparison tells the information icon apart, so it is not a check that anything passes.
  SetWindowPos(alert.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitFor([&] { return BoxShowsSystemIcon(alert.hwnd, IDI_ERROR); }, seconds(30)))
      << "the page's box shows the error icon";
  EXPECT_FALSE(BoxShowsSystemIcon(alert.hwnd, IDI_INFORMATION));
  int buttons = 0;
  for (HWND c = GetWindow(alert.hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[16] = L"";
    GetClassNameW(c, cls, 16);
    if (_wcsicmp(cls, L"Button") == 0 && IsWindowVisible(c)) ++buttons;
  }
  EXPECT_EQ(buttons, 1) << "OK only";
  PostMessageW(alert.hwnd, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(alert.hwnd); }, seconds(10)));
  EXPECT_TRUE(browser.LogHas("Invoke IM_LumoraTest -> 0x00000000 true")) << "a property read answers without a box";
  EXPECT_EQ(FindMessageBox(app.id()).hwnd, nullptr) << "the property read showed no box";
  EXPECT_FALSE(Visible(main, kTip)) << "nothing new offered";
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, ThePageClosesTheChooserAndNothingElseChanges) {
  ASSERT_TRUE(browser.registered());
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates>" + Offer(9, "/x.zip", 1) + "</templates>", 200, ""));
  ASSERT_TRUE(StandinScript(prefix + "/v2/template.php",
                            "<html><title>choose</title><!--standin: external IM_LumoraClose--></html>", 200,
                            "type=text/html&delay_ms=1500"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kDownload); }, seconds(30)));
  Click(main, kDownload);
  HWND chooser = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (chooser = FindDialog(app.id(), L"请选择模板")) != nullptr; }, seconds(30)));
  RECT rc{};
  GetWindowRect(chooser, &rc);
  EXPECT_EQ(rc.right - rc.left, 710);
  EXPECT_EQ(rc.bottom - rc.top, 445);
  Shot("lumora-online-chooser");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(chooser); }, seconds(30)));
  EXPECT_TRUE(Visible(main, kTip)) << "the tip stays";
  EXPECT_EQ(Log().find("/x.zip"), std::string::npos) << "nothing downloaded";
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, ForgedWakeUpsFindNothingWaitingAndTheWindowLivesOn) {
  ASSERT_TRUE(browser.registered());
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates>" + Offer(9, "/x.zip", 1) + "</templates>", 200, ""));
  // The page closes the chooser as it loads: late enough that the test sees the chooser first.
  ASSERT_TRUE(StandinScript(prefix + "/v2/template.php",
                            "<html><title>choose</title><!--standin: external IM_LumoraClose--></html>", 200,
                            "type=text/html&delay_ms=1500"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kTip) && Visible(main, kDownload); }, seconds(30)));
  std::string tip = WindowText(GetDlgItem(main, kTip));
  // "Start the download" and "the version list came": any process can post them, with anything.
  for (LPARAM forged : {LPARAM{0}, LPARAM{1}, LPARAM{0x10}, static_cast<LPARAM>(0xDEADBEE0u)}) {
    PostMessageW(main, WM_APP + 2, static_cast<WPARAM>(forged), forged);
    PostMessageW(main, WM_APP + 20, static_cast<WPARAM>(forged), forged);
  }
  Click(main, kDownload);  // handled after them: the chooser shows that they have been handled
  HWND chooser = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (chooser = FindDialog(app.id(), L"请选择模板")) != nullptr; }, seconds(30)))
      << "the window lives on and answers";
  EXPECT_EQ(FindMessageBox(app.id()).hwnd, nullptr) << "no error box";
  EXPECT_EQ(FindDialog(app.id(), L"正在更新模板，请稍等..."), nullptr) << "no download started";
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(chooser); }, seconds(30)));
  EXPECT_EQ(WindowText(GetDlgItem(main, kTip)), tip) << "no outcome merged twice";
  EXPECT_EQ(Log().find("/x.zip"), std::string::npos);
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, ADamagedUpgradeLeavesTheTemplateAsItWas) {
  ASSERT_TRUE(browser.registered());
  std::string path = prefix + "/pk/5.zip";
  ZipSpec bad = File("5/1280.htm", std::string(30000, 'c'), true);
  bad.damageData = true;
  std::string z = BuildZip({File("5/template.info", Info(5, 2)), File("5/1024.htm", "new"), bad,
                            File("5/preview.jpg", "new"), File("5/new.htm", "new")});
  ASSERT_TRUE(StandinAnswer(path, z));
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php",
                            "<templates><template><id>5</id><version>2</version><name>模板5</name><url>" + StandinBase() +
                                path + "</url><size>" + std::to_string(z.size()) + "</size></template></templates>",
                            200, ""));
  ASSERT_TRUE(StandinScript(prefix + "/v2/template.php", "<html><!--standin: external IM_LumoraUpdate 5--></html>", 200,
                            "type=text/html"));
  std::string before = Read(install + "\\Template\\5\\template.info") + Read(install + "\\Template\\5\\1024.htm");
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kDownload); }, seconds(30)));
  Click(main, kDownload);
  MessageBoxInfo summary = AnswerMessageBox(app.id(), 60000);
  EXPECT_EQ(summary.text, "本次更新过程中,有1个模板更新失败,可以在下次运行软件时尝试更新。");
  EXPECT_EQ(Read(install + "\\Template\\5\\template.info") + Read(install + "\\Template\\5\\1024.htm"), before);
  EXPECT_FALSE(files::Exists(install + "\\Template\\5\\new.htm"));
  // The refresh runs and the server offers it again.
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kTip); }, seconds(30)));
  CloseAndExpectPromptEnd();
}

TEST_F(LumoraOnlineTest, StrayMessagesAndAQuitMidDownloadEndTheProgramWithoutInstalling) {
  ASSERT_TRUE(browser.registered());
  std::string path = prefix + "/pk/12.zip";
  std::string z = Package(12, 4096 * 40);
  ASSERT_TRUE(StandinAnswer(path, z, 200, 300));
  ASSERT_TRUE(StandinScript(prefix + "/v2/version.php", "<templates>" + Offer(12, path, z.size()) + "</templates>", 200, ""));
  ASSERT_TRUE(StandinScript(prefix + "/v2/template.php", "<html><!--standin: external IM_LumoraUpdate 12--></html>", 200,
                            "type=text/html"));
  Start();
  ASSERT_TRUE(WaitFor([&] { return Visible(main, kDownload); }, seconds(30)));
  Click(main, kDownload);
  HWND update = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (update = FindDialog(app.id(), L"正在更新模板，请稍等...")) != nullptr; }, seconds(30)));
  ASSERT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(update, kUpdStatus)).find("已下载") != std::string::npos; },
                      seconds(30)));
  // Messages any process can post to the dialog: "the list was completed", news with a pointer
  // nobody made, "the worker could not start". None of them ends the dialog, shows a box or
  // crashes the program: the download goes on.
  PostMessageW(update, WM_USER + 200, 1, 0);
  PostMessageW(update, WM_APP + 1, kUpdStatus, 0x10);
  PostMessageW(update, WM_APP + 3, 0, 0);
  Click(update, kUpdCancel);  // handled after them: its question shows that they have been handled
  MessageBoxInfo box;
  ASSERT_TRUE(WaitFor([&] { return (box = FindMessageBox(app.id())).hwnd != nullptr; }, seconds(30)));
  EXPECT_EQ(box.text, "确认要取消更新吗？") << "no other box came first";
  std::string status = WindowText(GetDlgItem(update, kUpdStatus));
  PostMessageW(box.hwnd, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box.hwnd); }, seconds(10)));
  EXPECT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(update, kUpdStatus)) != status; }, seconds(30)))
      << "the download goes on";
  EXPECT_TRUE(IsWindow(update));
  // What the program updater does to the suite's windows.
  PostThreadMessageW(GetWindowThreadProcessId(main, nullptr), WM_QUIT, 0, 0);
  DWORD code = 99;
  EXPECT_TRUE(app.Wait(seconds(10), &code)) << "no wait for the download";
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(files::Exists(install + "\\Template\\12"));
}

}  // namespace
}  // namespace lumora::test
