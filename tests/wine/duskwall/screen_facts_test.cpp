// The host's facts about the screen as Wine gives them: the window in front with its place, the
// primary monitor and its work area, the shell's state through the seam a test sets, and an unlocked session.
#include <gtest/gtest.h>
#include <windows.h>

#include "duskwall/win/screen_facts.h"

namespace lumora::host {
namespace {

TEST(ScreenFacts, TheWindowInFrontTheMonitorAndTheShellsState) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  HWND w = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 0, 0, cx, cy - 30, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SetForegroundWindow(w);
  ScreenFacts facts = ReadScreenFacts();
  EXPECT_FALSE(facts.sessionLocked);
  EXPECT_EQ(facts.primaryMonitor, (Rect{0, 0, cx, cy}));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(facts.primaryWorkArea, (Rect{work.left, work.top, work.right, work.bottom}));
  EXPECT_TRUE(facts.foreground.exists);
  EXPECT_TRUE(facts.foreground.visible);
  EXPECT_TRUE(facts.foreground.ownProcess);  // this test's own window: not a cover for the host
  EXPECT_EQ(facts.foreground.className, "Static");
  EXPECT_EQ(facts.foreground.rect, (Rect{0, 0, cx, cy - 30}));
  EXPECT_EQ(WhyUnseen(facts), Unseen::No);
  facts.foreground.ownProcess = false;  // as the host sees another program's window
  EXPECT_EQ(WhyUnseen(facts), Unseen::Covered);

  SetNotificationStateQuery([] { return static_cast<int>(kStateD3DFullScreen); });
  EXPECT_EQ(ReadScreenFacts().notificationState, kStateD3DFullScreen);
  SetNotificationStateQuery(nullptr);
  EXPECT_NE(ReadScreenFacts().notificationState, kStateD3DFullScreen);
  DestroyWindow(w);
}

}  // namespace
}  // namespace lumora::host
