// The real programs against the published site served by nginx (scripts/test-site.sh publishes it,
// starts nginx and sets the variables below): the main program's tip, chooser and the install of
// two templates; the program updater taking an installed suite to the newer release through the
// desktop host, which then moves the staged menu update in; and a file whose MD5 does not match,
// refused with nothing changed.
//   LUMORA_SITE          the site's base, http://127.0.0.1:PORT
//   LUMORA_SITE_ROOT     the published folder (a test changes a file there and puts it back)
//   LUMORA_SITE_INSTALL  an installation of the older release: its Edition.ini names the site, its
//                        version.xml the older version; the shipped templates 101-108 (Version 1)
//                        installed, as the release carries them
//   LUMORA_SITE_MENU     the menu folder the site offers
//   LUMORA_SITE_VERSION  the newer release's version
// The site offers the shipped templates with 106 at Version 2, and 109 and 110, which are not
// installed.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>

#include <cstdlib>
#include <map>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/text.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "packages/manifest.h"
#include "packages/update_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/browser_standin.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"
#include "tests/wine/update_fixture.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Every file under root (relative path → content), to compare a folder before and after.
std::map<std::string, std::string> Tree(const std::string& root, const std::string& rel = "") {
  std::map<std::string, std::string> out;
  for (const files::Entry& e : files::List(rel.empty() ? root : JoinPath(root, rel))) {
    std::string child = rel.empty() ? e.name : rel + "\\" + e.name;
    if (e.isFolder) {
      auto inner = Tree(root, child);
      out.insert(inner.begin(), inner.end());
    } else {
      out[child] = Read(JoinPath(root, child));
    }
  }
  return out;
}

// The process running folder\exe (0 when none).
DWORD ProcessOf(const std::string& exePath) {
  DWORD found = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!h) continue;
    wchar_t image[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(h, 0, image, &size) &&
        NormalisedForCompare(U8(image)) == NormalisedForCompare(exePath))
      found = entry.th32ProcessID;
    CloseHandle(h);
  }
  CloseHandle(snapshot);
  return found;
}

HWND FindDialog(DWORD pid, const wchar_t* caption) {
  for (HWND h = FindWindowExW(nullptr, nullptr, L"#32770", caption); h; h = FindWindowExW(nullptr, h, L"#32770", caption)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner == pid && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

BOOL CALLBACK FindBrowser(HWND hwnd, LPARAM lp) {
  wchar_t cls[64] = L"";
  GetClassNameW(hwnd, cls, 64);
  if (wcscmp(cls, L"LumoraStandinBrowser") != 0) return TRUE;
  *reinterpret_cast<HWND*>(lp) = hwnd;
  return FALSE;
}

// What the page does when the user presses its download button with these templates ticked
// (the page's own script is run in a real engine by the chromium stage).
void PagePicks(HWND chooser, const std::string& ids) {
  HWND browser = nullptr;
  EnumChildWindows(chooser, FindBrowser, reinterpret_cast<LPARAM>(&browser));
  ASSERT_NE(browser, nullptr);
  std::wstring directive = W("external IM_LumoraUpdate " + ids);
  COPYDATASTRUCT cds{0, static_cast<DWORD>(directive.size() * sizeof(wchar_t)), &directive[0]};
  DWORD_PTR result = 0;
  // Posted on by the control, so the call runs on the program's thread as a page's call does.
  SendMessageTimeoutW(browser, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 2000, &result);
}

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Env("LUMORA_SITE").empty()) GTEST_SKIP() << "LUMORA_SITE is not set (the published site on nginx)";
    install = dir / "Lumora";
    ASSERT_TRUE(files::CopyTree(Env("LUMORA_SITE_INSTALL"), install));
    prog = install + "\\";
  }
  void TearDown() override {
    EndProcessesIn(prog);
    if (shell.running()) {
      if (HWND s = win::FindShellWindow()) PostMessageW(s, WM_CLOSE, 0, 0);
      shell.Wait(seconds(10));
    }
  }

  // The site's update manifest as the updater reads it.
  ManifestMap Offered() const {
    ManifestMap items;
    ReadRemoteManifest(JoinPath(Env("LUMORA_SITE_ROOT"), "v2\\update.php"), items);
    return items;
  }
  // The site file an offered address names.
  static std::string SiteFile(const std::string& url) {
    std::string rel = url.substr(Env("LUMORA_SITE").size() + 1);
    for (char& c : rel)
      if (c == '/') c = '\\';
    return JoinPath(Env("LUMORA_SITE_ROOT"), rel);
  }

  // Answers the updater's prompt (Yes) once it shows.
  static void AnswerPrompt(DWORD renova) {
    MessageBoxInfo prompt = WaitForBox(renova);
    ASSERT_EQ(prompt.text, texts::kUpdatePrompt);
    Click(prompt.hwnd, IDYES);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(prompt.hwnd); }));
  }

  TempDir dir;
  std::string install, prog;
  Process shell;
};

