// The main program under Wine: an install folder laid out by the test, the buttons pressed with
// WM_COMMAND, the message boxes read and answered, and the files, INI keys and registry checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <webp/encode.h>

#include "base/ansi.h"
#include "base/files.h"
#include "imaging/image_codec.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "tests/support/folder_link.h"
#include "tests/support/large_jpeg.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

constexpr int kSetDesktop = 1000, kList = 1001, kFolderLabel = 1003, kSetScreensaver = 1005, kShowAll = 1009;

// Fills the picture with a gradient, so the encoder gets real content instead of one flat colour.
// The ASSERT ends just this helper on failure; the calling test carries on.
void WriteJpeg(const std::string& path, int w, int h) {
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixel(x, y, {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128});
  files::CreateFolders(ParentOf(path));
  ASSERT_TRUE(SaveJpeg(img, path, 90));
}

// An install folder with a blank and Chinese characters in its path, the main program, stand-ins
// for the host and the system's rundll32, three templates, shared files and a photo folder.
class LumoraTest : public ::testing::Test {
 protected:
  // Builds four readable photos and one broken one, with mixed extension spellings and sizes. The
  // tests rely on these exact counts, names and dimensions.
  void SetUp() override {
    install = dir / "Lumora 安装";
    photos = dir / "照片 & 相册";
    ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Lumora.exe", JoinPath(install, "Lumora.exe")));
    ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, "Duskwall.exe")));
    // A decoy beside the main program: if it ever ran, it would leave an ".args" file here, which
    // the screensaver test looks for.
    ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, "rundll32.exe")));
    dir.Write("Lumora 安装\\Nightveil.scr", "screensaver");
    // The IDs matter: categories are listed from the highest ID down, so 103, 102 and 101 fix
    // which category gets which button.
    AddTemplate("ocean", 102, "自然, 海洋");
    AddTemplate("city\\night", 103, "城市");
    AddTemplate("plain", 101, "");
    dir.Write("Lumora 安装\\Share\\a.txt", "shared");
    dir.Write("Lumora 安装\\Share\\config_1024.xml", "<config/>");
    for (auto [name, w, h] : {std::tuple{"a.jpg", 1200, 900}, {"b.JPG", 800, 600}, {"c.jpeg", 1024, 768},
                              {"d.jpg", 600, 600}})
      WriteJpeg(JoinPath(photos, name), w, h);
    dir.Write("照片 & 相册\\e broken.jpg", "not a picture");
  }

  // GoogleTest calls this even after a failed assertion, so the prefix gets its own rundll32 back.
  // A filled savedRundll tells that the swap was begun; tests that never asked for it skip the
  // whole block.
  void TearDown() override {
    if (!savedRundll.empty()) {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineOverrides, L"rundll32.exe");
      files::DeleteTree(SystemRundll32());
      // Recorded lines must go too, because the screensaver test counts lines from the start of
      // this file.
      files::DeleteTree(SystemRundll32() + ".args");
      files::MoveTree(savedRundll, SystemRundll32());
    }
  }

  static std::string SystemRundll32() {
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    return JoinPath(U8(system), "rundll32.exe");
  }

  // The system's rundll32 in this prefix is replaced by the recorder until the test ends.
  void RecordSystemRundll32() {
    // Setting this name is also what makes TearDown undo the swap.
    savedRundll = SystemRundll32() + ".saved";
    ASSERT_TRUE(files::MoveTree(SystemRundll32(), savedRundll));
    ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", SystemRundll32()));
    // Wine runs its own rundll32 in place of the system folder's file unless told otherwise.
    const wchar_t native[] = L"native";
    // The size is in bytes and includes the terminating null, as REG_SZ data requires.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kWineOverrides, L"rundll32.exe", REG_SZ, native, sizeof native),
              ERROR_SUCCESS);
  }
  static constexpr wchar_t kWineOverrides[] = L"Software\\Wine\\DllOverrides";

  // The contents are chosen to be told apart later: "page1" and "page2" show which page variant
  // was copied, and "template" in a.txt shows whether the shared file of the same name replaced
  // it. The folder may be nested, as in "city\\night".
  void AddTemplate(const std::string& folder, int id, const std::string& categories) {
    std::string t = "Lumora 安装\\Template\\" + folder + "\\";
    std::string info = "[Template]\r\nID=" + std::to_string(id) + "\r\nVersion=1\r\nName=" + folder +
                       "\r\nCategory=" + categories + "\r\n";
    // The file is stored in the ANSI code page, so the Chinese category names reach the program in
    // that encoding.
    dir.Write(t + "template.info", ToAnsi(info));
    WriteJpeg(dir / (t + "preview.jpg"), 200, 150);
    dir.Write(t + "1024.htm", "page1");
    dir.Write(t + "1280.htm", "page2");
    dir.Write(t + "a.txt", "template");
  }

  // Call this before Start: the program fills its folder label from this key as it comes up. For a
  // change while it runs, use SetLabel.
  void UsePhotoFolder(const std::string& folder) {
    ASSERT_TRUE(profile::WriteString(JoinPath(install, "Wallpaper.ini"), "WallPaper", "ImagePath", folder));
  }

  // Starts the main program and waits for its marked window.
  void Start() {
    app = Process::Start(JoinPath(install, "Lumora.exe"));
    ASSERT_TRUE(app.running());
    // The assignment inside the condition keeps the handle from the poll that succeeded. The long
    // limit covers the splash, which is shown before the marked window exists.
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOf(app)) != nullptr; }, seconds(60)));
    list = GetDlgItem(main, kList);
  }

  // The marker property alone could match another instance's window, so the owning process is
  // compared too.
  static HWND MainWindowOf(const Process& p) {
    for (HWND hwnd : win::FindVisibleTopLevel(protocol::kPropMain)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(hwnd, &pid);
      if (pid == p.id()) return hwnd;
    }
    return nullptr;
  }

  // Selects the list item whose template folder ends with suffix.
  void SelectTemplate(const std::string& suffix) {
    // Column 1 holds the template's folder path. A suffix with a leading backslash, such as
    // "\\night", matches a whole folder name, here the end of "city\\night". The first match wins.
    for (int i = 0; i < ListCount(list); ++i) {
      std::string path = ListItemText(list, i, 1);
      if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        ASSERT_TRUE(ListSelect(list, i));
        return;
      }
    }
    FAIL() << "no template " << suffix;
  }

  // Writes the label directly instead of going through a folder dialog. SendMessage returns after
  // the text is taken, so the temporary string lives long enough.
  void SetLabel(const std::string& text) {
    SendMessageW(GetDlgItem(main, kFolderLabel), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(W(text).c_str()));
  }

  // Use this just for commands that end in a message box. A successful screensaver run shows none,
  // so its test calls Click and waits for another sign.
  MessageBoxInfo Press(int id) {
    Click(main, id);
    return AnswerMessageBox(app.id());
  }

  // The code starts at 99 so that a wait which fails to fill it in cannot pass for a clean exit
  // with 0.
  void Close() {
    Click(main, IDCANCEL);
    DWORD code = 99;
    EXPECT_TRUE(app.Wait(seconds(20), &code));
    EXPECT_EQ(code, 0u);
  }

  // Members are destroyed in reverse order, so the process object goes before the folder its
  // program ran from.
  TempDir dir;
  std::string install, photos, savedRundll;
  Process app;
  HWND main = nullptr, list = nullptr;
};

