// The 64-bit test installer under Wine: a silent install into the user's local programs folder,
// the main program started from there by a user who may not write HKLM, the updaters' trust check
// on the installed modules, and a silent uninstall that ends a running suite program first.
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

#include <cstdlib>

#include "base/ansi.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "imaging/image_codec.h"
#include "packages/identity.h"
#include "packages/trust.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Lumora";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kSuiteKey[] = L"Software\\lumora";
constexpr int kSetDesktop = 1000, kList = 1001;

std::string KnownFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return U8(path);
}

// The value's text, or nullopt-like "\x01" when the value (or its key) is missing.
constexpr char kMissing[] = "\x01";
std::string RegText(HKEY root, const wchar_t* key, const wchar_t* value) {
  wchar_t buf[1024] = {};
  DWORD bytes = sizeof(buf) - sizeof(wchar_t);
  if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, buf, &bytes) != ERROR_SUCCESS) return kMissing;
  return U8(buf);
}
bool KeyExists(HKEY root, const wchar_t* key) {
  HKEY h;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

// "major.minor.build.revision" of a file's version resource; empty without one.
std::string FileVersion(const std::string& path) {
  std::wstring w = W(path);
  DWORD size = GetFileVersionInfoSizeW(w.c_str(), nullptr);
  if (!size) return std::string();
  std::string block(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  if (!GetFileVersionInfoW(w.c_str(), 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &len))
    return std::string();
  return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(info->dwFileVersionLS)) + "." + std::to_string(LOWORD(info->dwFileVersionLS));
}

// Makes HKLM's Run key refuse writes, as it does for a standard user, and puts its access back.
class RefuseMachineRun {
 public:
  RefuseMachineRun() {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, READ_CONTROL | WRITE_DAC, &key_) != ERROR_SUCCESS) return;
    DWORD size = 0;
    RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    if (RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS) saved_.clear();
    PSECURITY_DESCRIPTOR deny = nullptr;
    // Everyone may read; setting values and making subkeys is denied.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x6;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &deny,
                                                             nullptr)) {
      refused_ = RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, deny) == ERROR_SUCCESS;
      LocalFree(deny);
    }
  }
  ~RefuseMachineRun() {
    if (refused_ && !saved_.empty()) RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data());
    if (key_) RegCloseKey(key_);
  }
  bool refused() const {
    HKEY h;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return true;
    RegCloseKey(h);
    return false;
  }

 private:
  HKEY key_ = nullptr;
  std::vector<char> saved_;
  bool refused_ = false;
};

void WriteJpeg(const std::string& path, int w, int h) {
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 90});
  files::CreateFolders(ParentOf(path));
  ASSERT_TRUE(SaveJpeg(img, path, 90));
}

void WriteBmp(const std::string& path) {
  Image img = Image::Create(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) img.SetPixel(x, y, {40, 160, 60});
  files::CreateFolders(ParentOf(path));
  ASSERT_TRUE(SaveBmp(img, path));
}

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
// As stored: a process keeps the value it read first, so another process's change shows only here.
std::string SystemWallpaper() { return RegText(HKEY_CURRENT_USER, kDesktopKey, L"Wallpaper"); }
void SetWallpaper(const std::string& path) {
  std::wstring w = W(path);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, w.data(), SPIF_UPDATEINIFILE);
}

void SetScreensaver(const std::string& path) {
  std::wstring w = W(path);
  RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE", REG_SZ, w.c_str(),
                  static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}

