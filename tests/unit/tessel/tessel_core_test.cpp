// The web clip widget's portable core: the command line and identifier, the clip file value, the
// geometry of a clip, and the decisions of the clip flow.
#include <gtest/gtest.h>

#include "packages/sha1.h"
#include "tessel/clip_args.h"
#include "tessel/clip_flow.h"
#include "tessel/clip_geometry.h"
#include "tessel/clip_record.h"

namespace lumora::tessel {
namespace {

ClipRecord Clip(int docW, int docH, int x, int y, int w, int h) {
  ClipRecord r;
  r.docWidth = docW;
  r.docHeight = docH;
  r.viewWidth = 1024;
  r.viewHeight = 600;
  r.clipX = x;
  r.clipY = y;
  r.clipWidth = w;
  r.clipHeight = h;
  r.present = true;
  return r;
}

TEST(TesselCommandLine, SkipsTheOwnPathThenTakesAddressAndSuffix) {
  const struct { const char* line; const char* address; const char* suffix; } cases[] = {
      {"Tessel.exe http://a/ 2", "http://a/", "2"},
      {"\"C:\\Program Files\\L\\Menu\\Tessel.exe\" http://a/b?c=1", "http://a/b?c=1", ""},
      {"Tessel.exe http://a/ two words  kept ", "http://a/", "two words  kept "},
      {"Tessel.exe\t  http://a/", "http://a/", ""},
      {"\"C:\\a b\\Tessel.exe\"http://a/ s", "http://a/", "s"},
  };
  for (const auto& c : cases) {
    auto cmd = ParseClipCommandLine(c.line);
    ASSERT_TRUE(cmd) << c.line;
    EXPECT_EQ(cmd->address, c.address) << c.line;
    EXPECT_EQ(cmd->suffix, c.suffix) << c.line;
  }
  for (const char* line : {"", "Tessel.exe", "Tessel.exe   ", "\"C:\\a b\\Tessel.exe\"", "\"C:\\a b\\Tessel.exe"})
    EXPECT_FALSE(ParseClipCommandLine(line)) << line;
}

TEST(TesselIdentifier, DigestOfTheAddressAndTheSuffix) {
  auto words = [](const std::string& s) { return Sha1Words(*Sha1(s)); };
  EXPECT_EQ(ClipIdentifier({"abc", ""}), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(ClipIdentifier({"http://a/", "2"}), words("http://a/#2"));
  EXPECT_NE(ClipIdentifier({"http://a/", "2"}), ClipIdentifier({"http://a/", ""}));
  // The address's ANSI (GBK) bytes are hashed: "中" is D6 D0.
  EXPECT_EQ(ClipIdentifier({"http://a/\xE4\xB8\xAD", ""}), words("http://a/\xD6\xD0"));
}

TEST(TesselInfo, EncodesBytesInOrderWithTheirChecksum) {
  ClipRecord r = Clip(1200, 2000, 50, 900, 300, 200);
  r.windowLeft = -2;
  const std::string info = EncodeInfo(r);
  ASSERT_EQ(info.size(), 106u);
  EXPECT_EQ(info.substr(16, 8), "B0040000");  // document width 1200, little-endian
  EXPECT_EQ(info.substr(80, 8), "FEFFFFFF");  // window left -2
  EXPECT_EQ(info.substr(96, 8), "01000000");  // present, then three zero bytes
  ASSERT_TRUE(DecodeInfo(info));
  EXPECT_EQ(*DecodeInfo(info), r);
}

TEST(TesselInfo, RefusesWhatCannotBeAClipRecord) {
  const std::string good = EncodeInfo(Clip(1200, 2000, 50, 900, 300, 200));
  std::string lower = good;
  for (char& c : lower) c = static_cast<char>(tolower(c));
  EXPECT_TRUE(DecodeInfo(lower));  // hexadecimal in either case reads
  auto withByte = [&](size_t index, int value) {  // a byte changed and the checksum made to match
    ClipRecord r = Clip(1200, 2000, 50, 900, 300, 200);
    auto bytes = RecordBytes(r);
    bytes[index] = static_cast<uint8_t>(value);
    std::string s;
    unsigned sum = 0;
    char b[3];
    for (uint8_t x : bytes) {
      snprintf(b, sizeof b, "%02X", x);
      s += b;
      sum += x;
    }
    snprintf(b, sizeof b, "%02X", sum & 0xFF);
    return s + b;
  };
  EXPECT_TRUE(DecodeInfo(withByte(48, 0)));  // a record without a clip reads, and is not restored
  const struct { std::string value; const char* why; } bad[] = {
      {good.substr(0, 105), "105 digits"},
      {good + "0", "107 digits"},
      {good.substr(0, 104) + (good[105] == '0' ? "01" : good.substr(104, 1) + "0"), "checksum"},
      {"G" + good.substr(1), "not hexadecimal"},
      {" " + good.substr(1), "blank"},
      {EncodeInfo(Clip(1200, 2000, 50, 900, 0, 200)), "zero width"},
      {EncodeInfo(Clip(1200, 2000, 50, 900, 300, -1)), "negative height"},
      {EncodeInfo(Clip(1200, 2000, -1, 900, 300, 200)), "negative x"},
      {EncodeInfo(Clip(1200, 2000, 50, INT32_MAX - 199, 300, 200)), "ends beyond the coordinates"},
      {withByte(48, 2), "present neither 0 nor 1"},
      {withByte(49, 1), "byte 49 set"},
      {withByte(51, 1), "byte 51 set"},
      {"", "empty"},
  };
  for (const auto& c : bad) EXPECT_FALSE(DecodeInfo(c.value)) << c.why;
}

TEST(TesselGeometry, ClipsScrollAndPlaceThePage) {
  const struct {
    ClipRecord record;
    bool scroll;
    int scrollLeft, scrollTop, windowW, windowH;
    Rect page, region;
  } cases[] = {
      // 300 × 200 at (50, 900) of a 1200 × 2000 page: scrolled there, the clip at the corner.
      {Clip(1200, 2000, 50, 900, 300, 200), true, 50, 900, 308, 228, {4, 24, 1028, 624}, {0, 0, 300, 200}},
      // Larger than the page area: the window stops at 1032 × 628.
      {Clip(1300, 1000, 0, 0, 1200, 700), false, 0, 0, 1032, 628, {4, 24, 1028, 624}, {0, 0, 1200, 700}},
      // Near the bottom: the page scrolls to its end and is shifted up by the rest.
      {Clip(1024, 2000, 0, 1800, 300, 200), true, 0, 1400, 308, 228, {4, -376, 1028, 224}, {0, 400, 300, 600}},
      // A document narrower than its view can't scroll left: it stays at 0 and is shifted instead.
      {Clip(800, 600, 300, 10, 200, 100), false, 0, 0, 208, 128, {-296, 14, 728, 614}, {300, 10, 500, 110}},
  };
  for (const auto& c : cases) {
    ClipLayout l = LayoutClip(c.record);
    EXPECT_EQ(l.scroll, c.scroll) << c.record.clipY;
    EXPECT_EQ(l.scrollLeft, c.scrollLeft) << c.record.clipY;
    EXPECT_EQ(l.scrollTop, c.scrollTop) << c.record.clipY;
    EXPECT_EQ(l.windowWidth, c.windowW) << c.record.clipY;
    EXPECT_EQ(l.windowHeight, c.windowH) << c.record.clipY;
    EXPECT_EQ(l.page, c.page) << c.record.clipY;
    EXPECT_EQ(l.region, c.region) << c.record.clipY;
    EXPECT_EQ(l.clipButton.x, c.windowW - 40);
  }
  // Extreme stored values stay defined.
  ClipRecord huge = Clip(INT32_MIN, INT32_MAX, INT32_MAX - 1200, INT32_MAX - 700, 1200, 700);
  ClipLayout l = LayoutClip(huge);
  EXPECT_EQ(l.windowWidth, 1032);
  EXPECT_EQ(l.scrollLeft, 0);
  EXPECT_EQ(l.region, (Rect{INT32_MAX - 1200, 0, INT32_MAX, 700}));
}

// The clip file keeps the page's own pixels; a window at 125-200 % draws the same clip larger,
// exactly as large as its region, and the page around it at the same scale.
TEST(TesselGeometry, TheSameClipAtEveryScale) {
  const struct {
    int dpi;
    int windowW, windowH;
    Rect page, region;
  } cases[] = {
      {120, 385, 285, {5, 30, 1285, 780}, {0, 0, 375, 250}},
      {144, 462, 342, {6, 36, 1542, 936}, {0, 0, 450, 300}},
      {192, 616, 456, {8, 48, 2056, 1248}, {0, 0, 600, 400}},
  };
  for (const auto& c : cases) {
    ClipLayout l = LayoutClip(Clip(1200, 2000, 50, 900, 300, 200), c.dpi);
    EXPECT_EQ(l.scrollLeft, 50) << c.dpi;  // the page scrolls in its own pixels
    EXPECT_EQ(l.scrollTop, 900) << c.dpi;
    EXPECT_EQ(l.windowWidth, c.windowW) << c.dpi;
    EXPECT_EQ(l.windowHeight, c.windowH) << c.dpi;
    EXPECT_EQ(l.page, c.page) << c.dpi;
    EXPECT_EQ(l.region, c.region) << c.dpi;
    EXPECT_EQ(l.clipButton.width, ScaleLength(17, c.dpi)) << c.dpi;

    StartLayout start = LayoutAtStart(std::nullopt, 2560, 1440, {{0, 0, 2560, 1440}}, c.dpi);
    EXPECT_EQ(start.window.Width(), FullWindowWidth(c.dpi)) << c.dpi;
    EXPECT_EQ(start.page, FullPageRect(c.dpi)) << c.dpi;
    ClipRecord r = Clip(1200, 2000, 50, 900, 300, 200);
    StartLayout restored = LayoutAtStart(r, 2560, 1440, {{0, 0, 2560, 1440}}, c.dpi);
    EXPECT_EQ(restored.window.Width(), c.windowW) << c.dpi;
    EXPECT_EQ(restored.region, c.region) << c.dpi;
  }
  EXPECT_EQ(FullPageRect(144), (Rect{6, 36, 1542, 936}));
  EXPECT_EQ(FullWindowHeight(192), 1200 + 48 + 8);

  // Clip edges that round apart: a 1-pixel clip at 125 % (1.25) at x = 1 is the pixels of [1.25, 2.5).
  ClipLayout thin = LayoutClip(Clip(1024, 600, 1, 1, 1, 1), 120);
  EXPECT_EQ(thin.region, (Rect{1, 1, 3, 3}));
  EXPECT_EQ(thin.windowWidth, thin.region.Width() + 2 * 5);
  EXPECT_EQ(thin.page.left + thin.region.left, 5);  // the clip's corner at the frame's

  // A damaged record at 200 % stays defined: every edge clamped to the coordinates.
  ClipLayout huge = LayoutClip(Clip(INT32_MIN, INT32_MAX, INT32_MAX - 1200, INT32_MAX - 700, 1200, 700), 192);
  EXPECT_EQ(huge.windowWidth, FullWindowWidth(192));
  EXPECT_EQ(huge.region.right, INT32_MAX);
  EXPECT_LE(huge.region.left, huge.region.right);
}

TEST(TesselGeometry, StartCentredOrRestoredAtTheSavedCorner) {
  const std::vector<Rect> monitors = {{0, 0, 1280, 1024}, {-1920, 0, 0, 1080}};
  StartLayout plain = LayoutAtStart(std::nullopt, 1280, 1024, monitors);
  EXPECT_EQ(plain.window, (Rect{124, 198, 1156, 826}));
  EXPECT_EQ(plain.page, (Rect{4, 24, 1028, 624}));
  EXPECT_FALSE(plain.restored);
  EXPECT_FALSE(plain.hasRegion);
  EXPECT_EQ(plain.animation.x, 496);
  EXPECT_EQ(plain.animation.y, 304);

  ClipRecord r = Clip(1200, 2000, 50, 900, 300, 200);
  r.windowLeft = -1000;  // on the second monitor
  r.windowTop = 40;
  StartLayout restored = LayoutAtStart(r, 1280, 1024, monitors);
  EXPECT_TRUE(restored.restored);
  EXPECT_EQ(restored.window, (Rect{-1000, 40, -692, 268}));
  EXPECT_EQ(restored.region, (Rect{0, 0, 300, 200}));
  EXPECT_EQ(restored.page, (Rect{4, 24, 1028, 624}));
  EXPECT_EQ(restored.animation.x, 134);

  r.clipWidth = 1200;  // the page area is capped
  r.clipHeight = 700;
  StartLayout capped = LayoutAtStart(r, 1280, 1024, monitors);
  EXPECT_EQ(capped.window, (Rect{-1000, 40, 32, 668}));
  EXPECT_EQ(capped.region, (Rect{0, 0, 1024, 600}));

  r.clipWidth = 300;
  r.clipHeight = 200;
  r.windowLeft = 5000;  // that monitor is gone: centred, with the saved size
  StartLayout lost = LayoutAtStart(r, 1280, 1024, monitors);
  EXPECT_EQ(lost.window, (Rect{486, 398, 794, 626}));
  EXPECT_TRUE(lost.restored);

  r.present = false;  // a record without a clip starts unclipped
  EXPECT_FALSE(LayoutAtStart(r, 1280, 1024, monitors).restored);
}

TEST(TesselFlow, LinksAndNewWindows) {
  EXPECT_EQ(DecideNavigation(false, "http://a/"), LinkAction::Allow);
  EXPECT_EQ(DecideNavigation(true, "HTTPS://a/"), LinkAction::OpenOutside);
  EXPECT_EQ(DecideNavigation(true, "javascript:void(0)"), LinkAction::Allow);
  EXPECT_EQ(DecideNavigation(true, "about:blank"), LinkAction::Allow);
  EXPECT_EQ(DecideNewWindow(true, "http://a/"), NewWindowAction::OpenOutside);
  EXPECT_EQ(DecideNewWindow(false, "http://a/"), NewWindowAction::Drop);
  EXPECT_EQ(DecideNewWindow(true, "file:///C:/x.exe"), NewWindowAction::Drop);
}

TEST(TesselFlow, SnapStartsAndCancelsOnCompleteWebPages) {
  EXPECT_TRUE(ShouldStartSnap(4, "http://a/"));
  EXPECT_TRUE(ShouldStartSnap(4, "HTTPS://a/"));
  EXPECT_FALSE(ShouldStartSnap(3, "http://a/"));
  EXPECT_FALSE(ShouldStartSnap(4, "file:///c:/a.html"));
  EXPECT_TRUE(ShouldCancelSnap(4, "http://a/", true));
  EXPECT_TRUE(ShouldCancelSnap(4, "https://a/", true));  // the overlay of a secure page is cancelled too
  EXPECT_FALSE(ShouldCancelSnap(4, "https://a/", false));
  EXPECT_FALSE(ShouldCancelSnap(1, "http://a/", true));
}

std::vector<browser::ScriptArg> Numbers(std::vector<int> values) {
  std::vector<browser::ScriptArg> args;
  for (int v : values) args.push_back({std::to_string(v), v});
  return args;
}

TEST(TesselFlow, ClipApplyCountsOnlyWhenAskedAndComplete) {
  ClipRecord old;
  old.windowLeft = 7;
  auto ten = Numbers({50, 900, 1200, 2000, 1024, 600, 50, 900, 300, 200});
  EXPECT_EQ(DecideClipApply(false, ten, old).action, ClipCallAction::Ignore);
  ClipCall call = DecideClipApply(true, ten, old);
  ASSERT_EQ(call.action, ClipCallAction::Apply);
  EXPECT_EQ(call.record, [&] {
    ClipRecord r = Clip(1200, 2000, 50, 900, 300, 200);
    r.scrollX = 50;
    r.scrollY = 900;
    r.windowLeft = 7;
    return r;
  }());
  auto nine = Numbers({50, 900, 1200, 2000, 1024, 600, 50, 900, 300});
  auto zero = Numbers({0, 0, 1200, 2000, 1024, 600, 50, 900, 0, 200});
  auto text = ten;
  text[6] = {"left", std::nullopt};
  auto eleven = Numbers({50, 900, 1200, 2000, 1024, 600, 50, 900, 300, 200, 1});
  for (const auto& args : {nine, zero, text, eleven})
    EXPECT_EQ(DecideClipApply(true, args, old).action, ClipCallAction::Cancel) << args.size();
}

TEST(TesselFlow, CloseKeepsAShownOrUndroppedRestoredClip) {
  EXPECT_EQ(DecideClose(true, false), CloseAction::Save);
  EXPECT_EQ(DecideClose(false, true), CloseAction::Save);  // closed before its page completed
  EXPECT_EQ(DecideClose(false, false), CloseAction::Delete);
}

TEST(TesselOverlay, PathIsEscapedForScriptStringsInOnePass) {
  const std::string resource = "a='{AppPath}';b=\"{AppPathDoubleSlashed}\";";
  EXPECT_EQ(SubstituteOverlay(resource, "C:\\Prog's \"x\"\\Tessel.exe"),
            "a='C:\\\\Prog\\'s \\\"x\\\"\\\\Tessel.exe';b=\"C:\\\\Prog\\'s \\\"x\\\"\\\\Tessel.exe\";");
  // A path that itself holds a placeholder is put in once, not read again.
  EXPECT_EQ(SubstituteOverlay("{AppPath}|{AppPathDoubleSlashed}", "C:\\{AppPath}\\T.exe"),
            "C:\\\\{AppPath}\\\\T.exe|C:\\\\{AppPath}\\\\T.exe");
}

TEST(TesselOverlay, SplitsMarkupFromItsScript) {
  OverlayParts p = SplitOverlay("<div id=\"a\"></div><SCRIPT language=\"javascript\" defer>var x = 1;</script ><b></b>");
  EXPECT_EQ(p.markup, "<div id=\"a\"></div><b></b>");
  EXPECT_EQ(p.script, "var x = 1;");
  EXPECT_EQ(SplitOverlay("<div></div>").script, "");
}

TEST(TesselScroll, ScrollsWithScrollToAndKeepsTheOldForms) {
  std::string s = PageScrollScript(50, 900);
  EXPECT_NE(s.find("window.scrollTo(50, 900);"), std::string::npos);
  EXPECT_NE(s.find("document.documentElement.scrollTop = 900;"), std::string::npos);
  EXPECT_NE(s.find("document.body.scrollLeft = 50;"), std::string::npos);
  EXPECT_EQ(s.find("pageXOffset"), std::string::npos);
}

}  // namespace
}  // namespace lumora::tessel
