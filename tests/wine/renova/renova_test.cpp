// The program updater end to end under Wine, against the stand-in server and the suite stand-ins.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "packages/manifest.h"
#include "packages/update_texts.h"
#include "tests/support/standin_client.h"
#include "tests/wine/update_fixture.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

constexpr char kDialogCaption[] = "正在更新程序，请稍等...";
constexpr char kNoRights[] =
    "本次更新需要写入程序文件夹的权限，请以管理员身份运行程序文件夹中的Renova.exe，可以在下次运行软件时尝试更新。";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// When the process of the one window carrying the identity was created (0 when none is found).
ULONGLONG StartTimeOf(const wchar_t* identity) {
  std::vector<HWND> found = win::FindSuiteWindows(identity);
  if (found.size() != 1) return 0;
  DWORD pid = 0;
  GetWindowThreadProcessId(found.front(), &pid);
  HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!h) return 0;
  FILETIME created{}, exited{}, kernel{}, user{};
  BOOL ok = GetProcessTimes(h, &created, &exited, &kernel, &user);
  CloseHandle(h);
  return ok ? (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime : 0;
}

std::map<std::string, std::string> Snapshot(const std::string& root, const std::string& rel = "") {
  std::map<std::string, std::string> out;
  for (const files::Entry& e : files::List(rel.empty() ? root : JoinPath(root, rel))) {
    std::string child = rel.empty() ? e.name : rel + "\\" + e.name;
    out[child] = e.isFolder ? "<dir>" : Read(JoinPath(root, child));
    if (e.isFolder) {
      auto inner = Snapshot(root, child);
      out.insert(inner.begin(), inner.end());
    }
  }
  return out;
}

class Renova : public ::testing::Test {
 protected:
  void SetUp() override {
    LUMORA_NEEDS_STANDIN();
    folder_ = std::make_unique<SuiteFolder>();
    ManifestMap local;
    local["old.txt"].version = "1.0";
    WriteLocalManifest(prog() + "version.xml", local);
    manifestBefore_ = Read(prog() + "version.xml");
  }
  std::string prog() const { return folder_->prog(); }
  void Offer(const std::vector<test::Offer>& offers) { folder_->SetManifest("/v2/update.php", offers); }
  test::Offer File(const std::string& path, const std::string& body, const std::string& md5 = "") {
    return {path, "2.0", folder_->Serve(FileNameOf(path), body), static_cast<int>(body.size()), false, md5};
  }

  // Starts the updater and waits for its prompt; answer is IDYES or IDNO.
  Process StartAndAnswer(int answer) {
    Process renova = Process::Start(prog() + "Renova.exe");
    MessageBoxInfo prompt = WaitForBox(renova.id());
    EXPECT_EQ(prompt.caption, texts::kUpdatePromptCaption);
    EXPECT_EQ(prompt.text, texts::kUpdatePrompt);
    if (prompt.hwnd) {
      Click(prompt.hwnd, answer);
      // Gone before anyone looks for the next box, which would otherwise find this one again.
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(prompt.hwnd); }));
    }
    return renova;
  }
  // Waits for the next box, checks it and answers OK, then for the end of the updater.
  void ExpectBoxAndEnd(Process& renova, const std::string& text, const std::string& caption) {
    MessageBoxInfo box = WaitForBox(renova.id());
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
    if (box.hwnd) PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(renova.Wait(seconds(30)));
  }
  std::string Restart(const std::string& exe) const { return exe + " start 0 \"" + prog() + exe + "\"\n"; }

  std::unique_ptr<SuiteFolder> folder_;
  std::string manifestBefore_;
};

TEST_F(Renova, EqualVersionsWrittenDifferentlyEndWithoutAWindow) {
  ManifestMap local;
  local["a.txt"].version = "1.0";
  WriteLocalManifest(prog() + "version.xml", local);
  Offer({{"a.txt", "1.0.0.0", folder_->Serve("a.txt", "a"), 1}});
  Process renova = Process::Start(prog() + "Renova.exe");
  bool sawWindow = false;
  EXPECT_TRUE(WaitFor([&] {
    sawWindow = sawWindow || !renova.Windows(true).empty();
    return !renova.running();
  }));
  EXPECT_FALSE(sawWindow);
  std::string requests = folder_->ServerRequests();
  EXPECT_EQ(Count(requests, "\n"), 1) << requests;
  EXPECT_EQ(requests.rfind("GET /v2/update.php?edition=test&mac=", 0), 0u) << requests;
}

