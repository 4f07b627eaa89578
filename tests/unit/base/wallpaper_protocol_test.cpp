// The user's background through whole sequences of the host's life and the uninstall, carried out
// on a desktop of our own that behaves as the system's does (a picture per monitor, one position,
// a colour, a slideshow that setting a picture ends).
#include "base/wallpaper_protocol.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/paths.h"
#include "tests/support/temp_dir.h"

namespace lumora::wallpaper {
namespace {

class Desktop {
 public:
  explicit Desktop(Background shown) : shown_(std::move(shown)) {}
  const Background& Read() const { return shown_; }
  // Carries the steps out; failing pictures are refused. Returns each SetPicture's result.
  std::vector<bool> Carry(const std::vector<Step>& steps, const std::string& failing = "") {
    std::vector<bool> results;
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Kind::SetPicture:
          if (!failing.empty() && s.picture == failing) {
            results.push_back(false);
            break;
          }
          for (MonitorPicture& m : shown_.pictures)
            if (s.monitor.empty() || m.monitor == s.monitor) m.picture = s.picture;
          shown_.slideshow.running = false;
          results.push_back(true);
          break;
        case Step::Kind::SetPosition: shown_.position = s.position; break;
        case Step::Kind::SetColour: shown_.colour = s.colour; break;
        case Step::Kind::SetStyle:
          shown_.style = s.style;
          shown_.tile = s.tile;
          break;
        case Step::Kind::StartSlideshow: shown_.slideshow = s.slideshow; break;
      }
    }
    return results;
  }
  // The shell restarted: it shows what it was last told.
  void Restart() {}

 private:
  Background shown_;
};

// A host on that desktop: its record (the mark and the background file) lives in record.
struct Record {
  std::string mark = kNoMark;
  std::optional<std::string> file;
};

struct Host {
  Host(Desktop& d, Record& r, Places p, std::string monitor)
      : desktop(d), record(r), places(std::move(p)), photoMonitor(std::move(monitor)) {}
  Desktop& desktop;
  Record& record;
  Places places;
  std::string photoMonitor;
  Background keep;

  StartPlan Start() {
    std::optional<Background> saved;
    if (record.file) saved = ParseBackground(*record.file);
    StartPlan plan = PlanStart(record.mark, saved, desktop.Read(), places);
    TakeCopies(plan);
    if (plan.writeRecord) {
      record.file = BackgroundText(plan.keep);
      record.mark = plan.mark;
    }
    keep = plan.keep;
    return plan;
  }
  void Compose() { desktop.Carry(PlanComposed(places.composed, photoMonitor, desktop.Read().perMonitor, keep)); }
  bool Exit(bool sessionEnding = false, const std::string& failing = "") {
    RestorePlan plan = PlanRestore(keep, desktop.Read(), places);
    std::vector<bool> results = desktop.Carry(plan.steps, failing);
    if (!ClearRecordAfter(plan, results, sessionEnding)) return false;
    record.mark = kNoMark;
    record.file.reset();
    return true;
  }
};

const Places kPlaces{"C:\\Lumora", "C:\\Users\\李\\AppData\\Local\\Lumora", "C:\\Lumora\\Wallpaper\\background.bmp"};

// Two monitors with pictures of their own, filled, a colour and a running slideshow.
Background UsersBackground() {
  Background b;
  b.perMonitor = true;
  b.pictures = {{"\\\\?\\DISPLAY#A#1", "D:\\相册\\海.jpg", true}, {"\\\\?\\DISPLAY#B#2", "D:\\相册\\山.jpg", false}};
  b.position = Position::Fill;
  b.colour = 0x203040;
  b.slideshow = {true, {"D:\\相册"}, 1, 600000};
  b.style = "10";
  b.tile = "0";
  return b;
}

Background FromMarkForTest(const std::string& mark) {
  Background b;
  b.pictures = {{"", mark, true}};
  return b;
}

Background OnePicture(const std::string& picture, const std::string& style = "2") {
  Background b;
  b.pictures = {{"", picture, true}};
  b.style = style;
  b.tile = "0";
  return b;
}

TEST(WallpaperProtocol, TheRecordFileKeepsEverythingAndRefusesWhatIsNotOne) {
  for (const Background& b : {UsersBackground(), OnePicture(""), Background{}}) {
    auto back = ParseBackground(BackgroundText(b));
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == b);
  }
  EXPECT_FALSE(ParseBackground(""));
  EXPECT_FALSE(ParseBackground("Wallpaper=D:\\a.jpg\r\n"));
  // Numbers out of range or not numbers are left as not known; a BOM and LF endings are read.
  auto odd = ParseBackground("\xEF\xBB\xBF[Background]\nPosition=9\nColour=x\nPicture=1||D:\\a.jpg\nPicture=bad\n");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->position, Position::Unknown);
  EXPECT_FALSE(odd->colour);
  ASSERT_EQ(odd->pictures.size(), 1u);
  EXPECT_EQ(odd->PrimaryPicture(), "D:\\a.jpg");
}