// Follows one successful run through its results: the message, the generated folder, both INI
// files, the host's start and the Run entry.
TEST_F(LumoraTest, SetDesktopGeneratesTheFolderWritesTheSettingsAndStartsTheHost) {
  UsePhotoFolder(photos);
  Start();
  SelectTemplate("\\ocean");
  Sleep(300);
  SaveScreenshot("main-window-selected");
  MessageBoxInfo box = Press(kSetDesktop);
  // The count of 1 is "e broken.jpg": its extension makes it a candidate, and it is dropped when
  // decoding fails. The run still counts as a success.
  EXPECT_EQ(box.text, "桌面已设置成功，请查看！\n有 1 张图片无法读取，已跳过。") << "the broken file is named";
  EXPECT_EQ(box.caption, "提示");

  std::string wallpaper = JoinPath(install, "Wallpaper");
  std::vector<std::string> names = Names(wallpaper);
  for (const char* want : {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "list.xml", "template.info", "preview.jpg", "a.txt",
                           "config_1024.xml"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
  // Four readable photos take the numbers 0 to 3, so a "4.jpg" would mean the broken file had been
  // given a number.
  EXPECT_EQ(std::find(names.begin(), names.end(), "4.jpg"), names.end()) << "the broken file is skipped";
  // Both the template and the Share folder have an a.txt. Finding "shared" proves that the shared
  // files are copied after the template's.
  EXPECT_EQ(Read(JoinPath(wallpaper, "a.txt")), "shared");
  std::string listXml = Read(JoinPath(wallpaper, "list.xml"));
  // 1200 × 900 is halved to a width of 600: 900 × 600 / 1200 = 450.
  EXPECT_NE(listXml.find("title=\"a.jpg\" jpg_width=\"600\" jpg_height=\"450\""), std::string::npos) << listXml;
  // One pixel short of 600 × 450 each way. This pins the exact rounding, so a change to the
  // scaling arithmetic shows up here.
  EXPECT_NE(listXml.find("jpg_width=\"599\" jpg_height=\"449\""), std::string::npos) << listXml;
  // The page for this 1280-pixel-wide screen: a copy of the second variant, named by the tick.
  int pages = 0;
  // Eight characters plus ".html" make 13. The length is tested first because substr(8) throws on
  // a shorter name.
  for (const std::string& n : names)
    if (n.size() == 13 && n.substr(8) == ".html") {
      ++pages;
      EXPECT_EQ(Read(JoinPath(wallpaper, n)), "page2");
    }
  // Without this count the loop above would pass even if no page had been written.
  EXPECT_EQ(pages, 1);

  EXPECT_EQ(profile::ReadString(JoinPath(install, "Wallpaper.ini"), "WallPaper", "ImagePath"), photos);
  EXPECT_EQ(profile::ReadString(JoinPath(install, "Glowpane.ini"), "Glowpane", "Photo"), "1");
  std::string host = JoinPath(install, "Duskwall.exe");
  ASSERT_TRUE(WaitFor([&] { return files::Exists(host + ".args"); }, seconds(20)));
  // The recorder writes the command line it was given, one line per start. This checks the
  // quoting, the lack of arguments and the single start together.
  EXPECT_EQ(Read(host + ".args"), "\"" + host + "\"\n");
  wchar_t run[1024] = L"";
  DWORD size = sizeof run;
  // RegGetValueW checks the type and guarantees a terminating null; the size passed in and out is
  // in bytes.
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Duskwall",
                         RRF_RT_REG_SZ, nullptr, run, &size), ERROR_SUCCESS);
  EXPECT_EQ(U8(run), "\"" + host + "\"") << "the install path has a blank, so the Run entry is quoted";
  Close();
}