TEST_F(SiteTest, TheMainProgramOffersChoosesAndInstallsTwoTemplates) {
  BrowserStandin browser{dir / "browser.log"};
  ASSERT_TRUE(browser.registered());
  const std::string site = Env("LUMORA_SITE");
  size_t installedBefore = Tree(JoinPath(install, "Template")).size();
  Process app = Process::Start(JoinPath(install, "Lumora.exe"));
  HWND main = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND h : win::FindVisibleTopLevel(protocol::kPropMain)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(h, &pid);
      if (pid == app.id()) main = h;
    }
    return main != nullptr;
  }, seconds(60)));
  // The probe answered (HEAD), so the panes load the site's page and the version list is read.
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(GetDlgItem(main, 1013)) && IsWindowVisible(GetDlgItem(main, 1006)); },
                      seconds(60)));
  // 106 in a newer version, 109 and 110.
  EXPECT_NE(WindowText(GetDlgItem(main, 1013)).find("3个新模板可下载"), std::string::npos)
      << WindowText(GetDlgItem(main, 1013));
  EXPECT_TRUE(WaitFor([&] {
    return browser.LogHas("fetch " + site + "/v2/ad.php?mac=") && browser.LogHas("&block=1 -> 200") &&
           browser.LogHas("&block=2 -> 200");
  })) << browser.Log();

  Click(main, 1006);
  HWND chooser = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (chooser = FindDialog(app.id(), L"请选择模板")) != nullptr; }, seconds(30)));
  // The chooser's POST is answered with the page like a GET.
  ASSERT_TRUE(WaitFor([&] { return browser.LogHas("fetch " + site + "/v2/template.php?mac="); }, seconds(30)));
  // The page is there (the program hands its object only to the document of the site): then it
  // may call.
  ASSERT_TRUE(WaitFor([&] {
    std::string log = browser.Log();
    size_t at = log.find("fetch " + site + "/v2/template.php?mac=");
    return at != std::string::npos && log.find(" -> 200 ", at) != std::string::npos &&
           log.find("event DocumentComplete", at) != std::string::npos;
  }, seconds(30))) << browser.Log();
  SaveScreenshot("site-chooser");
  // The newer version of an installed template and one that is not installed.
  PagePicks(chooser, "109,106");
  HWND update = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (update = FindDialog(app.id(), L"正在更新模板，请稍等...")) != nullptr; }, seconds(30)));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(update); }, seconds(60)));
  EXPECT_EQ(FindMessageBox(app.id()).hwnd, nullptr) << "no failure summary";
  ASSERT_TRUE(WaitFor([&] { return ListCount(GetDlgItem(main, 1001)) == 9; }, seconds(20))) << "the list is rescanned";
  // 106 replaced in its own folder by Version 2, 109 in the folder its package names.
  for (const auto& [folder, version] : {std::pair{"snow", "Version=2"}, std::pair{"109", "Version=1"}}) {
    const std::string info = Read(install + "\\Template\\" + folder + "\\template.info");
    EXPECT_NE(info.find(version), std::string::npos) << folder << ": " << info;
    EXPECT_TRUE(files::IsFile(install + "\\Template\\" + folder + "\\preview.jpg")) << folder;
  }
  EXPECT_EQ(Tree(JoinPath(install, "Template")).size(), installedBefore + Tree(JoinPath(install, "Template\\109")).size())
      << "109 added, 106's files replaced and none left over";
  // The check after the update still offers the one left.
  EXPECT_TRUE(WaitFor([&] { return WindowText(GetDlgItem(main, 1013)).find("1个新模板可下载") != std::string::npos; },
                      seconds(30)));
  Click(main, IDCANCEL);
  EXPECT_TRUE(app.Wait(seconds(20)));
}

