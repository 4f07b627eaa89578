#include <gtest/gtest.h>

#include "ui/progress_bar_math.h"

namespace lumora {
namespace {

TEST(ProgressBarMath, WidthAndText) {
  const struct { int pos, min, max, width; int bar; const char* text; } cases[] = {
      {37, 0, 100, 200, 74, "37%"},
      {0, 0, 0, 200, 0, ""},       // an empty range paints nothing
      {5, 10, 0, 200, 0, ""},      // nor does an inverted one
      {3, 0, 4, 922, 691, "75%"},  // truncated, not rounded
      {1, 0, 3, 100, 33, "33%"},
      {4, 0, 4, 922, 922, "100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressBarWidth(c.pos, c.min, c.max, c.width), c.bar) << c.pos << "/" << c.max;
    EXPECT_EQ(ProgressBarText(c.pos, c.min, c.max, ""), c.text) << c.pos << "/" << c.max;
  }
  EXPECT_EQ(ProgressBarText(37, 0, 100, "正在下载"), "正在下载");
}

TEST(ProgressBarMath, ButtonLookByState) {
  EXPECT_EQ(ButtonLookFor(true, false, true), ButtonLook::Hovered);
  EXPECT_EQ(ButtonLookFor(false, true, false), ButtonLook::Hovered);
  EXPECT_EQ(ButtonLookFor(false, false, true), ButtonLook::Focused);
  EXPECT_EQ(ButtonLookFor(false, false, false), ButtonLook::Normal);
}

}  // namespace
}  // namespace lumora
