// The all-or-nothing install into the program folder, against the file seam of each platform.
#include "packages/install.h"

#include <gtest/gtest.h>

#include <map>

#include "base/files.h"
#include "base/paths.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

using test::Read;

// Every file and folder under root with its contents ("<dir>" for folders), for byte-identical
// comparisons.
std::map<std::string, std::string> Snapshot(const std::string& root, const std::string& rel = "") {
  std::map<std::string, std::string> out;
  for (const files::Entry& e : files::List(rel.empty() ? root : JoinPath(root, rel))) {
    std::string child = rel.empty() ? e.name : rel + "\\" + e.name;
    if (e.isFolder) {
      out[child] = "<dir>";
      auto inner = Snapshot(root, child);
      out.insert(inner.begin(), inner.end());
    } else {
      out[child] = Read(JoinPath(root, child));
    }
  }
  return out;
}

UpdateItem Version(const std::string& v) {
  UpdateItem item;
  item.version = v;
  item.url = "http://s/x";
  item.size = 1;
  return item;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("prog\\Lumora.exe", "old main");
    dir_.Write("prog\\Templates\\old\\t.html", "old template");
    dir_.Write("prog\\Renova.exe", "running updater");
    local_["Lumora.exe"] = Version("1.0");
    WriteLocalManifest(Manifest(), local_);
    manifestBefore_ = Read(Manifest());
  }
  std::string Prog() const { return dir_ / "prog"; }
  std::string Staging() const { return dir_ / "_lumora"; }
  std::string Manifest() const { return dir_ / "prog\\version.xml"; }
  // Stages a file and lists it as verified.
  void Stage(const std::string& rel, const std::string& data) { verified_.push_back(dir_.Write("_lumora\\" + rel, data)); }

  test::TempDir dir_;
  ManifestMap local_, updates_;
  std::vector<std::string> verified_;
  std::string manifestBefore_;
};

TEST_F(Install, SwapsInTheVerifiedFilesAndRecordsTheirVersions) {
  Stage("Lumora.exe", "new main");
  Stage("Templates\\new\\img\\p.png", "new picture");
  Stage("renova.EXE", "new updater");
  dir_.Write("_lumora\\stray.dll", "not verified");
  updates_["Lumora.exe"] = Version("2.0");
  updates_["Templates\\"] = Version("1.1");
  updates_["renova.EXE"] = Version("3.0");

  ASSERT_EQ(InstallStagedFiles(Staging(), verified_, Prog(), updates_, local_, Manifest()), InstallResult::Installed);
  EXPECT_EQ(Read(Prog() + "\\Lumora.exe"), "new main");
  EXPECT_EQ(Read(Prog() + "\\Templates\\old\\t.html"), "old template") << "folders merge";
  EXPECT_EQ(Read(Prog() + "\\Templates\\new\\img\\p.png"), "new picture");
  EXPECT_EQ(Read(Prog() + "\\Renova.exe"), "running updater") << "the running updater is never touched";
  EXPECT_EQ(Read(Prog() + "\\Renovalt.exe"), "new updater") << "it arrives for the host to swap in";
  EXPECT_FALSE(files::Exists(Prog() + "\\stray.dll")) << "only the verified list is installed";
  EXPECT_FALSE(files::Exists(Prog() + "\\" + kInstallKeptFolder));
  EXPECT_FALSE(files::Exists(Prog() + "\\" + kInstallJournal));
  EXPECT_FALSE(files::Exists(Manifest() + kPendingManifestSuffix));

  ManifestMap written;
  ReadLocalManifest(Manifest(), written);
  EXPECT_EQ(written.size(), 3u);
  EXPECT_EQ(written.at("Lumora.exe").version, "2.0");
  EXPECT_EQ(written.at("renova.EXE").version, "3.0") << "recorded under the manifest's own path";
  EXPECT_EQ(written.count("Renovalt.exe"), 0u);
  EXPECT_EQ(local_.size(), 3u);
}