TEST_F(Renova, ClosesTheSuiteInstallsEverythingAndRestartsMainThenHost) {
  folder_->StartProgram("Lumora.exe");
  folder_->StartProgram("Duskwall.exe");
  folder_->StartProgram("Menu\\Pocketlens.exe");
  folder_->StartProgram("Menu\\Pocketlens.exe", "--hidden");
  folder_->StartProgram("Menu\\Tessel.exe", "--hidden");
  std::vector<test::Offer> offers{File("a.txt", "new a"), File("Menu\\deep\\b.txt", "new b")};
  std::string signedDll = SignedFolder().empty() ? "" : Read(SignedFolder() + "\\good.dll");
  if (!signedDll.empty()) {
    offers.push_back(File("bin\\good.dll", signedDll));
    offers.push_back(File("Renova.exe", signedDll));
  }
  Offer(offers);
  std::string renovaBefore = Read(prog() + "Renova.exe");

  Process renova = StartAndAnswer(IDNO);
  EXPECT_TRUE(renova.Wait(seconds(30)));
  EXPECT_EQ(Count(folder_->SuiteLog(), "quit"), 0) << "No closes nothing";

  renova = StartAndAnswer(IDYES);
  Process second = Process::Start(prog() + "Renova.exe");
  EXPECT_TRUE(second.Wait(seconds(20))) << "a second copy ends at once";
  ExpectBoxAndEnd(renova, texts::kUpdateDone, texts::kCaptionSuccess);

  std::string log = folder_->SuiteLog();
  EXPECT_EQ(Count(log, "Lumora.exe quit"), 1) << log;
  EXPECT_EQ(Count(log, "Duskwall.exe quit"), 1) << log;
  EXPECT_EQ(Count(log, "Tessel.exe quit"), 1) << "the hidden clip too\n" << log;
  EXPECT_EQ(Count(log, "Pocketlens.exe quit"), 1) << "not the hidden widget\n" << log;
  EXPECT_TRUE(WaitFor([&] {
    log = folder_->SuiteLog();
    return log.find(Restart("Lumora.exe")) != std::string::npos && log.find(Restart("Duskwall.exe")) != std::string::npos;
  })) << "both started again: hidden, full path quoted, no arguments\n" << log;
  // Both run at once, so their log lines come in either order; their processes' start times do not.
  ULONGLONG mainStarted = 0, hostStarted = 0;
  EXPECT_TRUE(WaitFor([&] {
    mainStarted = StartTimeOf(protocol::kPropMain);
    hostStarted = StartTimeOf(protocol::kPropHost);
    return mainStarted && hostStarted;
  }));
  EXPECT_LT(mainStarted, hostStarted) << "the main program first";

  EXPECT_EQ(Read(prog() + "a.txt"), "new a");
  EXPECT_EQ(Read(prog() + "Menu\\deep\\b.txt"), "new b");
  ManifestMap written;
  ReadLocalManifest(prog() + "version.xml", written);
  EXPECT_EQ(written.size(), offers.size() + 1) << "the new files and the one before";
  for (const test::Offer& o : offers) EXPECT_EQ(written[NormaliseManifestPath(o.path)].version, "2.0") << o.path;
  if (!signedDll.empty()) {
    EXPECT_EQ(Read(prog() + "bin\\good.dll"), signedDll);
    EXPECT_EQ(Read(prog() + "Renovalt.exe"), signedDll) << "the updater's own file arrives beside it";
    EXPECT_EQ(Read(prog() + "Renova.exe"), renovaBefore);
  }
  EXPECT_FALSE(files::Exists(prog() + "_lumora_kept"));
}

