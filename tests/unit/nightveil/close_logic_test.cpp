// When the full-screen saver ends: jitter, someone else's WM_CLOSE, the password cycle.
#include <gtest/gtest.h>

#include "nightveil/close_logic.h"

namespace lumora::nightveil {
namespace {

constexpr Point kStart{500, 400};

TEST(SaverClose, PointerThreshold) {
  struct Case {
    long dx, dy;
    bool ends;
  } cases[] = {{3, 3, false}, {-3, -3, false}, {4, 0, true}, {0, -4, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    const Point now{kStart.x + c.dx, kStart.y + c.dy};
    CloseLogic page(kStart, 0);
    EXPECT_EQ(page.OnPageInput(msg::kMouseMove, now), c.ends);
    CloseLogic window(kStart, 0);
    EXPECT_EQ(window.OnWindowMouseMove(now), c.ends);
  }
  EXPECT_TRUE(MovedBeyond({-2147483647L, 0}, {2147483647L, 0}, 3));  // no overflow at the extremes
}

TEST(SaverClose, PageInputForwardedAndSwallowed) {
  EXPECT_TRUE(ClassifyPageInput(msg::kMouseMove).forward);
  EXPECT_FALSE(ClassifyPageInput(msg::kMouseMove).swallow);  // the page may follow the pointer
  for (unsigned m : {msg::kLButtonDown, msg::kRButtonDown, msg::kMButtonDown, msg::kMouseWheel, msg::kChar,
                     msg::kKeyDown, msg::kSysKeyDown}) {
    SCOPED_TRACE(m);
    EXPECT_TRUE(ClassifyPageInput(m).forward);
    EXPECT_TRUE(ClassifyPageInput(m).swallow);
    CloseLogic logic(kStart, 0);
    EXPECT_TRUE(logic.OnPageInput(m, kStart));  // ends without any pointer move
  }
  EXPECT_FALSE(ClassifyPageInput(0x0202).forward);  // a button's release is not input of its own
}

TEST(SaverClose, ForeignCloseBeforeInputIsIgnored) {
  CloseLogic logic(kStart, 1000);
  int prompts = 0;
  auto verify = [&] { ++prompts; return true; };
  EXPECT_EQ(logic.OnClose(5000, verify, [] { return kStart; }), CloseLogic::CloseAction::Ignore);
  EXPECT_EQ(prompts, 0);
  ASSERT_TRUE(logic.OnEndingInput());
  EXPECT_EQ(logic.OnClose(5000, verify, [] { return kStart; }), CloseLogic::CloseAction::Close);
  EXPECT_EQ(prompts, 1);
}

// A wrong password keeps the saver, takes a new reference point and the next input prompts again;
// nothing acts while the prompt is up.
TEST(SaverClose, FailedPasswordStaysAndPromptsAgain) {
  CloseLogic logic(kStart, 0);
  const Point moved{kStart.x + 40, kStart.y};
  ASSERT_TRUE(logic.OnPageInput(msg::kMouseMove, moved));
  bool answer = false;
  int prompts = 0;
  auto verify = [&] {
    ++prompts;
    EXPECT_TRUE(logic.passwordDialog());
    EXPECT_TRUE(logic.ShowArrow());
    EXPECT_FALSE(logic.RefuseDeactivation());
    EXPECT_FALSE(logic.OnEndingInput());
    EXPECT_FALSE(logic.OnPageInput(msg::kChar, moved));
    EXPECT_FALSE(logic.OnWindowMouseMove({0, 0}));
    return answer;
  };
  EXPECT_EQ(logic.OnClose(10, verify, [&] { return moved; }), CloseLogic::CloseAction::Stay);
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(logic.passwordDialog());
  EXPECT_TRUE(logic.RefuseDeactivation());
  EXPECT_FALSE(logic.OnPageInput(msg::kMouseMove, {moved.x + 3, moved.y}));  // measured from the new point
  ASSERT_TRUE(logic.OnPageInput(msg::kMouseMove, {moved.x + 4, moved.y}));
  answer = true;
  EXPECT_EQ(logic.OnClose(20, verify, [&] { return moved; }), CloseLogic::CloseAction::Close);
  EXPECT_EQ(prompts, 2);
}

// Within the grace period the saver closes without a password; the tick difference is unsigned,
// so a tick count that wrapped since the start still measures the right time.
TEST(SaverClose, GracePeriodAcrossTickWrap) {
  int prompts = 0;
  auto verify = [&] { ++prompts; return false; };
  auto here = [] { return kStart; };
  CloseLogic wrapped(kStart, 0xFFFFFF00u, 5);
  wrapped.OnEndingInput();
  EXPECT_EQ(wrapped.OnClose(0x00000100u, verify, here), CloseLogic::CloseAction::Close);  // 512 ms later
  EXPECT_EQ(prompts, 0);
  CloseLogic late(kStart, 0xFFFFFF00u, 5);
  late.OnEndingInput();
  EXPECT_EQ(late.OnClose(0xFFFFFF00u + 5001u, verify, here), CloseLogic::CloseAction::Stay);
  EXPECT_EQ(prompts, 1);
  CloseLogic none(kStart, 100);  // the saver's own setting: no grace
  none.OnEndingInput();
  EXPECT_EQ(none.OnClose(101, verify, here), CloseLogic::CloseAction::Stay);
  EXPECT_EQ(prompts, 2);
}

}  // namespace
}  // namespace lumora::nightveil