TEST_F(Install, AFailureAnywherePutsBackExactlyWhatWasThere) {
  // The files are installed in this order; a folder standing where one of them is due fails it.
  const char* order[] = {"Lumora.exe", "Templates\\new\\t.html", "zz\\last.txt"};
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(order[failing]);
    files::DeleteTree(Staging());
    verified_.clear();
    Stage("Lumora.exe", "new main");
    Stage("Templates\\new\\t.html", "new template");
    Stage("zz\\last.txt", "last");
    files::DeleteTree(Prog() + "\\zz");
    files::DeleteTree(Prog() + "\\Templates\\new");
    if (failing == 0) {
      files::DeleteTree(Prog() + "\\Lumora.exe");
      files::CreateFolders(Prog() + "\\Lumora.exe");
    } else {
      files::DeleteTree(Prog() + "\\Lumora.exe");
      files::WriteAll(Prog() + "\\Lumora.exe", "old main");
      files::CreateFolders(Prog() + "\\" + order[failing]);
    }
    updates_.clear();
    updates_["Lumora.exe"] = Version("2.0");
    auto before = Snapshot(Prog());
    ManifestMap local = local_;

    EXPECT_EQ(InstallStagedFiles(Staging(), verified_, Prog(), updates_, local, Manifest()), InstallResult::MoveFailed);
    EXPECT_EQ(Snapshot(Prog()), before) << "byte-identical, no kept copies or journal left";
    EXPECT_EQ(Read(Manifest()), manifestBefore_);
    EXPECT_EQ(local.size(), local_.size());
    EXPECT_EQ(local.at("Lumora.exe").version, "1.0");
  }
}

TEST_F(Install, ARunAfterAnInstallCutShortRestoresOrFinishesIt) {
  // Cut short before the commit: one file swapped, one added, the third never reached.
  dir_.Write("prog\\" + std::string(kInstallKeptFolder) + "\\Lumora.exe", "old main");
  dir_.Write("prog\\Lumora.exe", "new main");
  dir_.Write("prog\\Templates\\new\\t.html", "new template");
  dir_.Write("prog\\version.xml.new", "<files/>");
  dir_.Write("prog\\" + std::string(kInstallJournal),
             "K Lumora.exe\nF Templates\\new\nA Templates\\new\\t.html\nA never.txt\nK half-writ");
  dir_.Write("prog\\never.txt", "");
  files::DeleteTree(Prog() + "\\never.txt");
  EXPECT_TRUE(RecoverInterruptedInstall(Prog(), Manifest()));
  EXPECT_EQ(Read(Prog() + "\\Lumora.exe"), "old main");
  EXPECT_FALSE(files::Exists(Prog() + "\\Templates\\new"));
  EXPECT_EQ(Read(Prog() + "\\Templates\\old\\t.html"), "old template");
  EXPECT_EQ(Read(Manifest()), manifestBefore_);
  EXPECT_EQ(test::Names(Prog()), (std::vector<std::string>{"Lumora.exe", "Renova.exe", "Templates", "version.xml"}));

  // Cut short after the commit (the new manifest renamed in): the new files stay, the kept go.
  dir_.Write("prog\\" + std::string(kInstallKeptFolder) + "\\Lumora.exe", "old main");
  dir_.Write("prog\\Lumora.exe", "new main");
  dir_.Write("prog\\" + std::string(kInstallJournal), "K Lumora.exe\n");
  EXPECT_TRUE(RecoverInterruptedInstall(Prog(), Manifest()));
  EXPECT_EQ(Read(Prog() + "\\Lumora.exe"), "new main");
  EXPECT_EQ(test::Names(Prog()), (std::vector<std::string>{"Lumora.exe", "Renova.exe", "Templates", "version.xml"}));
}

TEST_F(Install, AFailedRecoveryKeepsTheOldProgramAndInstallsNothing) {
  // An install cut short after Lumora.exe was kept and replaced; since then a folder stands where
  // the kept file must go back, so it cannot be undone yet.
  dir_.Write("prog\\" + std::string(kInstallKeptFolder) + "\\Lumora.exe", "old main");
  files::DeleteTree(Prog() + "\\Lumora.exe");
  dir_.Write("prog\\Lumora.exe\\in-the-way.txt", "x");
  dir_.Write("prog\\version.xml.new", "<files/>");
  dir_.Write("prog\\" + std::string(kInstallJournal), "K Lumora.exe\n");
  auto before = Snapshot(Prog());
  Stage("a.txt", "new a");
  updates_["a.txt"] = Version("2.0");
  ManifestMap local = local_;

  EXPECT_EQ(InstallStagedFiles(Staging(), verified_, Prog(), updates_, local, Manifest()), InstallResult::RecoveryFailed);
  EXPECT_EQ(Snapshot(Prog()), before) << "the kept original, the journal and the pending manifest all stay";
  EXPECT_EQ(local.size(), local_.size());
  EXPECT_FALSE(RecoverInterruptedInstall(Prog(), Manifest()));
  EXPECT_EQ(Snapshot(Prog()), before);

  files::DeleteTree(Prog() + "\\Lumora.exe");  // once the obstacle is gone, the next run recovers
  EXPECT_TRUE(RecoverInterruptedInstall(Prog(), Manifest()));
  EXPECT_EQ(Read(Prog() + "\\Lumora.exe"), "old main");
  EXPECT_EQ(Read(Manifest()), manifestBefore_);
  EXPECT_EQ(test::Names(Prog()), (std::vector<std::string>{"Lumora.exe", "Renova.exe", "Templates", "version.xml"}));
}