// The desktop settings of the test prefix as they were, put back at the end of a test.
class KeepDesktop {
 public:
  KeepDesktop() : wallpaper_(SystemWallpaper()), screensaver_(RegText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE")) {}
  ~KeepDesktop() {
    SetWallpaper(wallpaper_);
    if (screensaver_ != kMissing) {
      SetScreensaver(screensaver_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE");
    }
  }

 private:
  std::string wallpaper_, screensaver_;
};

HWND MainWindowOf(const Process& p) {
  for (HWND hwnd : win::FindVisibleTopLevel(protocol::kPropMain)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == p.id()) return hwnd;
  }
  return nullptr;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* s = std::getenv("LUMORA_SETUP");
    if (!s || !*s) GTEST_SKIP() << "LUMORA_SETUP is not set (the test installer of scripts/test.sh)";
    setup = s;
    install = KnownFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\Lumora";
    shortcut = KnownFolder(CSIDL_PROGRAMS) + "\\Lumora.lnk";
    log = dir / "suite.log";
    SetEnvironmentVariableW(L"LUMORA_SUITE_LOG", W(log).c_str());
    Clean();
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"LUMORA_SUITE_LOG", nullptr);
    Clean();
  }
  // Whatever an earlier, failed run left behind.
  void Clean() {
    files::DeleteTree(install);
    RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
    HKEY h;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &h) == ERROR_SUCCESS) {
      RegDeleteValueW(h, L"Duskwall");
      RegCloseKey(h);
    }
    DeleteFileW(W(shortcut).c_str());
  }
  std::string In(const std::string& rel) const { return JoinPath(install, rel); }
  void Install(const std::string& args = "/S") {
    Process installer = Process::Start(setup, args);
    DWORD code = 99;
    ASSERT_TRUE(installer.Wait(seconds(180), &code));
    ASSERT_EQ(code, 0u) << args;
  }
  // The silent uninstall runs from a copy of itself, which removes Uninstall.exe last.
  void Uninstall(const std::string& folder) {
    std::string uninstaller = JoinPath(folder, "Uninstall.exe");
    Process p = Process::Start(uninstaller, "/S");
    ASSERT_TRUE(p.Wait(seconds(60)));
    ASSERT_TRUE(WaitFor([&] { return !files::Exists(uninstaller); }, seconds(120)));
  }

  TempDir dir;
  std::string setup, install, shortcut, log;
};