TEST_F(LumoraTest, ScreensaverGeneratesStoresThePageAndRunsTheInstallation) {
  // The recorder has to be in place before the button is pressed, or the real rundll32 would run.
  RecordSystemRundll32();
  UsePhotoFolder(photos);
  Start();
  SelectTemplate("\\night");
  std::string pages[2];
  std::string rundll = SystemRundll32() + ".args";
  // Two runs are needed to see that the second replaces the page of the first. The recorder adds a
  // line per start, so run 0 waits for one line and run 1 for two.
  for (int run = 0; run < 2; ++run) {
    Click(main, kSetScreensaver);
    ASSERT_TRUE(WaitFor([&] {
      std::string lines = Read(rundll);
      return std::count(lines.begin(), lines.end(), '\n') == run + 1;
    }, seconds(60)));
    wchar_t value[1024] = L"";
    DWORD size = sizeof value;
    // Read once the recorder has run, so the page's path must be stored by the time the
    // installation starts.
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\lumora", L"screensaver", RRF_RT_REG_SZ, nullptr, value, &size),
              ERROR_SUCCESS);
    pages[run] = U8(value);
    EXPECT_EQ(ParentOf(pages[run]), JoinPath(install, "Screensaver"));
    EXPECT_TRUE(files::IsFile(pages[run]));
  }
  EXPECT_NE(pages[0], pages[1]) << "each run names a new page";
  EXPECT_FALSE(files::Exists(pages[0])) << "only the latest page exists";
  // The path stays unquoted even with a blank in it: the system takes the rest of the line.
  std::string line = "rundll32.exe desk.cpl,InstallScreenSaver " + JoinPath(install, "Nightveil.scr") + "\n";
  // The file holds both runs, so the same line is expected twice.
  EXPECT_EQ(Read(rundll), line + line);
  EXPECT_FALSE(files::Exists(JoinPath(install, "rundll32.exe.args"))) << "the copy in the program folder never runs";
  EXPECT_EQ(profile::ReadString(JoinPath(install, "Wallpaper.ini"), "WallPaper", "ImagePath"), photos);
  EXPECT_EQ(FindMessageBox(app.id()).hwnd, nullptr) << "success shows no message";
  Close();
}

// Goes through the refusals in the order the program makes them: no folder, no template, no
// pictures, then a forbidden folder. Each step repairs the previous cause so that the next check
// is reached.
TEST_F(LumoraTest, RefusesWithClearMessagesAndWritesNothing) {
  Start();  // no "Wallpaper.ini": the label starts empty
  EXPECT_EQ(WindowText(GetDlgItem(main, kFolderLabel)), "");
  // Neither a folder nor a template is chosen yet, so this message also shows that the folder is
  // checked first.
  MessageBoxInfo box = Press(kSetDesktop);
  EXPECT_EQ(box.text, "请选择文件夹");
  EXPECT_EQ(box.caption, "提示");

  SetLabel(photos);
  box = Press(kSetScreensaver);
  EXPECT_EQ(box.text, "请选择一个模板");
  EXPECT_EQ(box.caption, "提示");

  SelectTemplate("\\plain");
  std::string empty = dir / "empty folder";
  files::CreateFolders(empty);
  // The folder exists and is not empty, so the refusal comes from finding no pictures in it.
  dir.Write("empty folder\\notes.txt", "no photos here");
  SetLabel(empty);
  box = Press(kSetDesktop);
  EXPECT_EQ(box.text, "在选定的文件夹中没有找到图片文件");
  EXPECT_EQ(box.caption, "提示");
  EXPECT_FALSE(files::Exists(JoinPath(install, "Wallpaper"))) << "a failed run leaves no half-built folder";
  EXPECT_FALSE(files::Exists(JoinPath(install, "Wallpaper.new")));

  // The generated folder itself as the photo folder would delete the photos before reading them.
  dir.Write("Lumora 安装\\Wallpaper\\template.info", "[Template]\r\nID=101\r\n");
  // The different case and the trailing backslash are deliberate: a plain string comparison with
  // "Wallpaper" would miss that this is the same folder.
  SetLabel(JoinPath(install, "wallpaper\\"));
  box = Press(kSetDesktop);
  EXPECT_EQ(box.text, "照片文件夹不能是生成的文件夹，请重新选择");
  EXPECT_EQ(box.caption, "提示");
  EXPECT_TRUE(files::IsFile(JoinPath(install, "Wallpaper\\template.info"))) << "nothing was deleted";

  // Checked once at the end for the whole series: no refusal saved a setting or started the host.
  EXPECT_FALSE(files::Exists(JoinPath(install, "Wallpaper.ini")));
  EXPECT_FALSE(files::Exists(JoinPath(install, "Glowpane.ini")));
  EXPECT_FALSE(files::Exists(JoinPath(install, "Duskwall.exe.args")));
  Close();
}