TEST_F(SiteTest, AFileWhoseMd5DoesNotMatchIsRefusedAndNothingChanges) {
  ManifestMap offered = Offered();
  ASSERT_FALSE(offered.empty());
  const auto& [path, first] = *offered.begin();  // downloaded first
  const std::string served = SiteFile(first.url);
  const std::string good = Read(served);
  ASSERT_FALSE(good.empty()) << served;
  // The same length, one byte different: the download completes, the digest differs.
  std::string bad = good;
  bad[bad.size() / 2] ^= 0x5A;
  ASSERT_TRUE(files::WriteAll(served, bad));
  struct PutBack {
    std::string file, data;
    ~PutBack() { files::WriteAll(file, data); }
  } putBack{served, good};

  auto before = Tree(install);
  Process renova = Process::Start(prog + "Renova.exe");
  AnswerPrompt(renova.id());
  MessageBoxInfo box = WaitForBox(renova.id());
  EXPECT_EQ(box.text, Format(texts::kUpdateMd5Failed, path.c_str()));
  EXPECT_EQ(box.caption, texts::kCaptionError);
  if (box.hwnd) PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(renova.Wait(seconds(30)));
  EXPECT_EQ(Tree(install), before) << "nothing installed, the manifest as it was";
}

TEST_F(SiteTest, TheHostsUpdatersTakeTheSuiteToTheNewReleaseAndTheMenuUpdateMovesIn) {
  const std::string version = Env("LUMORA_SITE_VERSION");
  const std::string renovaBefore = Read(prog + "Renova.exe");
  shell = Process::Start(StandinsFolder() + "progman.exe");
  ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }));
  Process host = Process::Start(prog + "Duskwall.exe");
  const DWORD firstHost = host.id();
  // The host starts both updaters. The menu updater stages the menu into "Ravelin"; the program
  // updater asks. Yes once the staged tree is complete, so the restarted host finds it.
  ASSERT_TRUE(WaitFor([&] { return files::IsFile(prog + "Ravelin\\version.xml"); }, seconds(60)));
  DWORD renova = 0;
  ASSERT_TRUE(WaitFor([&] { return (renova = ProcessOf(prog + "Renova.exe")) != 0; }, seconds(30)));
  AnswerPrompt(renova);
  MessageBoxInfo done = WaitForBox(renova, 120000);
  EXPECT_EQ(done.text, texts::kUpdateDone);
  if (done.hwnd) PostMessageW(done.hwnd, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(host.Wait(seconds(30))) << "the updater closed the host";

  // The updater starts the host again; the new host moves the staged menu in and swaps in the
  // new updater.
  HWND hostWnd = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    hostWnd = win::FindHostWindow();
    DWORD pid = 0;
    if (hostWnd) GetWindowThreadProcessId(hostWnd, &pid);
    return pid != 0 && pid != firstHost;
  }, seconds(60))) << "the host runs again";
  ASSERT_TRUE(WaitFor([&] { return !files::Exists(prog + "Ravelin\\version.xml"); }, seconds(30)));
  for (const auto& [rel, data] : Tree(Env("LUMORA_SITE_MENU")))
    EXPECT_EQ(Read(prog + "Menu\\" + rel), data) << "the menu's " << rel << " in place";
  EXPECT_TRUE(files::IsFile(prog + "Menu\\version.xml"));
  EXPECT_TRUE(WaitFor([&] { return !files::Exists(prog + "Renovalt.exe"); }));
  EXPECT_EQ(Read(prog + "Renova.exe"), renovaBefore) << "the new updater is the same build";
  EXPECT_EQ(Read(prog + "Share\\release.txt"), version) << "the newer release's own file";

  ManifestMap local;
  ReadLocalManifest(prog + "version.xml", local);
  ManifestMap offered = Offered();
  EXPECT_EQ(local.size(), offered.size());
  for (const auto& [path, item] : offered) EXPECT_EQ(local[path].version, version) << path;
  // The updaters the new host started find nothing newer and end by themselves.
  EXPECT_TRUE(WaitFor([&] { return !ProcessOf(prog + "Renova.exe") && !ProcessOf(prog + "Tabulon.exe"); }, seconds(60)));
  EXPECT_EQ(FindMessageBox(ProcessOf(prog + "Duskwall.exe")).hwnd, nullptr);
}

}  // namespace
}  // namespace lumora::test