TEST_F(InstallerTest, InstallsPerUserRunsWithoutMachineRightsAndUninstallsCleanly) {
  // --- silent install
  Process installer = Process::Start(setup, "/S");
  DWORD code = 99;
  ASSERT_TRUE(installer.Wait(seconds(180), &code));
  ASSERT_EQ(code, 0u);
  const char* const kInstalled[] = {"Lumora.exe", "Renova.exe", "Tabulon.exe", "Menu\\Hollowframe.exe", "Edition.ini",
                                    "empty.swf", "Uninstall.exe"};
  for (const char* f : kInstalled) EXPECT_TRUE(files::IsFile(In(f))) << f;
  for (const char* f : {"Share", "Template", "Menu"}) EXPECT_TRUE(files::IsFolder(In(f))) << f;
  EXPECT_TRUE(files::IsFile(shortcut));

  // The Uninstall entry agrees with the programs' version resources.
  std::string version = FileVersion(In("Lumora.exe"));
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(FileVersion(In("Renova.exe")), version);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayName"), "Lumora");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayVersion"), version);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, L"Publisher"), "Lumora");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, L"UninstallString"), "\"" + In("Uninstall.exe") + "\"");
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kUninstallKey, L"DisplayIcon"), In("Lumora.exe") + ",0");
  DWORD kb = 0, bytes = sizeof(kb);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"EstimatedSize", RRF_RT_REG_DWORD, nullptr, &kb, &bytes),
            ERROR_SUCCESS);
  EXPECT_GT(kb, 100u);

  // --- the updaters' trust check: the suite's own signed modules pass under the packed
  // Publisher; one changed byte or no signature at all does not.
  std::string publisher = ReadPublisher(install + "\\");
  ASSERT_FALSE(publisher.empty());
  EXPECT_TRUE(trust::IsSignedBy(In("Lumora.exe"), publisher));
  EXPECT_TRUE(trust::IsSignedBy(In("Menu\\Hollowframe.exe"), publisher));
  std::string changed = dir / "changed.exe";
  std::string image;
  ASSERT_TRUE(files::ReadAll(In("Renova.exe"), image));
  image[image.size() / 2] ^= 0x55;
  ASSERT_TRUE(files::WriteAll(changed, image));
  EXPECT_FALSE(trust::IsSignedBy(changed, publisher));
  EXPECT_FALSE(trust::IsSignedBy(StandinsFolder() + "record_args.exe", publisher));

  // --- the main program from there: a photo desktop, and the host's logon start under HKCU
  // because HKLM refuses this user.
  ASSERT_TRUE(files::CopyTree(StandinsFolder() + "suite_program.exe", In("Duskwall.exe")));  // the host
  std::string photos = dir / "照片";
  WriteJpeg(JoinPath(photos, "a.jpg"), 800, 600);
  WriteJpeg(JoinPath(photos, "b.jpg"), 640, 480);
  ASSERT_TRUE(profile::WriteString(In("Wallpaper.ini"), "WallPaper", "ImagePath", photos));
  std::string machineRunBefore = RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Duskwall");
  {
    RefuseMachineRun refuse;
    ASSERT_TRUE(refuse.refused()) << "the test could not take HKLM's write access away";
    Process app = Process::Start(In("Lumora.exe"));
    HWND main = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOf(app)) != nullptr; }, seconds(60)));
    HWND list = GetDlgItem(main, kList);
    // The templates that ship with it are listed.
    ASSERT_TRUE(WaitFor([&] { return ListCount(list) >= 8; })) << ListCount(list);
    ASSERT_TRUE(ListSelect(list, 0));
    Click(main, kSetDesktop);
    MessageBoxInfo box = AnswerMessageBox(app.id());
    EXPECT_EQ(box.text, "桌面已设置成功，请查看！");
    EXPECT_TRUE(files::IsFile(In("Wallpaper\\list.xml")));
    EXPECT_TRUE(files::IsFile(In("Wallpaper\\0.jpg")));
    EXPECT_EQ(_stricmp(RegText(HKEY_CURRENT_USER, kRunKey, L"Duskwall").c_str(), In("Duskwall.exe").c_str()), 0)
        << RegText(HKEY_CURRENT_USER, kRunKey, L"Duskwall");
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Duskwall"), machineRunBefore);
    Click(main, IDCANCEL);
    EXPECT_TRUE(app.Wait(seconds(20)));
  }
  // The host stand-in the main program started is still running; so is the screensaver value.
  ASSERT_TRUE(WaitFor([&] { return Read(log).find("Duskwall.exe start") != std::string::npos; }));
  HKEY suite;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSuiteKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &suite, nullptr),
            ERROR_SUCCESS);
  std::wstring page = W(In("Screensaver\\0000ABCD.html"));
  RegSetValueExW(suite, L"screensaver", 0, REG_SZ, reinterpret_cast<const BYTE*>(page.c_str()),
                 static_cast<DWORD>((page.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(suite);
  // The stand-in logs its start before its window carries the identity: wait for the window.
  ASSERT_TRUE(WaitFor([] {
    return win::FindHostWindow() != nullptr;
  }));

  // A wallpaper and a screensaver of the user's own, outside the folder, are not the uninstall's.
  KeepDesktop keep;
  std::string ownWallpaper = dir / "own.bmp", ownSaver = dir / "own.scr";
  WriteBmp(ownWallpaper);
  SetWallpaper(ownWallpaper);
  SetScreensaver(ownSaver);

  // --- silent uninstall: it runs from a copy of itself, which removes Uninstall.exe last.
  Process uninstaller = Process::Start(In("Uninstall.exe"), "/S");
  ASSERT_TRUE(uninstaller.Wait(seconds(60)));
  EXPECT_TRUE(WaitFor([&] { return !files::Exists(In("Uninstall.exe")); }, seconds(120)));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
  EXPECT_NE(Read(log).find("Duskwall.exe quit"), std::string::npos) << Read(log);
  EXPECT_TRUE(WaitFor([] {
    return win::FindHostWindow() == nullptr;
  }));
  for (const char* f : kInstalled) EXPECT_FALSE(files::Exists(In(f))) << f;
  for (const char* f : {"Wallpaper", "Template", "Share", "Menu", "Wallpaper.ini", "Glowpane.ini"})
    EXPECT_FALSE(files::Exists(In(f))) << f;
  // Only the host stand-in, which this build does not install, may be left.
  if (files::IsFolder(install)) {
    for (const std::string& n : Names(install)) EXPECT_EQ(n, "Duskwall.exe");
  }
  EXPECT_FALSE(files::Exists(shortcut));
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kRunKey, L"Duskwall"), kMissing);
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kSuiteKey, L"screensaver"), kMissing);
  EXPECT_TRUE(files::IsFile(JoinPath(photos, "a.jpg")));
  EXPECT_TRUE(files::IsFile(JoinPath(photos, "b.jpg")));
  EXPECT_EQ(_stricmp(SystemWallpaper().c_str(), ownWallpaper.c_str()), 0) << SystemWallpaper();
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"), ownSaver);
}