TEST_F(LumoraTest, CategoryButtonsFilterTheListAndAllRestoresIt) {
  Start();
  EXPECT_EQ(ListCount(list), 3);
  // One image list, shared: the list view must not destroy it as well (the close below ends with 0).
  EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & LVS_SHAREIMAGELISTS);
  // The same handle for both sizes means that one list is attached twice, which is why the list
  // view must leave its destruction to the program.
  EXPECT_EQ(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0), SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  // Categories in catalogue order (highest ID first): 城市 (8000), 自然 (8001), 海洋 (8002).
  EXPECT_EQ(WindowText(GetDlgItem(main, 8000)), "城市");
  // "自然, 海洋" from template 102 is split at the comma and trimmed, giving 8001 and 8002 after 8000
  // from template 103. The template without a category adds no button.
  EXPECT_EQ(WindowText(GetDlgItem(main, 8001)), "自然");
  EXPECT_EQ(WindowText(GetDlgItem(main, 8002)), "海洋");
  Click(main, 8001);
  ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 1; }, seconds(10)));
  EXPECT_NE(ListItemText(list, 0, 1).find("\\ocean"), std::string::npos);
  Click(main, 8000);
  // The count is already 1 from the previous filter, so the wait also needs the new row's text;
  // the count alone could pass on the old list.
  ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 1 && ListItemText(list, 0, 1).find("night") != std::string::npos; },
                      seconds(10)));
  Click(main, kShowAll);
  ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 3; }, seconds(10)));
  Close();
}

TEST_F(LumoraTest, EnterAndEscapeDoNothingAndALongFolderIsCutTo259Characters) {
  // 3 + 300 = 303 characters, well past the limit. 259 is MAX_PATH less the terminating null.
  std::string longFolder = "C:\\" + std::string(300, 'p');
  UsePhotoFolder(longFolder);
  Start();
  EXPECT_EQ(WindowText(GetDlgItem(main, kFolderLabel)), longFolder.substr(0, 259));
  // Dialog handling would normally turn these keys into IDOK and IDCANCEL, and IDCANCEL is what
  // Close uses to end the program. Posting them sends them through the program's own message loop,
  // where that happens.
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    PostMessageW(list, WM_KEYDOWN, key, 0);
    // The lParam of a key release: repeat count 1, with the previous-state and transition bits
    // set.
    PostMessageW(list, WM_KEYUP, key, 0xC0000001);
  }
  // Nothing is supposed to happen, so there is no condition to wait for; a fixed pause gives a
  // wrong reaction time to show.
  Sleep(1000);
  EXPECT_TRUE(app.running());
  EXPECT_TRUE(IsWindowVisible(main));
  Close();
}

TEST_F(LumoraTest, SplashComesFirstAtItsSizeThenTheMainWindowCentred) {
  // Start is not used here because it returns when the main window is up, too late to see the
  // splash.
  app = Process::Start(JoinPath(install, "Lumora.exe"));
  HWND splash = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    for (HWND w : app.Windows(true)) {
      RECT rc;
      GetWindowRect(w, &rc);
      // The splash carries no marker property, so it is recognised by its exact size.
      if (rc.right - rc.left == 445 && rc.bottom - rc.top == 322) return (splash = w) != nullptr;
    }
    return false;
  }, seconds(60)));
  RECT rc;
  GetWindowRect(splash, &rc);
  EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXFULLSCREEN) - 445) / 2);
  Sleep(300);  // the splash is painted right after it shows
  SaveScreenshot("splash");
  EXPECT_EQ(MainWindowOf(app), nullptr) << "no marked window while the splash is up";
  ASSERT_TRUE(WaitFor([&] { return (main = MainWindowOf(app)) != nullptr; }, seconds(60)));
  // The old handle must be dead, not merely hidden, by the time the marked window appears.
  EXPECT_FALSE(IsWindow(splash));
  GetWindowRect(main, &rc);
  EXPECT_EQ(rc.right - rc.left, 1000);
  EXPECT_EQ(rc.bottom - rc.top, 600);
  // On a screen 1280 wide this gives (1280 - 1000) / 2 = 140.
  EXPECT_EQ(rc.left, (GetSystemMetrics(SM_CXFULLSCREEN) - 1000) / 2);
  EXPECT_EQ(WindowText(main), "Lumora--个性化桌面.屏保软件");
  Close();
}

// The screen pixels of a window, to see which picture a button shows.
std::vector<COLORREF> Pixels(HWND hwnd) {
  // Reads the screen and not the window, so it sees what is really displayed, including another
  // window on top. Taking every third pixel in both directions cuts the GetPixel calls to about a
  // ninth.
  RECT rc;
  GetWindowRect(hwnd, &rc);
  HDC screen = GetDC(nullptr);
  std::vector<COLORREF> out;
  for (int y = rc.top; y < rc.bottom; y += 3)
    for (int x = rc.left; x < rc.right; x += 3) out.push_back(GetPixel(screen, x, y));
  ReleaseDC(nullptr, screen);
  return out;
}

