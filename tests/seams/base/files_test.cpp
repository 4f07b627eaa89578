// One table of file-operation cases for both sides of the seam.
#include <gtest/gtest.h>

#include <algorithm>
#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "base/win/shell_file_op.h"
#include "base/win/wstr.h"
#endif

#include "base/files.h"
#include "base/paths.h"
#include "tests/support/folder_link.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

using test::Names;
using test::Read;

// The order is by character with case folded, not by number: "10" comes before "9" because '1'
// sorts before '9', and "Gamma" falls between "beta" and "Mid". A plain byte comparison would put
// both capitalised names ahead of "alpha".
TEST(Files, ListsWithoutRegardToCaseAsThePlatformDoes) {
  test::TempDir dir;
  for (const char* n : {"zeta", "Mid", "beta", "10", "alpha", "9"}) dir.Write(n, "x");
  files::CreateFolders(dir / "Gamma");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"10", "9", "alpha", "beta", "Gamma", "Mid", "zeta"}));
  auto entries = files::List(dir.path());
  auto gamma = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.name == "Gamma"; });
  EXPECT_TRUE(gamma->isFolder);
  // The first entry is "10", a file holding the single byte "x".
  EXPECT_EQ(entries[0].size, 1u);
  EXPECT_TRUE(files::List(dir / "missing").empty());
}

TEST(Files, ChineseNamesRoundTrip) {
  test::TempDir dir;
  std::string path = dir.Write("照片 & 家.jpg", "data");
  EXPECT_TRUE(files::IsFile(path));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"照片 & 家.jpg"});
}

TEST(Files, CopyTreeCreatesThenMergesAndReplaces) {
  test::TempDir dir;
  // The two trees overlap on purpose: a.txt is in both with different text, img is in both with
  // different files, and s.txt is only in share. One copy after the other thus shows replacing,
  // merging and adding.
  dir.Write("tpl\\a.txt", "template a");
  dir.Write("tpl\\img\\p.png", "png");
  dir.Write("share\\a.txt", "shared a");
  dir.Write("share\\img\\q.png", "q");
  dir.Write("share\\s.txt", "s");
  std::string target = dir / "out";
  ASSERT_TRUE(files::CopyTree(dir / "tpl", target));
  EXPECT_EQ(Names(target), (std::vector<std::string>{"a.txt", "img"}));
  std::vector<std::string> sources;
  // The children of share are passed rather than share itself, so that a.txt, img and s.txt land
  // directly under target.
  for (const auto& e : files::List(dir / "share")) sources.push_back(dir / ("share\\" + e.name));
  ASSERT_TRUE(files::CopyInto(sources, target));
  EXPECT_EQ(Read(JoinPath(target, "a.txt")), "shared a") << "same-named files are replaced";
  EXPECT_EQ(Names(JoinPath(target, "img")), (std::vector<std::string>{"p.png", "q.png"})) << "folders merge";
  EXPECT_EQ(Read(JoinPath(target, "s.txt")), "s");
  EXPECT_EQ(Read(dir / "tpl\\a.txt"), "template a") << "the source is untouched";
  // Here the source is a single file, and neither new nor deep exists yet.
  ASSERT_TRUE(files::CopyTree(dir / "tpl\\a.txt", dir / "new\\deep\\a.txt")) << "missing parents are made";
  EXPECT_EQ(Read(dir / "new\\deep\\a.txt"), "template a");
}

TEST(Files, ListMarksFolderLinksAndCopyTreeLeavesThemOut) {
  test::TempDir dir;
  dir.Write("tpl\\a.txt", "a");
  dir.Write("tpl\\img\\p.png", "png");
  // Both links lead back to a folder above them: up points to tpl, and loop to the temp folder,
  // which will also hold the copy's own target. A copy that followed either one would meet its
  // starting point again.
  if (!test::MakeFolderLink(dir / "tpl\\img\\up", dir / "tpl") || !test::MakeFolderLink(dir / "tpl\\loop", dir.path()))
    GTEST_SKIP() << "no folder links here";
  auto entries = files::List(dir / "tpl");
  auto loop = std::find_if(entries.begin(), entries.end(), [](const files::Entry& e) { return e.name == "loop"; });
  ASSERT_NE(loop, entries.end()) << testing::PrintToString(Names(dir / "tpl"));
  EXPECT_TRUE(loop->isFolder && loop->isLink);
  // Sorting puts a.txt ahead of img and loop, so this checks that a plain file is not marked as a
  // link.
  EXPECT_FALSE(entries[0].isLink) << entries[0].name;
  ASSERT_TRUE(files::CopyTree(dir / "tpl", dir / "out")) << "a link back up does not make the copy endless";
  EXPECT_EQ(Names(dir / "out"), (std::vector<std::string>{"a.txt", "img"}));
  EXPECT_EQ(Names(dir / "out\\img"), (std::vector<std::string>{"p.png"}));
}