// The shipped templates, one folder each under Template\.
std::vector<std::string> ShippedFolders(const std::string& templateRoot) {
  std::vector<std::string> out;
  for (const std::string& n : Names(templateRoot))
    if (files::IsFile(JoinPath(templateRoot, n + "\\template.info"))) out.push_back(JoinPath(templateRoot, n));
  return out;
}

// An update over the install puts back what of the shipped templates is missing or older, and
// leaves alone a newer version of one of ours that the server brought into its folder, another
// template that sits in a folder of ours' name, and the user's own templates.
TEST_F(InstallerTest, AReinstallKeepsNewerAndForeignTemplatesAndRepairsOurs) {
  Install();
  std::vector<std::string> shipped = ShippedFolders(In("Template"));
  ASSERT_GE(shipped.size(), 8u);
  for (const std::string& f : shipped)
    for (const char* file : {"preview.jpg", "1024.htm", "1280.htm", "bg_1024.jpg", "bg_1280.jpg", "config_1024.xml",
                             "config_1280.xml", "mask.gif", "mask.png"})
      EXPECT_TRUE(files::IsFile(JoinPath(f, file))) << f << " " << file;
  auto info = [](const std::string& folder) { return JoinPath(folder, "template.info"); };
  auto id = [&](const std::string& folder) {
    return std::to_string(profile::ReadInt(info(folder), "Template", "ID", -1));
  };
  struct Change {
    std::string folder, templateInfo;
    bool kept;  // the reinstall leaves the folder's files as they are
  } changes[] = {
      {shipped[0], "[Template]\r\nID=" + id(shipped[0]) + "\r\nVersion=9\r\nName=server\r\n", true},
      {shipped[1], "[Template]\r\nID=999\r\nName=other\r\n", true},
      {shipped[2], "[Template]\r\nID=" + id(shipped[2]) + "\r\nVersion=0\r\nName=older\r\n", false},
  };
  for (const Change& c : changes) {
    ASSERT_TRUE(files::WriteAll(info(c.folder), c.templateInfo));
    ASSERT_TRUE(files::WriteAll(JoinPath(c.folder, "1280.htm"), "changed"));
  }
  ASSERT_TRUE(DeleteFileW(W(JoinPath(shipped[3], "bg_1280.jpg")).c_str()));
  dir.Write("own\\template.info", "[Template]\r\nID=5000\r\nVersion=1\r\n");
  ASSERT_TRUE(files::CopyTree(dir / "own", In("Template\\我的模板")));

  Install();
  for (const Change& c : changes) {
    EXPECT_EQ(Read(info(c.folder)) == c.templateInfo, c.kept) << c.folder;
    EXPECT_EQ(Read(JoinPath(c.folder, "1280.htm")) == "changed", c.kept) << c.folder;
  }
  EXPECT_GE(profile::ReadInt(info(shipped[2]), "Template", "Version", 0), 1);
  EXPECT_TRUE(files::IsFile(JoinPath(shipped[3], "bg_1280.jpg")));
  EXPECT_EQ(Read(In("Template\\我的模板\\template.info")), "[Template]\r\nID=5000\r\nVersion=1\r\n");
}

