// Downloads and staging against the stand-in of the maker's server: the same cases for the
// platform's download service under Wine and for libcurl natively.
#include <gtest/gtest.h>

#include <atomic>

#include "packages/download.h"
#include "base/files.h"
#include "packages/manifest.h"
#include "base/paths.h"
#include "packages/pending_updates.h"
#include "packages/staging.h"
#include "base/text.h"
#include "tests/support/standin_client.h"
#include "tests/support/zip_builder.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

using test::Names;
using test::Read;

// Every test scripts its own paths, so runs against one server never meet.
std::string Unique(const std::string& name) {
  static std::atomic<unsigned> n{0};
  return "/t/packages/" + std::to_string(reinterpret_cast<uintptr_t>(&n) & 0xFFFF) + "-" + std::to_string(n++) + "-" + name;
}

UpdateItem Item(const std::string& url, int size, bool zip = false, const std::string& md5 = "") {
  UpdateItem item;
  item.version = "1.0";
  item.url = url;
  item.size = size;
  item.zip = zip;
  item.md5 = md5;
  return item;
}

TEST(DownloadSeam, DownloadsReportsProgressAndFailsCleanly) {
  LUMORA_NEEDS_STANDIN();
  test::TempDir dir;
  std::string body(100000, 'd');
  std::string path = Unique("body.bin");
  ASSERT_TRUE(test::StandinAnswer(path, body));
  uint32_t lastProgress = 0, lastMaximum = 0;
  std::string target = dir / "out.bin";
  ASSERT_TRUE(net::DownloadToFile(test::StandinBase() + path, target, [&](uint32_t p, uint32_t m) {
    lastProgress = p;
    if (m) lastMaximum = m;
    return true;
  }));
  EXPECT_EQ(Read(target), body);
  EXPECT_EQ(lastMaximum, body.size());
  EXPECT_EQ(lastProgress, body.size());

  net::RemoveFromUrlCache(test::StandinBase() + path);
  EXPECT_TRUE(net::DownloadToFile(test::StandinBase() + path, dir / "plain.bin")) << "without a callback";

  // The platform's download service may call a broken connection a complete download.
  std::string cut = Unique("cut.bin");
  ASSERT_TRUE(test::StandinAnswer(cut, std::string(200000, 'c'), 200, 0, 50000));
  EXPECT_FALSE(net::DownloadToFile(test::StandinBase() + cut, dir / "cut.bin")) << "fewer bytes than announced";
  EXPECT_FALSE(files::Exists(dir / "cut.bin"));

  std::string missing = Unique("missing.bin");
  ASSERT_TRUE(test::StandinAnswer(missing, "not here", 404));
  EXPECT_FALSE(net::DownloadToFile(test::StandinBase() + missing, dir / "404.bin"));
  EXPECT_FALSE(files::Exists(dir / "404.bin"));
}

TEST(DownloadSeam, CallbackAbortsMidDownload) {
  LUMORA_NEEDS_STANDIN();
  test::TempDir dir;
  std::string path = Unique("slow.bin");
  ASSERT_TRUE(test::StandinAnswer(path, std::string(4096 * 40, 's'), 200, 50));
  int calls = 0;
  bool ok = net::DownloadToFile(test::StandinBase() + path, dir / "slow.bin", [&](uint32_t p, uint32_t) {
    ++calls;
    return p == 0;  // abort once data flows
  });
  EXPECT_FALSE(ok);
  EXPECT_GT(calls, 0);
  EXPECT_FALSE(files::Exists(dir / "slow.bin"));
}

class Staging : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::StandinAddress().empty()) GTEST_SKIP() << "LUMORA_TEST_SERVER is not set (the stand-in server)";
    settings_.stagingFolder = dir_ / "_lumora";
    settings_.packagePath = dir_ / "_lumora.zip";
    settings_.publisher = "Lumora Software";
  }
  std::string Serve(const std::string& name, const std::string& body, int status = 200, int chunkDelay = 0,
                    long long dropAfter = -1) {
    std::string path = Unique(name);
    EXPECT_TRUE(test::StandinAnswer(path, body, status, chunkDelay, dropAfter));
    return test::StandinBase() + path;
  }
  std::string Staged(const std::string& relative) { return JoinPath(settings_.stagingFolder, relative); }

  test::TempDir dir_;
  StageSettings settings_;
};