TEST_F(LumoraTest, PictureButtonShowsItsHoverPictureWhileTheMouseIsOverIt) {
  Start();
  HWND button = GetDlgItem(main, 1002);
  RECT rc;
  GetWindowRect(button, &rc);
  // The pointer may already rest on the button, so it is moved away before the normal picture is
  // taken as the reference.
  SetCursorPos(rc.left - 60, rc.top - 60);
  Sleep(500);
  std::vector<COLORREF> normal = Pixels(button);
  SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  EXPECT_TRUE(WaitFor([&] { return Pixels(button) != normal; }, seconds(10))) << "hover picture shown";
  SetCursorPos(rc.left - 60, rc.top - 60);
  // Compares with the first sample pixel by pixel, so the button must return to exactly the same
  // picture.
  EXPECT_TRUE(WaitFor([&] { return Pixels(button) == normal; }, seconds(10))) << "normal picture back";
  Close();
}

TEST_F(LumoraTest, SecondStartRestoresTheFirstWindowAndEnds) {
  Start();
  // Minimised first, so that restoring the window is a visible effect of the second start.
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != FALSE; }, seconds(10)));
  Process second = Process::Start(JoinPath(install, "Lumora.exe"));
  DWORD code = 99;
  ASSERT_TRUE(second.Wait(seconds(30), &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(main); }, seconds(10))) << "the first window is restored";
  EXPECT_TRUE(app.running());
  Close();
}

// The window stays responsive while it generates: a second "设为桌面" that arrives meanwhile is
// ignored, so there is one box and one host start; a category click queued after it is handled.
TEST_F(LumoraTest, ASecondCommandWhileOneRunsIsIgnored) {
  UsePhotoFolder(photos);
  Start();
  SelectTemplate("\\ocean");
  // Click is used because Press would wait for the box, and the second command has to arrive while
  // the first still runs.
  Click(main, kSetDesktop);
  Click(main, kSetDesktop);
  MessageBoxInfo box = AnswerMessageBox(app.id());
  EXPECT_EQ(box.text, "桌面已设置成功，请查看！\n有 1 张图片无法读取，已跳过。");
  Click(main, 8001);  // handled after the second command: by then it has been dealt with
  ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 1; }, seconds(30)));
  EXPECT_EQ(FindMessageBox(app.id()).hwnd, nullptr) << "no second generation";
  std::string host = JoinPath(install, "Duskwall.exe.args");
  ASSERT_TRUE(WaitFor([&] { return files::Exists(host); }, seconds(20)));
  std::string lines = Read(host);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << "the host was started once";
  EXPECT_TRUE(IsWindowEnabled(main)) << "input is back after the run";
  Close();
}

TEST_F(LumoraTest, AHostSettingsFileThatCannotBeWrittenIsAnError) {
  files::CreateFolders(JoinPath(install, "Glowpane.ini"));  // a folder in its place: no write can succeed
  UsePhotoFolder(photos);
  Start();
  SelectTemplate("\\ocean");
  MessageBoxInfo box = Press(kSetDesktop);
  EXPECT_EQ(box.text, "保存设置文件失败，请检查安装文件夹是否可以写入");
  EXPECT_EQ(box.caption, "错误");
  // This click serves as a marker: once the list is filtered, the program is handling commands
  // again, so a missing box means that none is coming.
  Click(main, 8001);
  ASSERT_TRUE(WaitFor([&] { return ListCount(list) == 1; }, seconds(30)));
  EXPECT_EQ(FindMessageBox(app.id()).hwnd, nullptr) << "no success box after the error";
  EXPECT_FALSE(files::Exists(JoinPath(install, "Duskwall.exe.args"))) << "the host is not started";
  Close();
}

// A 108-megapixel camera JPEG, folder links pointing back up in the template folder and in the
// chosen template, and a photo folder that only Unicode can name.
TEST_F(LumoraTest, HardInputsStartAndConvert) {
  const std::string hangul = dir / "사진";
  // 12000 × 9000 is 108 million pixels, enough to keep the conversion running while the window is
  // examined.
  const std::string big = LargeJpeg(12000, 9000);
  dir.Write("사진\\big.jpg", big);
  dir.Write("사진\\big2.jpg", big);
  std::string tpl = JoinPath(install, "Template");
  // The && stops at the first link that cannot be made; the test then still runs and reports
  // itself as skipped at the end.
  bool links = MakeFolderLink(JoinPath(tpl, "loop"), tpl) && MakeFolderLink(JoinPath(tpl, "city\\up"), tpl) &&
               MakeFolderLink(JoinPath(tpl, "ocean\\back"), JoinPath(tpl, "ocean"));
  UsePhotoFolder(photos);
  Start();
  // Exactly the three real templates: following "loop" or "up" would list them again or never
  // finish.
  EXPECT_EQ(ListCount(list), 3);
  SelectTemplate("\\ocean");
  SetLabel(hangul);
  Click(main, kSetDesktop);
  // While the big photos convert, the window takes no input but still answers.
  ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(main); }, seconds(30)));
  DWORD_PTR answer = 0;
  // Returns 0 if the window does not answer within five seconds. A disabled window still handles
  // sent messages as long as its thread keeps pumping them.
  EXPECT_NE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0) << "the window answers";
  MessageBoxInfo box = AnswerMessageBox(app.id());
  EXPECT_EQ(box.text, "桌面已设置成功，请查看！");
  std::string listXml = Read(JoinPath(install, "Wallpaper\\list.xml"));
  EXPECT_NE(listXml.find("title=\"big.jpg\" jpg_width=\"600\" jpg_height=\"450\""), std::string::npos) << listXml;
  EXPECT_FALSE(files::Exists(JoinPath(install, "Wallpaper\\back"))) << "the link is not copied";
  // The label replaced the folder given at start-up, and the INI file must hold a name the ANSI
  // code page may be unable to express.
  EXPECT_EQ(profile::ReadString(JoinPath(install, "Wallpaper.ini"), "WallPaper", "ImagePath"), hangul)
      << "kept for the next start";
  Close();
  // GTEST_SKIP returns at once, so it comes after the checks and after Close.
  if (!links) GTEST_SKIP() << "no folder links in this prefix: only the photo and the settings were tried";
}

