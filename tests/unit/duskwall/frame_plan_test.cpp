// The photo desktop among several monitors: which monitor, its size class and scale, and the
// frame in the coordinates of the window it is attached to.
#include <gtest/gtest.h>

#include "duskwall/frame_plan.h"

namespace lumora::host {
namespace {

Monitor M(const char* device, Rect rect, int dpi = 96, bool primary = false) {
  Monitor m;
  m.device = device;
  m.rect = rect;
  m.work = rect;
  m.dpi = dpi;
  m.primary = primary;
  return m;
}

TemplatePlacement Frame480() {
  TemplatePlacement p;
  p.width = 480;
  p.height = 360;
  p.toRight = 20;
  p.toBottom = 60;
  return p;
}

TEST(FramePlan, FrameOnTheChosenMonitorInTheParentsClientCoordinates) {
  // The primary monitor starts at (0, 0) by definition; others lie around it.
  const Monitor primary = M("\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, 96, true);
  const Monitor left = M("\\\\.\\DISPLAY2", {-2560, -360, 0, 1080}, 96);
  const Monitor above = M("\\\\.\\DISPLAY3", {0, -2160, 3840, 0}, 192);
  const Monitor portrait = M("\\\\.\\DISPLAY4", {1920, -840, 3000, 1080}, 96);
  const Monitor laptop = M("\\\\.\\DISPLAY1", {0, 0, 2880, 1800}, 192, true);
  struct Case {
    const char* name;
    std::vector<Monitor> monitors;
    const char* wanted;
    int clientLeft, clientTop;  // where the parent's client area starts on the screen
    const char* device;
    const char* background;
    double scale;
    Rect inClient;
  } cases[] = {
      // One monitor, a parent at the screen's origin: 1280-class background 1280 × 960 → s = 1.5.
      {"single", {primary}, "", 0, 0, "\\\\.\\DISPLAY1", "bg_1280.jpg", 1.5, {1170, 450, 1890, 990}},
      // The view spans the virtual screen from the left monitor's top-left corner (-2560, -360).
      {"primary right of another", {left, primary}, "", -2560, -360, "\\\\.\\DISPLAY1", "bg_1280.jpg", 1.5,
       {3730, 810, 4450, 1350}},
      // A primary below a 4K monitor at 200 %: the frame's top is 2160 below the view's.
      {"primary below another", {above, primary}, "", 0, -2160, "\\\\.\\DISPLAY1", "bg_1280.jpg", 1.5,
       {1170, 2610, 1890, 3150}},
      // Named: the monitor above at 200 % is 1920 logical pixels wide, s = max(2, 3, 2.25) = 3.
      {"named monitor above", {above, primary}, "\\\\.\\display3", 0, -2160, "\\\\.\\DISPLAY3", "bg_1280.jpg", 3.0,
       {2340, 900, 3780, 1980}},
      // A portrait monitor: 1080 wide, so the 1280 class; its height needs s = 1920 / 960 = 2.
      {"portrait", {primary, portrait}, "\\\\.\\DISPLAY4", 0, -840, "\\\\.\\DISPLAY4", "bg_1280.jpg", 2.0,
       {2000, 1080, 2960, 1800}},
      // The named monitor was unplugged: the primary one.
      {"gone", {left, primary}, "\\\\.\\DISPLAY9", -2560, -360, "\\\\.\\DISPLAY1", "bg_1280.jpg", 1.5,
       {3730, 810, 4450, 1350}},
      // A top-level frame: its "parent" is the screen.
      {"laptop at 200 %", {laptop}, "", 0, 0, "\\\\.\\DISPLAY1", "bg_1280.jpg", 2.25, {1755, 855, 2835, 1665}},
  };
  for (const Case& c : cases) {
    auto plan = ChooseFrameMonitor(c.monitors, c.wanted);
    ASSERT_TRUE(plan) << c.name;
    EXPECT_EQ(plan->monitor.device, c.device) << c.name;
    EXPECT_STREQ(plan->files.background, c.background) << c.name;
    FitFrame(*plan, Frame480(), 1280, 960);
    EXPECT_DOUBLE_EQ(plan->scale, c.scale) << c.name;
    EXPECT_EQ(InClient(plan->onScreen, c.clientLeft, c.clientTop), c.inClient) << c.name;
  }
}

TEST(FramePlan, SmallClassAndNoMonitor) {
  // 2048 × 1536 at 200 % is a 1024 screen; its 1024 × 768 background is scaled by 2.
  auto plan = ChooseFrameMonitor({M("A", {0, 0, 2048, 1536}, 192, true)}, "");
  ASSERT_TRUE(plan);
  EXPECT_STREQ(plan->files.placement, "config_1024.xml");
  FitFrame(*plan, TemplatePlacement{}, 1024, 768);
  EXPECT_EQ(plan->onMonitor, (Rect{1048, 736, 2048, 1536}));
  // Without a background the system's scale alone.
  FitFrame(*plan, TemplatePlacement{}, 0, 0);
  EXPECT_DOUBLE_EQ(plan->scale, 2.0);
  EXPECT_FALSE(ChooseFrameMonitor({}, ""));
}

TEST(Monitors, ChoiceAndLayoutChanges) {
  const Monitor a = M("\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, 96, true);
  const Monitor b = M("\\\\.\\DISPLAY2", {1920, 0, 3840, 1080}, 96);
  // No primary in the list (a layout being rearranged): the first.
  EXPECT_EQ(ChooseMonitor({b, M("X", {0, 0, 10, 10})}, "")->device, "\\\\.\\DISPLAY2");
  EXPECT_EQ(ChooseMonitor({a, b}, "\\\\.\\DISPLAY2")->rect, b.rect);
  Monitor moved = b;
  moved.rect = {-1920, 0, 0, 1080};
  Monitor newPrimary = b, oldPrimary = a;
  newPrimary.primary = true;
  oldPrimary.primary = false;
  Monitor rescaled = a;
  rescaled.dpi = 144;
  Monitor taskbar = a;
  taskbar.work.bottom -= 48;
  EXPECT_TRUE(SameMonitorLayout({a, b}, {a, b}));
  EXPECT_TRUE(SameMonitorLayout({a, b}, {taskbar, b}));  // the work area does not count
  EXPECT_FALSE(SameMonitorLayout({a, b}, {a}));          // unplugged
  EXPECT_FALSE(SameMonitorLayout({a}, {a, b}));          // plugged in
  EXPECT_FALSE(SameMonitorLayout({a, b}, {a, moved}));   // rearranged
  EXPECT_FALSE(SameMonitorLayout({a, b}, {oldPrimary, newPrimary}));
  EXPECT_FALSE(SameMonitorLayout({a, b}, {rescaled, b}));
}

TEST(Monitors, TestsPlayALayout) {
  const Monitor a = M("\\\\.\\DISPLAY7", {0, 0, 800, 600}, 120, true);
  SetMonitorSource([&] { return std::vector<Monitor>{a}; });
  EXPECT_EQ(PrimaryMonitor()->device, "\\\\.\\DISPLAY7");
  SetMonitorSource(nullptr);
  EXPECT_EQ(ListMonitors().size(), 1u);
  EXPECT_TRUE(ListMonitors()[0].primary);
}

}  // namespace
}  // namespace lumora::host
