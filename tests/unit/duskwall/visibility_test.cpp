// Whether anybody can see the photo desktop: the cover rule, the shell's notification state and a
// locked session.
#include <gtest/gtest.h>

#include "duskwall/visibility.h"

namespace lumora::host {
namespace {

const Rect kMonitor{0, 0, 1920, 1080};

TEST(Visibility, AWindowCoversAnAreaFromNinetyFivePercentOfIt) {
  struct Case {
    Rect window;
    bool covers;
  } cases[] = {
      {{0, 0, 1920, 1080}, true},
      {{-8, -8, 1928, 1088}, true},       // maximised with the resize borders outside
      {{0, 0, 1920, 1040}, true},         // maximised above a 40-pixel taskbar: 96.3 %
      {{0, 0, 1920, 1026}, true},         // 95.0 % exactly
      {{0, 0, 1920, 1025}, false},        // just below
      {{0, 0, 1824, 1080}, true},         // 95 % by width
      {{960, 0, 2880, 1080}, false},      // half of it on a second monitor to the right
      {{-1920, 0, 0, 1080}, false},       // all of it on a monitor to the left
      {{100, 100, 100, 900}, false},      // empty
      {{1900, 1060, 0, 0}, false},        // inverted
  };
  for (const Case& c : cases)
    EXPECT_EQ(CoversArea(c.window, kMonitor), c.covers)
        << c.window.left << "," << c.window.top << " " << c.window.right << "," << c.window.bottom;
  // A monitor with a negative origin (the primary one right of another) and one far out, where
  // the area would not fit 32 bits.
  EXPECT_TRUE(CoversArea({-2560, -200, 0, 1240}, {-2560, 0, 0, 1440}) == false);
  EXPECT_TRUE(CoversArea({-2560, 0, 0, 1440}, {-2560, 0, 0, 1440}));
  EXPECT_TRUE(CoversArea({0, 0, 60000, 40000}, {0, 0, 60000, 40000}));
  EXPECT_FALSE(CoversArea(kMonitor, Rect{}));
}

TEST(Visibility, ThePlayersPauseOnlyWhenNobodyCanSeeTheDesktop) {
  ForegroundFacts cover;
  cover.exists = cover.visible = true;
  cover.className = "Chrome_WidgetWin_1";
  cover.rect = kMonitor;
  auto facts = [&](ForegroundFacts fg, int state = kStateAcceptsNotifications, bool locked = false) {
    ScreenFacts f;
    f.notificationState = state;
    f.sessionLocked = locked;
    f.foreground = fg;
    f.primaryMonitor = kMonitor;
    return f;
  };
  ForegroundFacts small = cover;
  small.rect = {100, 100, 900, 700};
  EXPECT_EQ(WhyUnseen(facts(small)), Unseen::No);
  EXPECT_EQ(WhyUnseen(facts(cover)), Unseen::Covered);

  // Windows in front that hide nothing: cloaked, minimised, hidden, ours, or the shell's own.
  struct Skip {
    const char* what;
    void (*change)(ForegroundFacts&);
  } skips[] = {
      {"cloaked", [](ForegroundFacts& f) { f.cloaked = true; }},
      {"minimised", [](ForegroundFacts& f) { f.minimised = true; }},
      {"hidden", [](ForegroundFacts& f) { f.visible = false; }},
      {"ours", [](ForegroundFacts& f) { f.ownProcess = true; }},
      {"none", [](ForegroundFacts& f) { f.exists = false; }},
      {"desktop", [](ForegroundFacts& f) { f.className = "Progman"; }},
      {"raised desktop", [](ForegroundFacts& f) { f.className = "WorkerW"; }},
      {"taskbar", [](ForegroundFacts& f) { f.className = "Shell_TrayWnd"; }},
      {"second taskbar", [](ForegroundFacts& f) { f.className = "shell_secondarytraywnd"; }},
      {"desktop window", [](ForegroundFacts& f) { f.className = "#32769"; }},
  };
  for (const Skip& s : skips) {
    ForegroundFacts fg = cover;
    s.change(fg);
    EXPECT_EQ(WhyUnseen(facts(fg)), Unseen::No) << s.what;
  }

  // The shell's state and the lock, whatever is in front.
  struct State {
    int state;
    bool locked;
    Unseen expected;
  } states[] = {
      {kStateBusy, false, Unseen::FullScreenProgram},
      {kStateD3DFullScreen, false, Unseen::FullScreenProgram},
      {kStatePresentation, false, Unseen::FullScreenProgram},
      {kStateNotPresent, false, Unseen::SessionLocked},
      {kStateAcceptsNotifications, true, Unseen::SessionLocked},
      {kStateQuietTime, false, Unseen::No},
      {kStateApp, false, Unseen::No},
      {kStateUnknown, false, Unseen::No},
  };
  for (const State& s : states)
    EXPECT_EQ(WhyUnseen(facts(small, s.state, s.locked)), s.expected) << s.state << " " << s.locked;
}

// A maximised window fills the work area, which the taskbar makes 93-95 % of the monitor on the
// laptops of today: it covers the desktop all the same.
TEST(Visibility, AMaximisedWindowCoversWhereverTheTaskbarIs) {
  struct Case {
    const char* what;
    Rect monitor, workArea, window;
    Unseen expected;
  } cases[] = {
      {"1366 x 768, 40-pixel taskbar", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {0, 0, 1366, 728}, Unseen::Covered},
      {"1920 x 1080 at 150 %, 72-pixel taskbar", {0, 0, 1920, 1080}, {0, 0, 1920, 1008}, {0, 0, 1920, 1008},
       Unseen::Covered},
      {"taskbar on the left", {0, 0, 1366, 768}, {62, 0, 1366, 768}, {62, 0, 1366, 768}, Unseen::Covered},
      {"taskbar at the top", {0, 0, 1366, 768}, {0, 48, 1366, 768}, {0, 48, 1366, 768}, Unseen::Covered},
      {"full screen over the taskbar", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {0, 0, 1366, 768}, Unseen::Covered},
      {"primary right of a second monitor", {1920, 0, 3286, 768}, {1920, 0, 3286, 728}, {1920, 0, 3286, 728},
       Unseen::Covered},
      {"maximised on the other monitor", {1920, 0, 3286, 768}, {1920, 0, 3286, 728}, {0, 0, 1920, 1040}, Unseen::No},
      {"a large window that is not", {0, 0, 1366, 768}, {0, 0, 1366, 728}, {0, 0, 1366, 680}, Unseen::No},
      {"no work area known: the monitor", {0, 0, 1920, 1080}, {}, {0, 0, 1920, 1026}, Unseen::Covered},
  };
  for (const Case& c : cases) {
    ScreenFacts f;
    f.notificationState = kStateAcceptsNotifications;
    f.foreground.exists = f.foreground.visible = true;
    f.foreground.className = "Chrome_WidgetWin_1";
    f.foreground.rect = c.window;
    f.primaryMonitor = c.monitor;
    f.primaryWorkArea = c.workArea;
    EXPECT_EQ(WhyUnseen(f), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace lumora::host