TEST(Files, MoveMergesIntoAnExistingFolder) {
  test::TempDir dir;
  dir.Write("Ravelin\\version.xml", "new version");
  dir.Write("Ravelin\\main.swf", "new movie");
  dir.Write("Ravelin\\img\\b.png", "b");
  dir.Write("Menu\\main.swf", "old movie");
  dir.Write("Menu\\img\\a.png", "a");
  dir.Write("Menu\\keep.txt", "keep");
  // MoveContents empties the source but leaves the folder itself standing, while MoveTree further
  // down takes the source folder away too. The trees share main.swf, which must be replaced, and
  // img, which must be merged; keep.txt exists only in the destination and must survive.
  ASSERT_TRUE(files::MoveContents(dir / "Ravelin", dir / "Menu"));
  EXPECT_TRUE(files::IsFolder(dir / "Ravelin"));
  EXPECT_TRUE(files::List(dir / "Ravelin").empty());
  EXPECT_EQ(Read(dir / "Menu\\main.swf"), "new movie");
  EXPECT_EQ(Names(dir / "Menu\\img"), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(Read(dir / "Menu\\keep.txt"), "keep");

  dir.Write("x\\sub\\f.txt", "f");
  dir.Write("y\\sub\\g.txt", "g");
  ASSERT_TRUE(files::MoveTree(dir / "x", dir / "y"));
  EXPECT_FALSE(files::Exists(dir / "x"));
  EXPECT_EQ(Names(dir / "y\\sub"), (std::vector<std::string>{"f.txt", "g.txt"}));
  dir.Write("new.exe", "new");
  dir.Write("old.exe", "old");
  // For single files an existing destination is overwritten, not treated as a failure.
  ASSERT_TRUE(files::MoveTree(dir / "new.exe", dir / "old.exe"));
  EXPECT_EQ(Read(dir / "old.exe"), "new");
  // A missing source is a failure for a move, whereas DeleteTree accepts a missing path.
  EXPECT_FALSE(files::MoveTree(dir / "absent", dir / "z"));
}

TEST(Files, DeleteTreeRemovesEverythingAndAcceptsMissing) {
  test::TempDir dir;
  dir.Write("Wallpaper\\a\\b\\c.txt", "c");
  dir.Write("Wallpaper\\d.txt", "d");
  EXPECT_TRUE(files::DeleteTree(dir / "Wallpaper"));
  EXPECT_FALSE(files::Exists(dir / "Wallpaper"));
  EXPECT_TRUE(files::DeleteTree(dir / "Wallpaper"));
  std::string f = dir.Write("single.txt", "1");
  EXPECT_TRUE(files::DeleteTree(f));
  EXPECT_FALSE(files::Exists(f));
}

#ifdef _WIN32
// A visible window of this process other than its console: an error box the shell put up.
BOOL CALLBACK FindOwnBox(HWND hwnd, LPARAM out) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

// A file held open by someone else (a viewer, a virus scanner) makes the shell's operation fail.
// That failure is a result: no box waits for a user on the calling thread, which may be a worker
// holding a lock that the program's end waits on.
TEST(Files, AFileHeldOpenFailsTheShellsOperationsWithoutABox) {
  test::TempDir dir;
  std::string held = dir.Write("Wallpaper\\held.jpg", "photo");
  std::string other = dir.Write("new.jpg", "new");
  HANDLE h = CreateFileW(W(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    std::function<bool()> op;
  } cases[] = {
      {"delete", [&] { return files::DeleteTree(dir / "Wallpaper"); }},
      {"copy over it", [&] { return files::CopyTree(other, held); }},
  };
  for (const auto& c : cases) {
    std::atomic<int> result{-1};
    std::thread worker([&] { result = c.op() ? 1 : 0; });
    HWND box = nullptr;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (result.load() < 0 && std::chrono::steady_clock::now() < until) {
      EnumWindows(FindOwnBox, reinterpret_cast<LPARAM>(&box));
      if (box) {
        PostMessageW(box, WM_CLOSE, 0, 0);  // let the worker go on, and fail
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    worker.join();
    EXPECT_EQ(box, nullptr) << c.what << ": the shell showed a box";
    EXPECT_EQ(result.load(), 0) << c.what;
  }
  CloseHandle(h);
  EXPECT_EQ(Read(held), "photo");
  EXPECT_TRUE(files::DeleteTree(dir / "Wallpaper")) << "once let go";
  // Wine's shell shows no error box either way; Windows does unless it is told not to.
  EXPECT_EQ(files::kShellOperationFlags, 0x614) << "silent, no confirmations, no error box";
}
#endif

TEST(Files, CreateFoldersMakesParents) {
  test::TempDir dir;
  EXPECT_TRUE(files::CreateFolders(dir / "a\\b\\c"));
  EXPECT_TRUE(files::IsFolder(dir / "a\\b\\c"));
  // Folders that already exist count as success, also with a trailing separator.
  EXPECT_TRUE(files::CreateFolders(dir / "a\\b\\c\\"));
  std::string f = dir.Write("file", "x");
  // The parent is a regular file, so no folder can be made beneath it and the call must report
  // failure.
  EXPECT_FALSE(files::CreateFolders(JoinPath(f, "sub")));
}

// Windows drops trailing dots and blanks of the last name when it opens or creates a file: what
// is written as "Duskwall.exe." is "Duskwall.exe". The POSIX side does the same, so that native
// tests see what the checks must guard against.
TEST(Files, TrailingDotsAndBlanksAreDroppedAsWindowsDoes) {
  test::TempDir dir;
  // Each pass writes its own spelling as the contents. Reading it back through the clean name
  // proves that this pass reached the same file, and not that an earlier pass left it there.
  for (const char* written : {"Duskwall.exe.", "Duskwall.exe ", "Duskwall.exe. ."}) {
    ASSERT_TRUE(files::WriteAll(dir / written, written)) << written;
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"Duskwall.exe"}) << written;
    EXPECT_EQ(Read(dir / "Duskwall.exe"), written);
  }
  // The same trimming applies to lookups and to folder names, not just to writing files.
  EXPECT_TRUE(files::IsFile(dir / "Duskwall.exe ."));
  EXPECT_TRUE(files::CreateFolders(dir / "Wallpaper."));
  EXPECT_TRUE(files::IsFolder(dir / "Wallpaper"));
}

TEST(Files, IdentityIsTheFileNotThePath) {
  test::TempDir dir;
  std::string a = dir.Write("Wallpaper\\a.jpg", "a");
  dir.Write("Wallpaper\\b.jpg", "a");
  files::Identity viaName, viaOtherPath, other, folder;
  ASSERT_TRUE(files::IdentityOf(a, &viaName));
  // This spelling differs from the first by a detour through ".." and a trailing dot, yet has to
  // give an equal identity.
  ASSERT_TRUE(files::IdentityOf(dir / "Wallpaper\\..\\Wallpaper\\a.jpg.", &viaOtherPath));
  ASSERT_TRUE(files::IdentityOf(dir / "Wallpaper\\b.jpg", &other));
  ASSERT_TRUE(files::IdentityOf(dir / "Wallpaper\\", &folder)) << "folders have one too";
  EXPECT_TRUE(viaName == viaOtherPath);
  EXPECT_FALSE(viaName == other) << "same contents, another file";
  EXPECT_FALSE(viaName == folder);
  EXPECT_FALSE(files::IdentityOf(dir / "missing", &other));
}

// The photo folder must not lie in the generated folder that is about to be deleted, however the
// two are written.
TEST(Files, SameOrInsideOnDiskSeesThroughOtherSpellings) {
  test::TempDir dir;
  dir.Write("Wallpaper\\Photos\\mine.jpg", "precious");
  dir.Write("Other\\x.jpg", "x");
  const std::string target = dir / "Wallpaper";
  // The target itself counts as inside, as the "Wallpaper." row shows. "Wallpaper2" begins with
  // the target's text but is a sibling, so a bare prefix match would be wrong; a match has to end
  // at a separator. In the last row only the final name agrees, under another parent.
  const struct { std::string photos; bool inside; } cases[] = {
      {dir / "Wallpaper\\Photos", true},
      {dir / "WALLPAPER\\photos\\", true},           // the text comparison alone sees these
      {dir / "Wallpaper.", true},                     // only the file system sees these
      {dir / "Wallpaper\\Photos.", true},
      {dir / "Other\\..\\Wallpaper\\Photos", true},
      {dir / "Other", false},
      {dir / "Wallpaper2", false},
      {dir / "missing\\Wallpaper", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files::IsSameOrInsideOnDisk(c.photos, target), c.inside) << c.photos;
  // New does not exist, so there is no identity on disk to compare and the answer has to come from
  // the path text.
  EXPECT_TRUE(files::IsSameOrInsideOnDisk(dir / "Wallpaper\\New", dir / "Wallpaper"))
      << "a photo folder not made yet is still judged by its text";
}

}  // namespace
}  // namespace lumora