// Photos as phones keep them: a portrait stored sideways with its orientation tag comes out
// upright at the portrait size, a WebP is read, and a HEIC photo, which Wine (like Windows
// without the codec extension) cannot decode, is skipped and counted.
TEST_F(LumoraTest, PhonePhotosComeOutUprightAndHeicIsSkippedAndCounted) {
  const std::string phone = dir / "手机照片";
  dir.Write("手机照片\\IMG_0001.jpg", test::WithOrientation(LargeJpeg(1600, 1200), test::OrientationTiff(6)));
  Image pattern = test::Pattern(800, 600);
  uint8_t* out = nullptr;
  size_t n = WebPEncodeLosslessRGB(pattern.Row(0), 800, 600, static_cast<int>(pattern.Stride()), &out);
  dir.Write("手机照片\\IMG_0002.webp", std::string(reinterpret_cast<char*>(out), n));
  WebPFree(out);
  dir.Write("手机照片\\IMG_0003.HEIC", std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) + std::string(64, '\0'));
  UsePhotoFolder(photos);
  Start();
  SelectTemplate("\\ocean");
  SetLabel(phone);
  MessageBoxInfo box = Press(kSetDesktop);
  EXPECT_EQ(box.text, "桌面已设置成功，请查看！\n有 1 张图片无法读取，已跳过。");
  std::string listXml = Read(JoinPath(install, "Wallpaper\\list.xml"));
  EXPECT_NE(listXml.find("title=\"IMG_0001.jpg\" jpg_width=\"449\" jpg_height=\"599\""), std::string::npos) << listXml;
  EXPECT_NE(listXml.find("title=\"IMG_0002.webp\" jpg_width=\"599\" jpg_height=\"449\""), std::string::npos) << listXml;
  auto upright = LoadImageFile(JoinPath(install, "Wallpaper\\0.jpg"));
  ASSERT_TRUE(upright);
  EXPECT_GT(upright->GetPixel(224, 20).r, 180) << "the stored left half is on top";
  EXPECT_GT(upright->GetPixel(224, 580).b, 180);
  Close();
}

