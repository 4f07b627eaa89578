// The photo desktop on the screens of today: run by scripts/test-displays.sh under Xvfb screens of
// several sizes with the prefix's DPI set, one combination per run (LUMORA_DISPLAY names it, as
// "1920x1080@120"), and on two monitors of a private Xorg ("two"). The host's frame, its composed background and the generation's photo sizes
// are checked against what the template comes out as on that screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "base/files.h"
#include "base/monitors.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/protocol.h"
#include "base/template_scale.h"
#include "base/text.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "imaging/image_codec.h"
#include "lumora/generate.h"
#include "lumora/photo_convert.h"
#include "lumora/photo_size.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

// A template drawn for a 96 DPI screen: a 480 × 360 frame 20 from the right and 60 from the
// bottom, backgrounds of 1280 × 960 and 1024 × 768.
struct Display {
  const char* name;
  int cx, cy, dpi;
  Rect frame;  // on the screen
  int photoSide;
};
// The 1280 class at 1366 (s = 1366 / 1280), 1920 at 125 % (s = 1.5), 2560 at 150 % (s = 2), 4K at
// 200 % (s = 3); 1920 at 200 % is 960 logical pixels wide: the 1024 class, s = 2 from the DPI.
const Display kDisplays[] = {
    {"1366x768@96", 1366, 768, 96, {832, 319, 1345, 704}, 600},
    {"1920x1080@120", 1920, 1080, 120, {1170, 450, 1890, 990}, 720},
    {"2560x1440@144", 2560, 1440, 144, {1560, 600, 2520, 1320}, 960},
    {"3840x2160@192", 3840, 2160, 192, {2340, 900, 3780, 1980}, 1440},
    {"1920x1080@192", 1920, 1080, 192, {920, 240, 1880, 960}, 960},
};

const Display* Find(const char* name) {
  for (const Display& d : kDisplays)
    if (std::string(name) == d.name) return &d;
  return nullptr;
}

void WriteTemplate(const TempDir& dir, const std::string& folder) {
  const std::string placement =
      "<config><template width=\"480\" height=\"360\" scaleX=\"1\" scaleY=\"1\" toRight=\"20\" toBottom=\"60\" "
      "/></config>";
  dir.Write(folder + "\\template.info", "[Template]\r\nID=1\r\n");
  dir.Write(folder + "\\config_1280.xml", placement);
  dir.Write(folder + "\\config_1024.xml", placement);
  dir.Write(folder + "\\main.swf", "movie");
  // Never black, so a black pixel is a band the picture did not cover.
  for (auto [file, w, h] : {std::tuple{"bg_1280.jpg", 1280, 960}, {"bg_1024.jpg", 1024, 768}}) {
    Image bg = Pattern(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) bg.Row(y)[x] = static_cast<uint8_t>(60 + bg.Row(y)[x] % 150);
    ASSERT_TRUE(SaveJpeg(bg, JoinPath(dir / folder, file), 90));
  }
}

bool Black(Rgb c) { return c.r < 16 && c.g < 16 && c.b < 16; }

TEST(DisplayScaleTest, FrameBackgroundAndPhotosFitTheScreen) {
  const char* name = std::getenv("LUMORA_DISPLAY");
  if (!name) GTEST_SKIP() << "run by scripts/test-displays.sh, which sets LUMORA_DISPLAY";
  const Display* want = Find(name);
  ASSERT_NE(want, nullptr) << name << " is not in the table";

  // The monitor as a DPI-unaware thread reads it: physical pixels and the monitor's scale all
  // the same.
  using SetAwareness = HANDLE(WINAPI*)(HANDLE);
  auto set = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
  ASSERT_NE(set, nullptr);
  HANDLE old = set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1)));  // unaware
  const std::optional<Monitor> monitor = PrimaryMonitor();
  const int unawareWidth = GetSystemMetrics(SM_CXSCREEN);
  set(old);
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->rect, (Rect{0, 0, want->cx, want->cy}));
  EXPECT_EQ(monitor->dpi, want->dpi);
  if (want->dpi != 96) EXPECT_LT(unawareWidth, want->cx) << "an unaware thread sees a scaled screen";

  TempDir dir;
  const std::string install = dir / "install";
  WriteTemplate(dir, "Template\\t");
  // The generation's photos: a 4000 × 3000 and a 900 × 1200 one.
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(Pattern(4000, 3000), 85, jpeg));
  dir.Write("photos\\a.jpg", jpeg);
  ASSERT_TRUE(EncodeJpeg(Pattern(900, 1200), 85, jpeg));
  dir.Write("photos\\b.jpg", jpeg);
  files::CreateFolders(dir / "Share");
  TemplateInfo tpl;
  tpl.id = 1;
  tpl.folder = dir / "Template\\t";
  tpl.page1 = tpl.page2 = "main.swf";
  std::string page;
  std::vector<PhotoEntry> photos;
  const std::string wallpaper = JoinPath(install, "Wallpaper");
  ASSERT_EQ(Generate(dir / "photos", dir / "Share", wallpaper, tpl, page, want->cx, {}, &photos, 1, nullptr, &*monitor),
            GenerateStatus::Ok);
  ASSERT_EQ(photos.size(), 2u);
  const PhotoSize a = PhotoOutputSize(4000, 3000, want->photoSide), b = PhotoOutputSize(900, 1200, want->photoSide);
  EXPECT_EQ((PhotoSize{photos[0].width, photos[0].height}), a);
  EXPECT_EQ((PhotoSize{photos[1].width, photos[1].height}), b);
  EXPECT_NE(Read(JoinPath(wallpaper, "list.xml")).find(Format("jpg_width=\"%d\" jpg_height=\"%d\"", a.width, a.height)),
            std::string::npos);

  // The host, top-level without a shell, on the same screen.
  ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Duskwall.exe", JoinPath(install, "Duskwall.exe")));
  for (const char* recorder : {"Renova.exe", "Tabulon.exe", "Lumora.exe", "Menu\\Hollowframe.exe"})
    ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, recorder)));
  dir.Write("install\\empty.swf", "empty");
  dir.Write("install\\Glowpane.ini", "[Glowpane]\r\nPhoto=1\r\nPlayer=native\r\n");
  Process host = Process::Start(JoinPath(install, "Duskwall.exe"));
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    auto shown = win::FindVisibleTopLevel(protocol::kPropHost);
    frame = shown.empty() ? nullptr : shown.front();
    return frame != nullptr;
  }, seconds(60)));
  RECT r{};
  GetWindowRect(frame, &r);
  EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), want->frame);

  auto screen = LoadImageFile(JoinPath(wallpaper, "background.bmp"));
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->width(), want->cx);
  ASSERT_EQ(screen->height(), want->cy);
  for (int y = 0; y < want->cy; ++y)
    ASSERT_FALSE(Black(screen->GetPixel(0, y)) || Black(screen->GetPixel(want->cx - 1, y))) << "row " << y;
  for (int x = 0; x < want->cx; ++x)
    ASSERT_FALSE(Black(screen->GetPixel(x, 0)) || Black(screen->GetPixel(x, want->cy - 1))) << "column " << x;
  auto under = LoadImageFile(JoinPath(wallpaper, "bg_swf.jpg"));
  ASSERT_TRUE(under);
  EXPECT_EQ(under->width(), want->frame.width());
  EXPECT_EQ(under->height(), want->frame.height());

  PostMessageW(frame, WM_QUIT, 0, 0);
  EXPECT_TRUE(host.Wait(seconds(30)));
}