TEST(WallpaperProtocol, FilesTheShellRewritesAreItsThemesFolderAndItsCache) {
  struct Case {
    const char* path;
    bool rewritten;
  } cases[] = {
      {"C:\\Users\\李\\AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper", true},
      {"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Themes\\CachedFiles\\CachedImage_1920_1080_POS4.jpg", true},
      {"c:/users/a/appdata/roaming/microsoft/windows/themes/slideshow.jpg", true},
      {"C:\\Users\\a\\AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper.jpg", true},  // Windows 7
      {"D:\\old\\TranscodedWallpaper", true},
      {"C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg", false},
      {"D:\\Themes\\sea.jpg", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellMayRewrite(c.path), c.rewritten) << c.path;
}

TEST(WallpaperProtocol, PlausiblePicturesAreCountedInUtf16Units) {
  std::string chinese = "D:\\";
  for (int i = 0; i < 100; ++i) chinese += "照";
  std::string longest = "D:\\";
  while (longest.size() < 3 + 255 * 3) longest += "片";
  struct Case {
    std::string path;
    bool plausible;
  } cases[] = {
      {chinese + ".jpg", true}, {longest + "a", true},      {longest + "ab", false},
      {"", true},               {"C:\\a\tb.bmp", false},    {"C:\\a|calc.bmp", false},
      {"C:\\a?.bmp", false},    {"C:\\" + std::string(300, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PlausiblePicture(c.path), c.plausible) << c.path;
}

// The composed picture goes to the photo desktop's monitor alone; the other monitors keep theirs.
TEST(WallpaperProtocol, TheComposedBackgroundGoesOnlyWhereThePhotoDesktopIs) {
  Desktop desktop(UsersBackground());
  desktop.Carry(PlanComposed(kPlaces.composed, "\\\\?\\DISPLAY#B#2", true, UsersBackground()));
  EXPECT_EQ(desktop.Read().pictures[0].picture, "D:\\相册\\海.jpg");
  EXPECT_EQ(desktop.Read().pictures[1].picture, kPlaces.composed);
}

const Step* Find(const std::vector<Step>& steps, Step::Kind kind) {
  for (const Step& s : steps)
    if (s.kind == kind) return &s;
  return nullptr;
}

// The composed picture is made at its monitor's size, so every position but span shows it pixel
// for pixel: the user's position (one for every monitor) stays, and the exit has nothing to set
// back. Span, or a position not known, is changed to centred; the exit sets span back.
TEST(WallpaperProtocol, TheUsersPositionStaysWhenItShowsTheComposedPictureAsMade) {
  constexpr auto kNone = Position::Unknown;  // no SetPosition step
  struct Case {
    Position users, composedSets, exitSets, after;
  } cases[] = {
      {Position::Center, kNone, kNone, Position::Center},  {Position::Tile, kNone, kNone, Position::Tile},
      {Position::Stretch, kNone, kNone, Position::Stretch}, {Position::Fit, kNone, kNone, Position::Fit},
      {Position::Fill, kNone, kNone, Position::Fill},
      {Position::Span, Position::Center, Position::Span, Position::Span},
      {Position::Unknown, Position::Center, kNone, Position::Center},  // nothing known to set back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.users));
    Background users = UsersBackground();
    users.position = c.users;
    Desktop desktop(users);
    Record record;
    Host host{desktop, record, kPlaces, "\\\\?\\DISPLAY#B#2"};
    host.Start();
    const std::vector<Step> composed = PlanComposed(kPlaces.composed, host.photoMonitor, true, host.keep);
    const Step* set = Find(composed, Step::Kind::SetPosition);
    EXPECT_EQ(set ? set->position : kNone, c.composedSets);
    desktop.Carry(composed);
    host.Compose();  // a shell restart applies it again: the same decision

    const RestorePlan plan = PlanRestore(host.keep, desktop.Read(), kPlaces);
    const Step* back = Find(plan.steps, Step::Kind::SetPosition);
    EXPECT_EQ(back ? back->position : kNone, c.exitSets);
    EXPECT_TRUE(host.Exit());
    EXPECT_EQ(desktop.Read().position, c.after);
    EXPECT_EQ(desktop.Read().pictures, users.pictures);
  }

  // A desktop left centred by a host before this one still gets the user's fill back.
  Background left = UsersBackground();
  left.position = Position::Center;
  const RestorePlan plan = PlanRestore(UsersBackground(), left, kPlaces);
  const Step* back = Find(plan.steps, Step::Kind::SetPosition);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->position, Position::Fill);
}

// Without the interface one picture, of the primary monitor's size, covers every monitor: the
// profile's centre, tile, stretch, fit and fill all show it pixel for pixel on the primary monitor
// and stay; span, or a style not known, is set to centred before the picture and set back at the
// exit, again before the picture.
TEST(WallpaperProtocol, WithoutTheInterfaceTheProfileStyleStaysUnlessItSpans) {
  struct Case {
    const char *style, *tile;
    bool changed;
  } cases[] = {
      {"0", "0", false}, {"0", "1", false}, {"2", "0", false}, {"6", "0", false}, {"10", "0", false},
      {"10", "", false}, {"22", "0", true}, {"", "", true},    {"7", "0", true},  {"10", "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + "/" + c.tile);
    Background users = OnePicture("D:\\相册\\海.jpg", c.style);
    users.tile = c.tile;
    Desktop desktop(users);
    Record record;
    Host host{desktop, record, kPlaces, ""};
    host.Start();
    const std::vector<Step> composed = PlanComposed(kPlaces.composed, "", false, host.keep);
    ASSERT_FALSE(composed.empty());
    EXPECT_EQ(composed.back().kind, Step::Kind::SetPicture);
    const Step* style = Find(composed, Step::Kind::SetStyle);
    EXPECT_EQ(style != nullptr, c.changed);
    if (style) {
      EXPECT_EQ(style->style, "0");
      EXPECT_EQ(style->tile, "0");
      EXPECT_EQ(composed.front().kind, Step::Kind::SetStyle) << "the style is read when the picture is set";
    }
    desktop.Carry(composed);

    const RestorePlan plan = PlanRestore(host.keep, desktop.Read(), kPlaces);
    const Step* back = Find(plan.steps, Step::Kind::SetStyle);
    const bool known = *c.style != '\0';
    EXPECT_EQ(back != nullptr, c.changed && known);
    if (back) {
      EXPECT_EQ(plan.steps.front().kind, Step::Kind::SetStyle);
    }
    EXPECT_TRUE(host.Exit());
    EXPECT_EQ(desktop.Read().PrimaryPicture(), "D:\\相册\\海.jpg");
    if (known) {
      EXPECT_EQ(desktop.Read().style, c.style);
    }
  }
}

// Start, compose, a shell restart (the template is applied again), a reload, the exit: the user's
// whole background comes back, pictures first and the slideshow last, and the record is cleared.
TEST(WallpaperProtocol, AnOrderlyRunPutsTheWholeBackgroundBack) {
  for (bool perMonitor : {true, false}) {
    SCOPED_TRACE(perMonitor ? "interface" : "profile");
    const Background users = perMonitor ? UsersBackground() : OnePicture("D:\\相册\\海.jpg", "6");
    Desktop desktop(users);
    Record record;
    Host host{desktop, record, kPlaces, perMonitor ? "\\\\?\\DISPLAY#A#1" : ""};
    StartPlan start = host.Start();
    EXPECT_TRUE(start.writeRecord);
    EXPECT_EQ(record.mark, "D:\\相册\\海.jpg") << "the primary monitor's picture";
    host.Compose();
    EXPECT_FALSE(desktop.Read() == users);
    desktop.Restart();
    host.Compose();
    host.Compose();

    RestorePlan plan = PlanRestore(host.keep, desktop.Read(), kPlaces);
    ASSERT_FALSE(plan.steps.empty());
    if (perMonitor) {
      EXPECT_EQ(plan.steps.back().kind, Step::Kind::StartSlideshow);
    }
    EXPECT_TRUE(host.Exit());
    EXPECT_TRUE(desktop.Read() == users);
    EXPECT_EQ(record.mark, kNoMark);
  }
}

// A crash leaves the record; the next start keeps it (not the template's background it sees), and
// so does a second host that starts meanwhile; the next orderly exit puts the user's back.
TEST(WallpaperProtocol, ACrashTheNextStartAndASecondHostKeepTheRecord) {
  Desktop desktop(UsersBackground());
  Record record;
  Host first{desktop, record, kPlaces, "\\\\?\\DISPLAY#A#1"};
  first.Start();
  first.Compose();
  const Record left = record;  // the process is gone without its exit

  Host second{desktop, record, kPlaces, "\\\\?\\DISPLAY#A#1"};
  StartPlan again = second.Start();
  EXPECT_FALSE(again.writeRecord);
  EXPECT_EQ(record.mark, left.mark);
  EXPECT_EQ(record.file, left.file);
  EXPECT_TRUE(second.keep == UsersBackground());
  EXPECT_TRUE(PlanStart("NULL", std::nullopt, desktop.Read(), kPlaces).keep == FromMarkForTest("NULL"))
      << "only \"null\" exactly means nothing is held";
  second.Compose();
  EXPECT_TRUE(second.Exit());
  EXPECT_TRUE(desktop.Read() == UsersBackground());

  // An older host left a mark but no file: the mark alone is put back on every monitor.
  Record old{"D:\\旧.jpg", std::nullopt};
  Desktop one(OnePicture(kPlaces.composed, "0"));
  Host next{one, old, kPlaces, ""};
  next.Start();
  EXPECT_TRUE(next.Exit());
  EXPECT_EQ(one.Read().PrimaryPicture(), "D:\\旧.jpg");
}

// The end of the session restores but keeps the record, so the next logon's start still knows it.
TEST(WallpaperProtocol, TheEndOfTheSessionRestoresAndKeepsTheRecord) {
  Desktop desktop(UsersBackground());
  Record record;
  Host host{desktop, record, kPlaces, "\\\\?\\DISPLAY#A#1"};
  host.Start();
  host.Compose();
  EXPECT_FALSE(host.Exit(/*sessionEnding=*/true));
  EXPECT_TRUE(desktop.Read() == UsersBackground());
  EXPECT_NE(record.mark, kNoMark);

  Host next{desktop, record, kPlaces, "\\\\?\\DISPLAY#A#1"};
  next.Start();
  next.Compose();
  EXPECT_TRUE(next.Exit());
  EXPECT_TRUE(desktop.Read() == UsersBackground());
}

// The record is cleared only once the pictures were set; a mark that is the template's own
// background holds nothing of the user's and goes; one the system would refuse stays.
TEST(WallpaperProtocol, TheRecordGoesOnlyWhenThePictureCameBack) {
  Desktop desktop(OnePicture("D:\\相册\\海.jpg"));
  Record record;
  Host host{desktop, record, kPlaces, ""};
  host.Start();
  host.Compose();
  EXPECT_FALSE(host.Exit(false, "D:\\相册\\海.jpg")) << "the system refused the picture";
  EXPECT_EQ(record.mark, "D:\\相册\\海.jpg");
  EXPECT_TRUE(host.Exit());

  struct Case {
    std::string mark;
    bool cleared;
  } cases[] = {{"c:\\lumora\\wallpaper\\BACKGROUND.BMP", true}, {"D:\\a\tb.jpg", false}};
  for (const Case& c : cases) {
    Record r{c.mark, std::nullopt};
    Desktop d(OnePicture(kPlaces.composed));
    Host h{d, r, kPlaces, ""};
    h.Start();
    EXPECT_EQ(h.Exit(), c.cleared) << c.mark;
    EXPECT_EQ(d.Read().PrimaryPicture(), kPlaces.composed) << "nothing was set";
  }
}

// Monitors change while the host runs: a monitor that went takes nothing, one that came and shows
// the composed background gets the primary picture.
TEST(WallpaperProtocol, MonitorsThatCameOrWentMeanwhile) {
  Background users = UsersBackground();
  users.slideshow = {};
  Background now = users;
  now.pictures = {{"\\\\?\\DISPLAY#A#1", kPlaces.composed, true}, {"\\\\?\\DISPLAY#C#3", kPlaces.composed, false}};
  RestorePlan plan = PlanRestore(users, now, kPlaces);
  Desktop desktop(now);
  desktop.Carry(plan.steps);
  EXPECT_EQ(desktop.Read().pictures[0].picture, "D:\\相册\\海.jpg");
  EXPECT_EQ(desktop.Read().pictures[1].picture, "D:\\相册\\海.jpg");
  for (const Step& s : plan.steps) EXPECT_NE(s.monitor, "\\\\?\\DISPLAY#B#2");
}

// The uninstall: with the host running its exit has put everything back, so nothing is left to
// do; after a crash the record is put back; with no record a file from the program folder is
// cleared, never left on the desktop.
TEST(WallpaperProtocol, TheUninstallLeavesNothingFromTheProgramFolderOnTheDesktop) {
  {
    Desktop desktop(UsersBackground());
    Record record;
    Host host{desktop, record, kPlaces, "\\\\?\\DISPLAY#B#2"};
    host.Start();
    host.Compose();
    ASSERT_TRUE(host.Exit());
    std::optional<Background> saved;
    if (record.file) saved = ParseBackground(*record.file);
    EXPECT_TRUE(PlanUninstall(record.mark, saved, desktop.Read(), kPlaces).steps.empty());
  }
  {
    Desktop desktop(UsersBackground());
    Record record;
    Host host{desktop, record, kPlaces, "\\\\?\\DISPLAY#B#2"};
    host.Start();
    host.Compose();  // then the crash
    desktop.Carry(PlanUninstall(record.mark, ParseBackground(*record.file), desktop.Read(), kPlaces).steps);
    EXPECT_TRUE(desktop.Read() == UsersBackground());
  }
  {
    Background shown = UsersBackground();
    shown.pictures[1].picture = kPlaces.composed;
    Desktop desktop(shown);
    desktop.Carry(PlanUninstall(kNoMark, std::nullopt, desktop.Read(), kPlaces).steps);
    EXPECT_EQ(desktop.Read().pictures[0].picture, "D:\\相册\\海.jpg");
    EXPECT_EQ(desktop.Read().pictures[1].picture, "");
  }
}

// Pictures the shell rewrites are copied at the start (one copy per file, named by content) into
// the keep folder; a picture an older host copied into the program folder is copied out at the
// exit. A copy that cannot be made keeps the original path.
TEST(WallpaperProtocol, PicturesTheShellOrTheUninstallWouldTakeAreCopiedOut) {
  test::TempDir dir;
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "picture";
  const std::string cache = dir.Write("AppData\\Roaming\\Microsoft\\Windows\\Themes\\TranscodedWallpaper", jpeg);
  const std::string slide = dir.Write("AppData\\Roaming\\Microsoft\\Windows\\Themes\\CachedFiles\\x.bmp", "BM..");
  const Places places{dir / "程序", dir / "本地\\Lumora", dir / "程序\\Wallpaper\\background.bmp"};
  files::CreateFolders(places.keepFolder);
  Background shown;
  shown.perMonitor = true;
  shown.pictures = {{"A", cache, true}, {"B", cache, false}, {"C", slide, false}, {"D", dir / "mine.jpg", false}};
  StartPlan plan = PlanStart(kNoMark, std::nullopt, shown, places);
  TakeCopies(plan);
  EXPECT_EQ(plan.keep.pictures[0].picture, JoinPath(places.keepFolder, "UserWallpaper.jpg"));
  EXPECT_EQ(plan.keep.pictures[1].picture, plan.keep.pictures[0].picture);
  EXPECT_EQ(plan.keep.pictures[2].picture, JoinPath(places.keepFolder, "UserWallpaper-2.bmp"));
  EXPECT_EQ(plan.keep.pictures[3].picture, dir / "mine.jpg");
  EXPECT_EQ(plan.mark, plan.keep.pictures[0].picture);
  EXPECT_EQ(test::Read(plan.keep.pictures[0].picture), jpeg);

  Places nowhere = places;
  nowhere.keepFolder = dir / "no such folder";
  StartPlan failed = PlanStart(kNoMark, std::nullopt, shown, nowhere);
  TakeCopies(failed);
  EXPECT_EQ(failed.keep.pictures[0].picture, cache);
  EXPECT_EQ(failed.mark, cache);

  RestorePlan restore = PlanRestore(OnePicture(dir / "程序\\UserWallpaper.jpg"), OnePicture(places.composed), places);
  ASSERT_EQ(restore.copies.size(), 1u);
  EXPECT_EQ(restore.copies[0].to, JoinPath(places.keepFolder, "UserWallpaper.jpg"));
  EXPECT_EQ(restore.steps.back().picture, restore.copies[0].to);
  EXPECT_EQ(PictureExtension("\x89PNG\r\n\x1A\nrest", "jpg"), "png");
  EXPECT_EQ(PictureExtension("GIF89a", "jpg"), "gif");
  EXPECT_EQ(PictureExtension("RIFF....WEBP", "webp"), "webp");
}

TEST(WallpaperProtocol, WhatCannotBePutBackIsToldOnceAtTheFirstStart) {
  Background rotated = UsersBackground();
  rotated.unrestorable = true;
  EXPECT_TRUE(PlanStart(kNoMark, std::nullopt, rotated, kPlaces).tellUnrestorable);
  EXPECT_FALSE(PlanStart("D:\\相册\\海.jpg", rotated, rotated, kPlaces).tellUnrestorable) << "said already";
}

}  // namespace
}  // namespace lumora::wallpaper