TEST_F(Renova, OnlyTheHostIsRestartedWhenTheMainProgramWasNotRunning) {
  folder_->StartProgram("Duskwall.exe");
  Offer({File("a.txt", "new a")});
  Process renova = StartAndAnswer(IDYES);
  ExpectBoxAndEnd(renova, texts::kUpdateDone, texts::kCaptionSuccess);
  EXPECT_TRUE(WaitFor([&] { return folder_->SuiteLog().find(Restart("Duskwall.exe")) != std::string::npos; }))
      << folder_->SuiteLog();
  EXPECT_EQ(folder_->SuiteLog().find("Lumora.exe"), std::string::npos);
}

TEST_F(Renova, AFailingEntryShowsItsTextAndInstallsNothingNotEvenTheFirst) {
  struct Case {
    const char* label;
    test::Offer second;
    std::string text;
  };
  std::vector<Case> cases{
      {"bad MD5", File("2.txt", "two", "00000000000000000000000000000000"), Format(texts::kUpdateMd5Failed, "2.txt")},
      {"404", {"2.txt", "2.0", folder_->Serve("gone", "", 404), 3}, Format(texts::kUpdateDownloadFailed, "2.txt")},
      // 200,000 bytes announced in the header and the manifest, the connection broken after 50,000.
      {"cut short", {"2.txt", "2.0", folder_->Serve("cut", std::string(200000, 'c'), 200, 0, 50000), 200000},
       Format(texts::kUpdateDownloadFailed, "2.txt")},
      {"unsigned module", File("2.dll", "MZ not signed"), Format(texts::kUpdateVerifyFailed, "2.dll")},
  };
  if (!SignedFolder().empty()) {
    cases.push_back({"foreign-signed module", File("2.dll", Read(SignedFolder() + "\\foreign.dll")),
                     Format(texts::kUpdateVerifyFailed, "2.dll")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Offer({File("1.txt", "one"), c.second, File("3.txt", "three")});
    auto before = Snapshot(prog());
    Process renova = StartAndAnswer(IDYES);
    ExpectBoxAndEnd(renova, c.text, texts::kCaptionError);
    EXPECT_EQ(Snapshot(prog()), before);
  }
}

TEST_F(Renova, CancelDuringTheSecondOfThreeShowsNoBoxAndInstallsNothing) {
  folder_->StartProgram("Duskwall.exe");
  Offer({File("1.txt", "one"), {"2.bin", "2.0", folder_->Serve("2.bin", std::string(4096 * 300, 'x'), 200, 40), 4096 * 300},
         File("3.txt", "three")});
  auto before = Snapshot(prog());
  Process renova = StartAndAnswer(IDYES);
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dlg = WindowOf(renova.id(), kDialogCaption)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] {
    return WindowText(GetDlgItem(dlg, 1004)) == Format(texts::kUpdateOverall, 2, 3) &&
           WindowText(GetDlgItem(dlg, 1003)).rfind("正在下载更新软件包[2.bin],大小为", 0) == 0 &&
           SendMessageW(GetDlgItem(dlg, 1001), PBM_GETPOS, 0, 0) >= 5;
  }));
  SaveScreenshot("renova-downloading");
  PostMessageW(dlg, WM_CLOSE, 0, 0);  // Alt+F4 asks like the button
  MessageBoxInfo confirm = WaitForBox(renova.id());
  EXPECT_EQ(confirm.text, texts::kConfirmCancel);
  EXPECT_EQ(confirm.caption, texts::kCaptionHint);
  ASSERT_TRUE(confirm.hwnd);
  Click(confirm.hwnd, IDYES);
  WaitFor([&] { return !IsWindow(confirm.hwnd); });
  bool sawBox = false;
  EXPECT_TRUE(WaitFor([&] {
    sawBox = sawBox || FindMessageBox(renova.id()).hwnd != nullptr;
    return !renova.running();
  }));
  EXPECT_FALSE(sawBox) << "a cancel shows nothing more";
  EXPECT_EQ(Snapshot(prog()), before);
  EXPECT_TRUE(WaitFor([&] { return folder_->SuiteLog().find(Restart("Duskwall.exe")) != std::string::npos; }))
      << "the stopped host is started again";
}