TEST_F(Staging, StagesFilesAndPackagesWithProgressAndUpperCaseDigest) {
  ManifestMap updates;
  std::string a = "alpha contents";
  std::string upperDigest = AsciiUpper(FileMd5(dir_.Write("digest.txt", a)).hex);
  updates["bin\\a.txt"] = Item(Serve("a.txt", a), static_cast<int>(a.size()), false, upperDigest);
  std::string one = test::BuildZip({test::File("whatever-name.bin", "single entry", true)});
  updates["bin\\b.dat"] = Item(Serve("b.zip", one), static_cast<int>(one.size()), true);
  std::string tree = test::BuildZip({test::Folder("img/"), test::File("img/p.png", "png"), test::File("t.html", "page")});
  updates["Templates\\"] = Item(Serve("tree.zip", tree), static_cast<int>(tree.size()), true);
  updates["Templates\\"].desc = "模板包";

  std::vector<std::string> entries, staged;
  uint32_t sawTotal = 0, sawDoneAtLast = 0;
  StageObserver o;
  o.onEntry = [&](int k, int n, const std::string& name) { entries.push_back(std::to_string(k) + "/" + std::to_string(n) + " " + name); };
  o.onStaged = [&](const std::string& name) { staged.push_back(name); };
  o.onProgress = [&](const StageProgress& p) {
    sawTotal = p.totalBytes;
    sawDoneAtLast = p.doneBytes;
    return true;
  };
  StageResult r = StageUpdates(updates, settings_, o);
  ASSERT_EQ(r.failure, StageFailure::None) << r.name;
  EXPECT_EQ(r.staged, 3);
  EXPECT_EQ(entries, (std::vector<std::string>{"1/3 模板包", "2/3 bin\\a.txt", "3/3 bin\\b.dat"}))
      << "key order ('T' before 'b'); the description names an entry when it has one";
  EXPECT_EQ(staged.size(), 3u);
  EXPECT_EQ(sawTotal, a.size() + one.size() + tree.size());
  EXPECT_EQ(sawDoneAtLast, tree.size() + a.size()) << "the last download sees the earlier entries done";
  EXPECT_EQ(Read(Staged("bin\\a.txt")), a);
  EXPECT_EQ(Read(Staged("bin\\b.dat")), "single entry");
  EXPECT_EQ(Read(Staged("Templates\\img\\p.png")), "png");
  EXPECT_EQ(Read(Staged("Templates\\t.html")), "page");
}

TEST_F(Staging, FailuresStopAtTheEntryWithItsKind) {
  std::string good = Serve("good.txt", "good");
  struct Case {
    const char* label;
    std::string path;
    UpdateItem item;
    StageFailure failure;
  };
  std::string twoEntries = test::BuildZip({test::File("x", "1"), test::File("y", "2")});
  std::string traversal = test::BuildZip({test::File("../../escape.txt", "out")});
  std::string damaged = test::BuildZip({[] {
    test::ZipSpec s = test::File("d.txt", std::string(5000, 'q'), true);
    s.crc = 1234;
    return s;
  }()});
  const Case cases[] = {
      {"folder path without a package", "Menu\\", Item(good, 4), StageFailure::ReadError},
      {"path climbing out", "..\\evil.txt", Item(good, 4), StageFailure::ReadError},
      {"path naming a drive", "C:\\evil.txt", Item(good, 4), StageFailure::ReadError},
      {"404", "f.txt", Item(Serve("gone", "x", 404), 4), StageFailure::Download},
      {"connection broken mid-file", "f.txt",
       Item(Serve("cut", std::string(200000, 'c'), 200, 0, 50000), 200000), StageFailure::Download},
      {"fewer bytes than its size", "f.txt", Item(good, 5), StageFailure::Download},
      {"digest differs", "f.txt", Item(good, 4, false, "00000000000000000000000000000000"), StageFailure::Md5},
      {"two entries for one file", "f.dll", Item(Serve("two.zip", twoEntries), 4, true), StageFailure::Verify},
      {"entry climbing out", "pkg\\", Item(Serve("trav.zip", traversal), 4, true), StageFailure::Verify},
      {"crc mismatch", "pkg\\", Item(Serve("crc.zip", damaged), 4, true), StageFailure::Verify},
      {"not a zip", "pkg\\", Item(good, 4, true), StageFailure::Verify},
      {"unsigned module", "bin\\tool.dll", Item(Serve("tool.dll", "MZ unsigned"), 4), StageFailure::Verify},
  };
  for (const Case& c : cases) {
    ManifestMap updates;
    updates["0first.txt"] = Item(good, 4);
    updates[c.path] = c.item;
    StageResult r = StageUpdates(updates, settings_, StageObserver());
    EXPECT_EQ(r.failure, c.failure) << c.label;
    EXPECT_EQ(r.staged, c.path < std::string("0first.txt") ? 0 : 1) << c.label;
    EXPECT_FALSE(files::Exists(dir_ / "escape.txt")) << c.label;
    EXPECT_FALSE(files::Exists(dir_ / "evil.txt")) << c.label;
  }
}