// The whole loop with the real host: "设为桌面" over the stand-in shell, with no Flash control in
// the system, so the host plays the generated photos itself.
class LumoraDesktopTest : public LumoraTest {
 protected:
  void SetUp() override {
    LumoraTest::SetUp();
    // The result is not checked, because the key may well be absent already.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\{D27CDB6E-AE6D-11CF-96B8-444553540000}");
    ASSERT_TRUE(files::DeleteTree(JoinPath(install, "Duskwall.exe")));
    ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Duskwall.exe", JoinPath(install, "Duskwall.exe")));
    dir.Write("Lumora 安装\\empty.swf", "empty");
    // A template whose 400 × 300 photo window sits 10 from the right and 40 from the bottom, over
    // a blue background, shaped by a mask to its left half.
    std::string placement =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<config><template width=\"400\" height=\"300\" "
        "scaleX=\"1\" scaleY=\"1\" toRight=\"10\" toBottom=\"40\" /></config>";
    AddTemplate("photo", 104, "");
    for (const char* name : {"config_1024.xml", "config_1280.xml"}) {
      dir.Write(std::string("Lumora 安装\\Template\\photo\\") + name, placement);
      // The base fixture puts a bare "<config/>" in Share, and shared files win over the
      // template's. Without this write the placement would be lost.
      dir.Write(std::string("Lumora 安装\\Share\\") + name, placement);  // copied over the template
    }
    dir.Write("Lumora 安装\\Template\\photo\\main.swf", "movie");
    std::string tpl = JoinPath(install, "Template\\photo");
    WriteColour(JoinPath(tpl, "bg_1280.jpg"), 1280, 1024, kBlue, true);
    WriteColour(JoinPath(tpl, "bg_1024.jpg"), 1024, 768, kBlue, true);
    Image mask = Image::Create(400, 300);
    mask.Fill({255, 255, 255});
    // Black marks the part that stays visible: columns 0 to 199 of 400.
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 200; ++x) mask.SetPixel(x, y, {0, 0, 0});
    std::string maskBmp;
    ASSERT_TRUE(EncodeBmp(mask, maskBmp));
    // The data is BMP under a .gif name, so the host has to recognise the picture by its content.
    dir.Write("Lumora 安装\\Template\\photo\\mask.gif", maskBmp);
    colourPhotos = dir / "彩色照片";
    // The names put red before green, so red becomes 0.jpg and green 1.jpg; the test relies on
    // that order.
    WriteColour(JoinPath(colourPhotos, "a red.jpg"), 800, 600, kRed, true);
    WriteColour(JoinPath(colourPhotos, "b green.jpg"), 600, 800, kGreen, true);
    userWallpaper = dir / "mine.bmp";
    WriteColour(userWallpaper, 8, 8, kGreen, false);
    std::wstring w = W(userWallpaper);
    // Gives the host a known wallpaper to save and restore. SPIF_UPDATEINIFILE writes it to the
    // user profile, which is where SystemWallpaper reads.
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, &w[0], SPIF_UPDATEINIFILE);
  }

  void TearDown() override {
    // The host goes first because its window sits inside the shell's; the base class then restores
    // what it changed.
    host.Kill();
    CloseShell();
    LumoraTest::TearDown();
  }

  static void WriteColour(const std::string& path, int w, int h, Rgb colour, bool jpeg) {
    Image img = Image::Create(w, h);
    img.Fill(colour);
    files::CreateFolders(ParentOf(path));
    ASSERT_TRUE(jpeg ? SaveJpeg(img, path, 95) : SaveBmp(img, path));
  }

  void StartShell() {
    shell = Process::Start(StandinsFolder() + "progman.exe");
    ASSERT_TRUE(WaitFor([] { return win::FindShellWindow() != nullptr; }));
  }
  void CloseShell() {
    // Makes a second call harmless, as the test body closes the shell itself and TearDown calls
    // this again.
    if (!shell.running()) return;
    if (HWND s = win::FindShellWindow()) PostMessageW(s, WM_CLOSE, 0, 0);
    EXPECT_TRUE(shell.Wait(seconds(20)));
    shell.Kill();
  }
  static HWND ShellView() {
    HWND s = win::FindShellWindow();
    return s ? FindWindowExW(s, nullptr, protocol::kShellViewClass, nullptr) : nullptr;
  }
  static std::string TrayState() {
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    return tray ? WindowText(tray) : std::string();
  }
  // As the user profile holds it (the host's change is not seen through this process's cache).
  static std::string SystemWallpaper() {
    wchar_t buf[MAX_PATH + 1] = {};
    // Leaves the last character of the zeroed buffer out of reach, so the text stays terminated; a
    // failed read gives an empty string.
    DWORD size = sizeof buf - sizeof(wchar_t);
    RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, buf, &size);
    return U8(buf);
  }
  std::string HostKey(const char* key) {
    return profile::ReadString(JoinPath(install, "Glowpane.ini"), "Glowpane", key, "", 1024);
  }
  // WM_QUIT ends the host's message loop directly. Its clean-up must still put back the user's
  // wallpaper, reset the saved key to "null" and remove the window.
  void QuitHost(HWND hostWnd) {
    PostMessageW(hostWnd, WM_QUIT, 0, 0);
    ASSERT_TRUE(host.Wait(seconds(30)));
    EXPECT_EQ(SystemWallpaper(), userWallpaper);
    EXPECT_EQ(HostKey("Wallpaper"), "null");
    EXPECT_EQ(win::FindHostWindow(), nullptr);
  }

  static Rgb ScreenPixel(int x, int y) {
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
  }
  static bool Near(Rgb a, Rgb b) {
    // The margin absorbs JPEG loss and scaling. Red and green differ by 190 in the red channel, so
    // they cannot be confused.
    return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
  }

  static constexpr Rgb kBlue{20, 40, 200}, kRed{220, 30, 30}, kGreen{30, 200, 40};
  std::string colourPhotos, userWallpaper;
  Process shell, host;
};