TEST_F(Renova, ACancelEndsWithinTwoSecondsOfThePressWhenTheServerHasGoneSilent) {
  std::string silent = "/t/updaters/silent-" + std::to_string(GetTickCount());
  StandinRequest("PUT", "/__answer?path=" + silent + "&delay_ms=60000", "late");
  Offer({File("1.txt", "one"), {"2.txt", "2.0", StandinBase() + silent, 4}});
  Process renova = StartAndAnswer(IDYES);
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dlg = WindowOf(renova.id(), kDialogCaption);
    return dlg && WindowText(GetDlgItem(dlg, 1004)) == Format(texts::kUpdateOverall, 2, 2);
  }));
  Click(dlg, 1000);
  MessageBoxInfo confirm = WaitForBox(renova.id());
  ASSERT_TRUE(confirm.hwnd);
  auto pressed = steady_clock::now();
  Click(confirm.hwnd, IDYES);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(dlg); }));
  auto took = duration_cast<milliseconds>(steady_clock::now() - pressed);
  std::printf("a confirmed cancel: the dialog gone %d ms after the press of Yes\n", static_cast<int>(took.count()));
  EXPECT_LT(took, milliseconds(2000)) << "gone within 2 s of the press, the box's and the dialog's own ends included";
  EXPECT_TRUE(renova.Wait(seconds(20)));
  EXPECT_FALSE(files::Exists(prog() + "1.txt"));
}

TEST_F(Renova, MessagesFromAnyProcessNeitherCrashItNorInstallBeforeTheWorkerHasEnded) {
  std::string big(4096 * 100, 'x');
  Offer({File("1.txt", "one"), {"2.bin", "2.0", folder_->Serve("2.bin", big, 200, 40), static_cast<int>(big.size())}});
  Process renova = StartAndAnswer(IDYES);
  HWND dlg = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dlg = WindowOf(renova.id(), kDialogCaption);
    return dlg && WindowText(GetDlgItem(dlg, 1003)).rfind("正在下载更新软件包[2.bin]", 0) == 0;
  }));
  // While the worker still downloads: "finished, all staged", a text whose pointer nobody made,
  // and "the worker could not start".
  PostMessageW(dlg, WM_USER + 213, 1, 0);
  PostMessageW(dlg, WM_APP + 1, 1003, 0x10);
  PostMessageW(dlg, WM_APP + 3, 0, 0);
  ExpectBoxAndEnd(renova, texts::kUpdateDone, texts::kCaptionSuccess);
  EXPECT_EQ(Read(prog() + "1.txt"), "one");
  EXPECT_EQ(Read(prog() + "2.bin"), big) << "installed once the whole file had arrived";
}

TEST_F(Renova, AnInstallCutShortIsPutBackOnlyWhileTheSuiteIsClosed) {
  // What an install cut short leaves: a.txt replaced with its original kept, the new manifest not
  // yet renamed in.
  auto cutShort = [&](const std::string& kept) {
    files::CreateFolders(prog() + "_lumora_kept");
    files::WriteAll(prog() + "_lumora_kept\\a.txt", kept);
    files::WriteAll(prog() + "a.txt", "half-installed a");
    files::WriteAll(prog() + "version.xml.new", "<files/>");
    files::WriteAll(prog() + "_lumora_kept.log", "K a.txt\n");
  };
  cutShort("old a");
  folder_->StartProgram("Lumora.exe");
  Offer({File("a.txt", "new a")});
  auto interrupted = Snapshot(prog());
  Process renova = StartAndAnswer(IDNO);
  EXPECT_TRUE(renova.Wait(seconds(30)));
  EXPECT_EQ(Snapshot(prog()), interrupted) << "nothing is put back under the running main program";

  renova = StartAndAnswer(IDYES);  // closes the suite, then puts back and installs
  ExpectBoxAndEnd(renova, texts::kUpdateDone, texts::kCaptionSuccess);
  EXPECT_EQ(Read(prog() + "a.txt"), "new a");
  EXPECT_FALSE(files::Exists(prog() + "_lumora_kept"));
  EXPECT_FALSE(files::Exists(prog() + "_lumora_kept.log"));
  EXPECT_FALSE(files::Exists(prog() + "version.xml.new"));

  // The main program it started again is ended before the next start, and so is any suite
  // stand-in an earlier test's updater started again after that test had ended its suite.
  EXPECT_TRUE(WaitFor([] { return StartTimeOf(protocol::kPropMain) != 0; }));
  EXPECT_TRUE(WaitFor([] {
    SuiteFolder::EndSuite();
    for (const wchar_t* identity :
         {protocol::kPropMain, protocol::kPropHost, protocol::kPropMiniBrowser, protocol::kPropClip}) {
      if (!win::FindSuiteWindows(identity).empty()) return false;
    }
    return true;
  }));
  cutShort("new a, as installed");
  renova = Process::Start(prog() + "Renova.exe");  // nothing newer: it ends by itself
  EXPECT_TRUE(renova.Wait(seconds(30)));
  EXPECT_EQ(Read(prog() + "a.txt"), "new a, as installed") << "with the suite closed it is put back at once";
  EXPECT_FALSE(files::Exists(prog() + "_lumora_kept.log"));
}