// A folder that holds something else (a drive, Documents) gets a "Lumora" subfolder; installing
// again into the install keeps it there. An install without its mark (one of an older installer,
// which accepted any folder) loses only what it installed: folders with common names stay.
TEST_F(InstallerTest, AChosenFolderOfTheUsersGetsASubfolderAndKeepsItsFolders) {
  std::string chosen = dir / "我的 文档";
  const char* const kUsers[] = {"Share\\mine.txt", "Menu\\mine.txt", "Template\\mine.txt", "notes.txt"};
  for (const char* f : kUsers) dir.Write(std::string("我的 文档\\") + f, "the user's");
  Install("/S /D=" + chosen);
  std::string sub = JoinPath(chosen, "Lumora");
  EXPECT_FALSE(files::Exists(JoinPath(chosen, "Lumora.exe")));
  ASSERT_TRUE(files::IsFile(JoinPath(sub, "Lumora.exe")));
  EXPECT_EQ(_stricmp(RegText(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation").c_str(), sub.c_str()), 0);

  Install("/S /D=" + sub);  // an update over the install
  EXPECT_FALSE(files::Exists(JoinPath(sub, "Lumora")));
  EXPECT_TRUE(files::IsFile(JoinPath(sub, "Lumora.exe")));

  ASSERT_TRUE(DeleteFileW(W(JoinPath(sub, "_lumora_install.ini")).c_str()));
  dir.Write("我的 文档\\Lumora\\Share\\mine.txt", "the user's too");
  Uninstall(sub);
  EXPECT_FALSE(files::Exists(JoinPath(sub, "Lumora.exe")));
  EXPECT_FALSE(files::Exists(JoinPath(sub, "Menu\\Hollowframe.exe")));
  EXPECT_TRUE(files::IsFile(JoinPath(sub, "Share\\mine.txt")));
  for (const char* f : kUsers) EXPECT_EQ(Read(JoinPath(chosen, f)), "the user's") << f;
}

// With no host to restore it (ended by a crash, never started at this logon), the uninstall sets
// back the user's wallpaper that the host saved (in a UTF-16 "Glowpane.ini" here) when the system
// wallpaper is the template's picture in the folder, and removes the folder's screensaver.
TEST_F(InstallerTest, UninstallSetsBackTheWallpaperAndScreensaverThatLieInTheFolder) {
  KeepDesktop keep;
  Install();
  std::string mine = dir / "壁纸\\我的.bmp";
  WriteBmp(mine);
  WriteBmp(In("Wallpaper\\background.bmp"));
  ASSERT_TRUE(profile::MakeUnicode(In("Glowpane.ini")));
  ASSERT_TRUE(profile::WriteString(In("Glowpane.ini"), "Glowpane", "Wallpaper", mine));
  SetWallpaper(In("Wallpaper\\background.bmp"));
  ASSERT_EQ(_stricmp(SystemWallpaper().c_str(), In("Wallpaper\\background.bmp").c_str()), 0) << SystemWallpaper();
  // The screensaver setting as the system's installation writes it: often the short form.
  ASSERT_TRUE(files::WriteAll(In("Nightveil.scr"), "MZ"));
  wchar_t shortForm[MAX_PATH] = {};
  std::string saver = In("Nightveil.scr");
  if (GetShortPathNameW(W(saver).c_str(), shortForm, MAX_PATH)) saver = U8(shortForm);
  SetScreensaver(saver);

  Uninstall(install);
  EXPECT_FALSE(files::Exists(In("Wallpaper")));
  EXPECT_EQ(_stricmp(SystemWallpaper().c_str(), mine.c_str()), 0) << SystemWallpaper();
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"), kMissing) << saver;
  EXPECT_EQ(RegText(HKEY_CURRENT_USER, kDesktopKey, L"ScreenSaveActive"), "0");
}

// A suite program that does not end within the installer's wait stops the silent install with an
// error exit instead of overwriting files in use; nothing is installed.
TEST_F(InstallerTest, ASuiteProgramThatWillNotEndStopsTheSilentInstall) {
  std::string host = dir / "old\\Duskwall.exe";
  ASSERT_TRUE(files::CopyTree(StandinsFolder() + "suite_program.exe", host));
  Process lingering = Process::Start(host, "--exit-delay 60000");
  ASSERT_TRUE(WaitFor([&] { return Read(log).find("Duskwall.exe start") != std::string::npos; }));
  Process installer = Process::Start(setup, "/S");
  DWORD code = 0;
  ASSERT_TRUE(installer.Wait(seconds(120), &code));
  EXPECT_EQ(code, 2u);
  EXPECT_NE(Read(log).find("Duskwall.exe quit"), std::string::npos);
  EXPECT_TRUE(lingering.running());
  EXPECT_FALSE(files::Exists(In("Lumora.exe")));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUninstallKey));
  lingering.Kill();
}

}  // namespace
}  // namespace lumora::test