TEST_F(Install, OneTargetListedTwiceIsRefusedBeforeAnythingMoves) {
  struct Case {
    const char* label;
    std::vector<std::string> staged;  // written into the staging folder unless listed only
    std::vector<std::string> listedOnly;
  };
  const Case cases[] = {
      {"letter case", {"Lumora.exe", "lumora.EXE"}, {}},
      {"a leading separator", {"Lumora.exe", "\\Lumora.exe"}, {}},
      {"slashes, doubled separators and a trailing dot", {"Menu\\x.dll"}, {"Menu/x.dll", "Menu\\\\x.dll."}},
      {"the updater under its installed name", {"Renova.exe"}, {"Renovalt.exe"}},
      {"a file where a folder is due", {"Menu\\x.dll"}, {"menu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    files::DeleteTree(Staging());
    verified_.clear();
    for (const std::string& rel : c.staged) Stage(rel, "new " + rel);
    for (const std::string& rel : c.listedOnly) verified_.push_back(Staging() + "\\" + rel);
    updates_.clear();
    updates_["Lumora.exe"] = Version("2.0");
    auto before = Snapshot(Prog());
    ManifestMap local = local_;
    EXPECT_EQ(InstallStagedFiles(Staging(), verified_, Prog(), updates_, local, Manifest()), InstallResult::MoveFailed);
    EXPECT_EQ(Snapshot(Prog()), before);
    EXPECT_EQ(local.at("Lumora.exe").version, "1.0");
  }
}

#ifdef _WIN32
// Windows folds letters beyond ASCII as well, which the target key does not: such a pair reaches
// the kept original a second time, and the install must fail there rather than replace it.
TEST_F(Install, APairTheKeyMissesStillNeverReplacesAKeptFile) {
  dir_.Write("prog\\Ä.txt", "old");
  if (Read(Prog() + "\\ä.txt") != "old") GTEST_SKIP() << "this file system tells Ä and ä apart";
  Stage("Ä.txt", "new");
  verified_.push_back(Staging() + "\\ä.txt");  // the same staged file, named the other way
  updates_["Ä.txt"] = Version("2.0");
  auto before = Snapshot(Prog());
  EXPECT_EQ(InstallStagedFiles(Staging(), verified_, Prog(), updates_, local_, Manifest()), InstallResult::MoveFailed);
  EXPECT_EQ(Snapshot(Prog()), before);
}
#endif

TEST_F(Install, WriteChecksCoverTheProgramFolderAndTheFoldersWrittenInto) {
  updates_["Templates\\old\\x.html"] = Version("1");
  updates_["Templates\\new\\deep\\y.html"] = Version("1");
  updates_["Menu\\"] = Version("1");
  updates_["a.dll"] = Version("1");
  std::vector<std::string> folders = FoldersWrittenInto(Prog(), updates_);
  std::vector<std::string> rel;
  for (const std::string& f : folders) rel.push_back(f.substr(Prog().size()));
  EXPECT_EQ(rel, (std::vector<std::string>{"", "\\Templates", "\\Templates\\old"}))
      << "the deepest existing folder on each way, each once";
  EXPECT_TRUE(CanCreateFileIn(Prog()));
  EXPECT_EQ(test::Names(Prog()), (std::vector<std::string>{"Lumora.exe", "Renova.exe", "Templates", "version.xml"}));
  EXPECT_FALSE(CanCreateFileIn(Prog() + "\\missing"));
}

}  // namespace
}  // namespace lumora