// Two monitors side by side (Xorg's dummy screens joined by Xinerama, LUMORA_DISPLAY "two"): the
// primary one of 1920 × 1080 at the origin and a 1280 × 1024 one to its right. The frame goes where
// "Monitor=" says, and back to the primary one when that monitor is not there.
TEST(DisplayScaleTest, TheFrameGoesToTheMonitorTheSettingNames) {
  const char* name = std::getenv("LUMORA_DISPLAY");
  if (!name || std::string(name) != "two") GTEST_SKIP() << "run by scripts/test-displays.sh --two-monitors";
  const std::vector<Monitor> monitors = ListMonitors();
  ASSERT_EQ(monitors.size(), 2u);
  const Monitor& primary = monitors[0].primary ? monitors[0] : monitors[1];
  const Monitor& other = monitors[0].primary ? monitors[1] : monitors[0];
  EXPECT_EQ(primary.rect, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(other.rect, (Rect{1920, 0, 3200, 1024}));
  ASSERT_NE(primary.device, other.device);

  TempDir dir;
  const std::string install = dir / "install";
  WriteTemplate(dir, "install\\Wallpaper");
  ASSERT_TRUE(files::CopyTree(ProgramsFolder() + "Duskwall.exe", JoinPath(install, "Duskwall.exe")));
  for (const char* recorder : {"Renova.exe", "Tabulon.exe", "Lumora.exe", "Menu\\Hollowframe.exe"})
    ASSERT_TRUE(files::CopyTree(StandinsFolder() + "record_args.exe", JoinPath(install, recorder)));
  dir.Write("install\\empty.swf", "empty");
  const std::string settings = JoinPath(install, "Glowpane.ini");
  dir.Write("install\\Glowpane.ini", "[Glowpane]\r\nPhoto=1\r\nPlayer=native\r\nMonitor=" + other.device + "\r\n");
  Process host = Process::Start(JoinPath(install, "Duskwall.exe"));
  HWND frame = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    auto shown = win::FindVisibleTopLevel(protocol::kPropHost);
    frame = shown.empty() ? nullptr : shown.front();
    return frame != nullptr;
  }, seconds(60)));
  auto rectOf = [&] {
    RECT r{};
    GetWindowRect(frame, &r);
    return Rect{r.left, r.top, r.right, r.bottom};
  };
  // 1280 × 1024 at 100 % with a 1280 × 960 background: s = 1024 / 960, on the right-hand monitor.
  const Rect onOther = PlaceTemplate(ReadPlacementFile(JoinPath(install, "Wallpaper\\config_1280.xml")), 1280, 1024,
                                     1024.0 / 960).Offset(1920, 0);
  EXPECT_EQ(rectOf(), onOther);
  auto screen = LoadImageFile(JoinPath(install, "Wallpaper\\background.bmp"));
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width(), 1280);
  EXPECT_EQ(screen->height(), 1024);

  // The monitor is gone: the primary one, at the next reload.
  profile::WriteString(settings, "Glowpane", "Monitor", "\\\\.\\DISPLAY9");
  PostMessageW(frame, protocol::WM_DESKTOP_RELOAD, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return rectOf() == Rect{1170, 450, 1890, 990}; }, seconds(20))) << rectOf().left;
  PostMessageW(frame, WM_QUIT, 0, 0);
  EXPECT_TRUE(host.Wait(seconds(30)));
}

}  // namespace
}  // namespace lumora::test
