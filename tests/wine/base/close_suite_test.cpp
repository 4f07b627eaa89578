// The installer's close of the suite: besides the identified windows it asks and awaits every
// program running from the program folder (the updaters at their prompt or at work, the menu
// updater downloading without a window, a hidden widget and one whose window comes late) and the
// suite's single-instance mutexes; it never waits for a program outside the folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <deque>

#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/close_suite.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "imaging/image_codec.h"
#include "packages/manifest.h"
#include "tests/support/standin_client.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/update_fixture.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

size_t Count(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

class CloseSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = dir / "suite.log";
    SetEnvironmentVariableW(L"LUMORA_SUITE_LOG", W(log).c_str());
  }
  void TearDown() override {
    for (Process& p : started)
      if (p.running()) p.Kill();
    SetEnvironmentVariableW(L"LUMORA_SUITE_LOG", nullptr);
  }
  // A copy of the stand-in program as rel inside folder, started with args.
  Process& Run(const std::string& folder, const std::string& rel, const std::string& args) {
    std::string exe = JoinPath(folder, rel);
    if (!files::IsFile(exe)) {
      EXPECT_TRUE(files::CopyTree(StandinsFolder() + "suite_program.exe", exe)) << exe;
    }
    started.push_back(Process::Start(exe, args));
    return started.back();
  }

  TempDir dir;
  std::string log;
  std::deque<Process> started;  // references stay valid as it grows
};

TEST_F(CloseSuiteTest, AsksAndAwaitsEveryProgramOfTheFolderButNoOther) {
  std::string prog = dir / "Program Files\\Lumora";
  struct Case {
    const char* rel;
    const char* args;
  } const cases[] = {
      {"Renova.exe", "--no-identity"},  // its prompt
      // Installing; when it ends it starts the host again, which must be asked in turn.
      {"Renova.exe", "--no-identity --progress --end-after 4000 --then Duskwall.exe"},
      {"Tabulon.exe", "--no-window --end-after 3000"},  // downloading
      {"Shortcut.exe", "--no-identity --hidden"},
      {"Menu\\Pocketlens.exe", "--hidden"},
      {"Menu\\Pocketlens.exe", "--window-after 2000"},  // not shown yet
  };
  ASSERT_TRUE(files::CopyTree(StandinsFolder() + "suite_program.exe", JoinPath(prog, "Duskwall.exe")));
  for (const Case& c : cases) Run(prog, c.rel, c.args);
  // Not of this install: left alone, and not waited for.
  Process& stranger = Run(dir / "Elsewhere", "Tabulon.exe", "--no-window --end-after 120000");
  ASSERT_TRUE(WaitFor([&] { return Count(Read(log), " start ") == std::size(cases) + 1; }));

  ASSERT_TRUE(win::CloseSuite(prog, 60000));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_FALSE(started[i].running()) << cases[i].rel << " " << cases[i].args;
  std::string text = Read(log);
  EXPECT_EQ(Count(text, "Renova.exe quit"), 1u) << text;  // the one installing is never interrupted
  EXPECT_EQ(Count(text, "Renova.exe end"), 1u) << text;
  EXPECT_EQ(Count(text, "Tabulon.exe end"), 1u) << text;
  EXPECT_EQ(Count(text, "Shortcut.exe quit"), 1u) << text;
  EXPECT_EQ(Count(text, "Pocketlens.exe quit"), 2u) << text;
  EXPECT_EQ(Count(text, "Duskwall.exe quit"), 1u) << text;
  EXPECT_TRUE(win::FindTopLevel(protocol::kPropHost).empty());
  EXPECT_TRUE(stranger.running());
}

// The host (or the main program) holds its mutex before its window carries the identity: while
// the mutex exists the suite has not ended.
TEST_F(CloseSuiteTest, WaitsWhileASuiteMutexExists) {
  for (const wchar_t* name : {protocol::kMutexHost, protocol::kMutexUpdater}) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    ASSERT_NE(mutex, nullptr);
    EXPECT_FALSE(win::CloseSuite(dir / "Lumora", 800));
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_TRUE(win::CloseSuite(dir / "Lumora", 5000));
  }
}

// The real program updater at its prompt (it has found an update and asks): it is asked to quit,
// ends, and installs nothing.
// The user's picture the host copied into the program folder (the shell's cache would have been
// overwritten with the template's background) outlives the uninstall: it is copied out of the
// folder, and the desktop shows that copy instead of going blank.
TEST(CloseSuiteWallpaper, TheUsersPictureInsideTheFolderIsKeptOutsideIt) {
  TempDir dir;
  const std::string folder = dir / "程序";
  const std::string picture = dir / "程序\\UserWallpaper.bmp", shown = dir / "程序\\Wallpaper\\shown.bmp";
  files::CreateFolders(dir / "程序\\Wallpaper");
  Image img = Image::Create(8, 8);
  img.Fill({40, 160, 60});
  ASSERT_TRUE(SaveBmp(img, picture));
  img.Fill({200, 30, 30});
  ASSERT_TRUE(SaveBmp(img, shown));
  const std::string bytes = Read(picture);
  wchar_t before[MAX_PATH + 1] = {};
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, before, 0);
  std::wstring set = W(shown);
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, set.data(), SPIF_UPDATEINIFILE));

  // The mark of a host that crashed: its copy of the user's picture, inside the folder.
  EXPECT_TRUE(win::RestoreWallpaperOutside(folder, picture, std::nullopt, dir / "程序\\Wallpaper\\background.bmp"));
  wchar_t now[MAX_PATH + 1] = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, now, 0));
  const std::string kept = U8(now);
  EXPECT_FALSE(IsSameOrInside(kept, folder)) << kept;
  EXPECT_EQ(FileNameOf(kept), "UserWallpaper.bmp");
  EXPECT_EQ(Read(kept), bytes) << kept;

  files::DeleteTree(kept);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, before, SPIF_UPDATEINIFILE);
}

TEST(CloseSuiteWithUpdater, TheUpdaterAtItsPromptEndsWithoutInstalling) {
  LUMORA_NEEDS_STANDIN();
  SuiteFolder folder;
  ManifestMap local;
  local["old.txt"].version = "1.0";
  WriteLocalManifest(folder.prog() + "version.xml", local);
  folder.SetManifest("/v2/update.php", {{"new.txt", "2.0", folder.Serve("new.txt", "new"), 3, false, ""}});
  Process renova = Process::Start(folder.prog() + "Renova.exe");
  ASSERT_NE(WaitForBox(renova.id()).hwnd, nullptr);
  EXPECT_TRUE(win::CloseSuite(folder.prog(), 30000));
  EXPECT_FALSE(renova.running());
  EXPECT_FALSE(files::Exists(folder.prog() + "new.txt"));
}

}  // namespace
}  // namespace lumora::test