TEST_F(LumoraDesktopTest, SetDesktopBringsUpTheHostPlayingThePhotosAndItsQuitRestoresTheWallpaper) {
  StartShell();
  UsePhotoFolder(colourPhotos);
  Start();
  SelectTemplate("\\photo");
  MessageBoxInfo box = Press(kSetDesktop);
  EXPECT_EQ(box.text, "桌面已设置成功，请查看！");

  // The host the main program started comes up attached under the shell's view.
  HWND hostWnd = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (hostWnd = win::FindHostWindow()) != nullptr; }, seconds(60)));
  DWORD pid = 0;
  GetWindowThreadProcessId(hostWnd, &pid);
  // The main program launched this process, so the test opens it by its ID to be able to wait for
  // it and kill it in TearDown.
  host = Process::Open(pid);
  ASSERT_TRUE(host.running());
  EXPECT_EQ(GetAncestor(hostWnd, GA_PARENT), ShellView());
  EXPECT_TRUE(WaitFor([] { return TrayState() == "adds=1 deletes=0"; }, seconds(30))) << TrayState();
  // The handle is stored as a signed 32-bit decimal number, hence the narrowing to LONG.
  EXPECT_EQ(HostKey("HWND"), std::to_string(static_cast<LONG>(reinterpret_cast<LONG_PTR>(hostWnd))));
  EXPECT_EQ(HostKey("Wallpaper"), userWallpaper);
  std::string generated = JoinPath(install, "Wallpaper");
  EXPECT_TRUE(NormalisedForCompare(SystemWallpaper()) == NormalisedForCompare(JoinPath(generated, "background.bmp")))
      << SystemWallpaper();
  RECT r{};
  GetWindowRect(hostWnd, &r);
  // From a 1280 × 1024 screen: right 1280 - 10 = 1270, left 1270 - 400 = 870, bottom 1024 - 40 =
  // 984, top 984 - 300 = 684.
  EXPECT_EQ(r.left, 870);
  EXPECT_EQ(r.top, 684);
  EXPECT_EQ(r.right, 1270);
  EXPECT_EQ(r.bottom, 984);
  RECT shape{};
  EXPECT_EQ(GetWindowRgnBox(hostWnd, &shape), SIMPLEREGION) << "the mask shapes the window";
  EXPECT_EQ(shape.right - shape.left, 200);
  EXPECT_EQ(shape.bottom - shape.top, 300);
  // The dialog shows once its start-up, tray icon included, is over.
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(hostWnd) != FALSE; }, seconds(20)));

  // No Flash: control 1001 is the photo player, and it moves on to the next photo by itself.
  HWND player = GetDlgItem(hostWnd, 1001);
  ASSERT_NE(player, nullptr);
  wchar_t cls[64] = L"";
  GetClassNameW(player, cls, 64);
  EXPECT_EQ(U8(cls), "LumoraPhotoPlayer");
  // The title names the photo being shown. Waiting for 1.jpg and then 0.jpg proves both the
  // advance and the wrap after the last of two photos.
  EXPECT_TRUE(WaitFor([&] { return WindowText(player) == "1.jpg"; }, seconds(30))) << WindowText(player);
  EXPECT_TRUE(WaitFor([&] { return WindowText(player) == "0.jpg"; }, seconds(30))) << "and round again";
  SaveScreenshot("lumora-desktop-attached");

  QuitHost(hostWnd);
  EXPECT_EQ(TrayState(), "adds=1 deletes=1");
  Close();

  // Wine draws no window attached into another process's window: the same generated desktop is
  // shown by the host started again without the shell, as a top-level window.
  CloseShell();
  host = Process::Start(JoinPath(install, "Duskwall.exe"));
  ASSERT_TRUE(WaitFor([&] {
    auto topLevel = win::FindVisibleTopLevel(protocol::kPropHost);
    return (hostWnd = topLevel.empty() ? nullptr : topLevel.front()) != nullptr;
  }, seconds(60)));
  GetWindowRect(hostWnd, &r);
  // 100 is the middle of the visible left half, 0 to 199; the 300 used below falls in the half
  // that is cut away.
  const int cx = r.left + 100, cy = (r.top + r.bottom) / 2;  // inside the photo and the mask
  EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(cx, cy), kRed); }, seconds(20)));
  EXPECT_FALSE(Near(ScreenPixel(r.left + 300, cy), kRed)) << "cut away by the mask";
  SaveScreenshot("lumora-desktop-photos-1");
  EXPECT_TRUE(WaitFor([&] { return Near(ScreenPixel(cx, cy), kGreen); }, seconds(30)));
  SaveScreenshot("lumora-desktop-photos-2");
  // The second session must restore the wallpaper as well, this time without a shell.
  QuitHost(hostWnd);
}

// Dragged onto a monitor of another scale, the window follows it: its size, the places and sizes
// of its controls, and back again. The system sends WM_DPICHANGED with the rectangle it suggests,
// which another process cannot hand over: the window then stays where it is.
TEST_F(LumoraTest, TheWindowFollowsTheScaleOfItsMonitor) {
  Start();
  auto windowRect = [&] {
    RECT r{};
    GetWindowRect(main, &r);
    return r;
  };
  auto clientRectOf = [&](int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(main, id), &r);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT r = windowRect();
  ASSERT_EQ(r.right - r.left, 1000) << "the test runs at 96 DPI";
  EXPECT_EQ(r.bottom - r.top, 600);
  struct Step {
    int dpi, width, height;
    RECT choose, list;  // "选择目录" and the template list in the window's client area
  } steps[] = {{144, 1500, 900, {1022, 146, 1022 + 182, 146 + 68}, {65, 321, 65 + 1383, 321 + 413}},
               {192, 2000, 1200, {1362, 194, 1362 + 242, 194 + 90}, {86, 428, 86 + 1844, 428 + 550}},
               {96, 1000, 600, {681, 97, 681 + 121, 97 + 45}, {43, 214, 43 + 922, 214 + 275}}};
  for (const Step& s : steps) {
    const RECT before = windowRect();
    SendMessageW(main, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(s.dpi, s.dpi), 0);
    r = windowRect();
    EXPECT_EQ(r.left, before.left) << s.dpi;
    EXPECT_EQ(r.right - r.left, s.width) << s.dpi;
    EXPECT_EQ(r.bottom - r.top, s.height) << s.dpi;
    const RECT c = clientRectOf(1002), l = clientRectOf(kList);
    EXPECT_TRUE(EqualRect(&c, &s.choose)) << s.dpi << ": " << c.left << "," << c.top << " " << c.right << "," << c.bottom;
    EXPECT_TRUE(EqualRect(&l, &s.list)) << s.dpi << ": " << l.left << "," << l.top << " " << l.right << "," << l.bottom;
  }
  Close();
}

}  // namespace
}  // namespace lumora::test