TEST_F(Renova, AFileHeldOpenFailsTheMoveLeavesTheFolderAsItWasAndIsOfferedAgain) {
  files::WriteAll(prog() + "held.dat", "old held");
  Offer({File("a.txt", "new a"), File("held.dat", "new held"), File("z.txt", "new z")});
  HANDLE held = CreateFileW(W(prog() + "held.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto before = Snapshot(prog());
  Process renova = StartAndAnswer(IDYES);
  ExpectBoxAndEnd(renova, texts::kUpdateMoveFailed, texts::kCaptionError);
  EXPECT_EQ(Snapshot(prog()), before) << "byte-identical";
  CloseHandle(held);
  renova = StartAndAnswer(IDNO);  // the same update is offered again
  EXPECT_TRUE(renova.Wait(seconds(30)));
}

TEST_F(Renova, AProgramThatTakesTwoSecondsToEndIsWaitedFor) {
  files::WriteAll(prog() + "data.dat", "old data");
  folder_->StartProgram("Lumora.exe", "--exit-delay 2000 --hold \"" + prog() + "data.dat\"");
  Offer({File("data.dat", "new data")});
  Process renova = StartAndAnswer(IDYES);
  ExpectBoxAndEnd(renova, texts::kUpdateDone, texts::kCaptionSuccess);
  EXPECT_EQ(Read(prog() + "data.dat"), "new data");
}

// Run by scripts/test.sh inside a mount namespace where LUMORA_READONLY_PROG is a read-only bind
// mount: Wine then gets ERROR_ACCESS_DENIED as a Program Files folder gives a user.
TEST(RenovaReadOnly, WithoutWriteRightsItSaysSoClosesNothingAndDownloadsNothing) {
  LUMORA_NEEDS_STANDIN();
  const char* ro = std::getenv("LUMORA_READONLY_PROG");
  if (!ro || !*ro) GTEST_SKIP() << "LUMORA_READONLY_PROG is not set (the read-only stage of scripts/test.sh)";
  SuiteFolder folder(std::string(ro) + "\\");
  folder.StartProgram("Lumora.exe");
  folder.SetManifest("/v2/update.php", {{"a.txt", "2.0", folder.Serve("a.txt", "new a"), 5}});
  Process renova = Process::Start(folder.prog() + "Renova.exe");
  MessageBoxInfo prompt = WaitForBox(renova.id());
  ASSERT_TRUE(prompt.hwnd);
  Click(prompt.hwnd, IDYES);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(prompt.hwnd); }));
  MessageBoxInfo box = WaitForBox(renova.id());
  EXPECT_EQ(box.text, kNoRights);
  EXPECT_EQ(box.caption, texts::kCaptionError);
  if (box.hwnd) PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(renova.Wait(seconds(30)));
  EXPECT_EQ(folder.SuiteLog().find("quit"), std::string::npos) << "nothing closed";
  std::string requests = folder.ServerRequests();
  EXPECT_EQ(Count(requests, "\n"), 1) << "only the manifest\n" << requests;
  EXPECT_FALSE(files::Exists(folder.prog() + "a.txt"));
}

}  // namespace
}  // namespace lumora::test