TEST_F(Staging, TwoEntriesThatStageOneFileAreRefused) {
  std::string withX = test::BuildZip({test::File("x.dll.txt", "from the package"), test::File("y.txt", "y")});
  struct Case {
    const char* label;
    std::string first, second;
    UpdateItem firstItem;
  };
  const Case cases[] = {
      {"letter case", "Lumora.txt", "lumora.TXT", Item(Serve("l.txt", "main"), 4)},
      {"a leading separator", "\\a.txt", "a.txt", Item(Serve("a.txt", "aaaa"), 4)},
      {"a folder package and a file inside it", "Menu\\", "Menu\\x.dll.txt", Item(Serve("menu.zip", withX), 1, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ManifestMap updates;
    updates[c.first] = c.firstItem;
    updates[c.second] = Item(Serve("second.txt", "second"), 6);
    StageResult r = StageUpdates(updates, settings_, StageObserver());
    EXPECT_EQ(r.failure, StageFailure::ReadError);
    EXPECT_EQ(r.staged, 1);
  }
}

TEST_F(Staging, ListsOnlyWhatPassedAndNeverKeepsLeftoversOrRefusedModules) {
  dir_.Write("_lumora\\left-over.dll", "from an earlier run");
  ManifestMap updates;
  updates["a.txt"] = Item(Serve("a.txt", "a"), 1);
  std::string tree = test::BuildZip({test::File("t.html", "page"), test::Folder("sub/"), test::File("sub/p.png", "png")});
  updates["Templates\\"] = Item(Serve("tree.zip", tree), 1, true);
  StageResult r = StageUpdates(updates, settings_, StageObserver());
  ASSERT_EQ(r.failure, StageFailure::None);
  EXPECT_EQ(r.files, (std::vector<std::string>{Staged("Templates\\t.html"), Staged("Templates\\sub\\p.png"),
                                               Staged("a.txt")}))
      << "key order, then the package's order";
  EXPECT_FALSE(files::Exists(Staged("left-over.dll")));

  updates["b.dll"] = Item(Serve("b.dll", "MZ unsigned"), 1);
  r = StageUpdates(updates, settings_, StageObserver());
  EXPECT_EQ(r.failure, StageFailure::Verify);
  EXPECT_FALSE(files::Exists(Staged("b.dll"))) << "a refused module is deleted at once";

  settings_.stagingFolder = dir_.Write("a-file", "x") + "\\_lumora";
  EXPECT_EQ(StageUpdates(updates, settings_, StageObserver()).failure, StageFailure::ReadError)
      << "a staging folder that cannot be made fails before any download";
}

TEST_F(Staging, CancelDuringTheSecondOfThreeDownloads) {
  ManifestMap updates;
  updates["1.txt"] = Item(Serve("1.txt", "one"), 3);
  updates["2.bin"] = Item(Serve("2.bin", std::string(4096 * 40, 'x'), 200, 50), 4096 * 40);
  updates["3.txt"] = Item(Serve("3.txt", "three"), 5);
  std::atomic<int> cancel{0};
  StageObserver o;
  o.cancelled = [&] { return cancel.load() != 0; };
  o.onProgress = [&](const StageProgress& p) {
    if (p.doneEntries == 1 && p.progress > 0) cancel.exchange(1);
    return cancel.load() == 0;
  };
  StageResult r = StageUpdates(updates, settings_, o);
  EXPECT_EQ(r.failure, StageFailure::Cancelled);
  EXPECT_EQ(r.staged, 1);
  EXPECT_EQ(Read(Staged("1.txt")), "one");
  EXPECT_FALSE(files::Exists(Staged("3.txt")));
}

TEST_F(Staging, MenuUpdateWritesItsManifestOnlyWhenEverythingStaged) {
  std::string program = dir_ / "prog";
  files::CreateFolders(program + "\\Menu");
  std::string temp = dir_ / "temp";
  files::CreateFolders(temp);
  auto manifest = [&](const std::string& second) {
    return "<?xml version=\"1.0\" encoding=\"gb2312\"?><files>"
           "<file><path>a.swf</path><version>1.0</version><url>" + Serve("a.swf", "movie a") + "</url><size>7</size></file>"
           "<file><path>b.swf</path><version>1.0</version><url>" + second + "</url><size>7</size></file>"
           "<file><path>img/c.png</path><version>1.0</version><url>" + Serve("c.png", "pic c") + "</url><size>5</size></file>"
           "</files>";
  };
  std::string failing = Serve("menu-fail.xml", manifest(Serve("b-missing", "", 404)));
  EXPECT_EQ(RunMenuUpdate(program, temp, failing, "Lumora Software"), MenuUpdateResult::StagingFailed);
  EXPECT_EQ(Read(program + "\\Ravelin\\a.swf"), "movie a");
  EXPECT_FALSE(files::Exists(program + "\\Ravelin\\version.xml"));
  EXPECT_FALSE(files::Exists(program + "\\Ravelin\\img\\c.png"));
  EXPECT_TRUE(files::List(temp).empty()) << "temporary files are removed";

  FinishPendingUpdates(program);
  EXPECT_TRUE(files::List(program + "\\Menu").empty()) << "a partial staging is never moved";

  std::string working = Serve("menu-ok.xml", manifest(Serve("b.swf", "movie b")));
  EXPECT_EQ(RunMenuUpdate(program, temp, working, "Lumora Software"), MenuUpdateResult::Staged);
  ManifestMap staged;
  ReadLocalManifest(program + "\\Ravelin\\version.xml", staged);
  EXPECT_EQ(staged.size(), 3u);
  EXPECT_EQ(staged.count("img\\c.png"), 1u);

  EXPECT_TRUE(FinishPendingUpdates(program).menuMoved);
  EXPECT_EQ(Read(program + "\\Menu\\img\\c.png"), "pic c");
  EXPECT_EQ(RunMenuUpdate(program, temp, working, "Lumora Software"), MenuUpdateResult::NothingNewer);
  EXPECT_EQ(RunMenuUpdate(program, temp, Serve("nothing", "", 404), "Lumora Software"), MenuUpdateResult::NoManifest);
}

TEST(PendingUpdates, MovesACompleteMenuStagingAndSwapsTheUpdater) {
  test::TempDir dir;
  dir.Write("Ravelin\\version.xml", "new manifest");
  dir.Write("Ravelin\\main.swf", "new movie");
  dir.Write("Ravelin\\img\\b.png", "b");
  dir.Write("Menu\\main.swf", "old movie");
  dir.Write("Menu\\img\\a.png", "a");
  dir.Write("Renovalt.exe", "new updater");
  dir.Write("Renova.exe", "old updater");
  PendingResult r = FinishPendingUpdates(dir.path() + "\\");
  EXPECT_TRUE(r.menuMoved);
  EXPECT_TRUE(r.updaterSwapped);
  EXPECT_TRUE(files::List(dir / "Ravelin").empty());
  EXPECT_EQ(Read(dir / "Menu\\version.xml"), "new manifest");
  EXPECT_EQ(Read(dir / "Menu\\main.swf"), "new movie");
  EXPECT_EQ(Read(dir / "Menu\\img\\a.png"), "a");
  EXPECT_EQ(Read(dir / "Menu\\img\\b.png"), "b");
  EXPECT_EQ(Read(dir / "Renova.exe"), "new updater");
  EXPECT_FALSE(files::Exists(dir / "Renovalt.exe"));

  test::TempDir unmarked;
  unmarked.Write("Ravelin\\main.swf", "half");
  PendingResult none = FinishPendingUpdates(unmarked.path());
  EXPECT_FALSE(none.menuMoved);
  EXPECT_TRUE(files::IsFile(unmarked / "Ravelin\\main.swf"));
  EXPECT_FALSE(files::Exists(unmarked / "Menu"));
}

}  // namespace
}  // namespace lumora
