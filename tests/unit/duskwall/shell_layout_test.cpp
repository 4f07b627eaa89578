// Where the photo desktop goes in each layout of the shell, and when the host acts on bursts of
// display changes and on a shell that keeps restarting.
#include <gtest/gtest.h>

#include "duskwall/shell_layout.h"

namespace lumora::host {
namespace {

// The windows as the three layouts and a starting shell show them.
ShellFacts Starting() { return {true, false, false, false, false, false}; }
ShellFacts Classic() { return {true, true, true, false, false, false}; }
ShellFacts Raised(bool layer) { return {true, true, false, false, false, layer}; }
ShellFacts Layered(bool viewLayered, bool layer) { return {true, true, true, viewLayered, layer, false}; }

TEST(ShellLayout, WindowsAreReadAsTheirLayout) {
  struct Case {
    ShellFacts facts;
    ShellLayout layout;
  } cases[] = {
      {ShellFacts{}, ShellLayout::None},
      {Starting(), ShellLayout::None},
      {Classic(), ShellLayout::Classic},
      {Raised(false), ShellLayout::Raised},
      {Raised(true), ShellLayout::Raised},
      {Layered(true, false), ShellLayout::Layered},
      {Layered(false, true), ShellLayout::Layered},  // the layer inside "Progman" alone tells it
      {Layered(true, true), ShellLayout::Layered},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyShell(c.facts), c.layout) << LayoutName(c.layout);
}

// What the host's default and the desktop widgets follow.
TEST(ShellLayout, WindowsOnTheDesktopGoWhereEachLayoutDrawsThem) {
  EXPECT_EQ(DesktopPlaceFor(ShellLayout::None), DesktopPlace::Undecided);
  EXPECT_EQ(DesktopPlaceFor(ShellLayout::Classic), DesktopPlace::View);
  EXPECT_EQ(DesktopPlaceFor(ShellLayout::Raised), DesktopPlace::View);
  EXPECT_EQ(DesktopPlaceFor(ShellLayout::Layered), DesktopPlace::BelowView);
}

TEST(ShellLayout, EachModePlansItsTargetPerLayout) {
  using T = AttachTarget;
  struct Case {
    const char* name;
    AttachMode mode;
    ShellFacts facts;
    bool layerAsked;
    T target;
    bool ask;
  } cases[] = {
      // auto: the view where it is an ordinary window, the layer below a layered view
      {"auto classic", AttachMode::Auto, Classic(), false, T::View, false},
      {"auto raised", AttachMode::Auto, Raised(true), false, T::View, false},
      {"auto layered", AttachMode::Auto, Layered(true, true), false, T::LayerInShell, false},
      {"auto layered, no layer yet", AttachMode::Auto, Layered(true, false), false, T::LayerInShell, true},
      {"auto layered, asked before", AttachMode::Auto, Layered(true, false), true, T::LayerInShell, false},
      {"auto starting", AttachMode::Auto, Starting(), false, T::Wait, false},
      // view: always the view
      {"view layered", AttachMode::View, Layered(true, true), false, T::View, false},
      {"view raised", AttachMode::View, Raised(true), false, T::View, false},
      // layer: asks once for a layer the raised and classic shells do not have yet
      {"layer raised", AttachMode::Layer, Raised(true), false, T::WorkerLayer, false},
      {"layer raised, none yet", AttachMode::Layer, Raised(false), false, T::Wait, true},
      {"layer raised, never made", AttachMode::Layer, Raised(false), true, T::View, false},
      {"layer classic", AttachMode::Layer, Classic(), false, T::Wait, true},
      {"layer classic, never made", AttachMode::Layer, Classic(), true, T::View, false},
      {"layer layered", AttachMode::Layer, Layered(false, true), false, T::LayerInShell, false},
      // bottom: never waits, not even for a missing shell
      {"bottom classic", AttachMode::Bottom, Classic(), false, T::TopLevel, false},
      {"bottom no shell", AttachMode::Bottom, ShellFacts{}, false, T::TopLevel, false},
  };
  for (const Case& c : cases) {
    AttachPlan plan = PlanAttach(ClassifyShell(c.facts), c.mode, c.facts, c.layerAsked);
    EXPECT_EQ(plan.target, c.target) << c.name;
    EXPECT_EQ(plan.askForLayer, c.ask) << c.name;
  }
}

TEST(ShellLayout, AttachKeyIsReadWithoutRegardToCaseAndBlanks) {
  EXPECT_EQ(ParseAttachMode(" Layer "), AttachMode::Layer);
  EXPECT_EQ(ParseAttachMode("VIEW"), AttachMode::View);
  EXPECT_EQ(ParseAttachMode("bottom\r\n"), AttachMode::Bottom);
  for (const char* other : {"", "auto", "views", "1"}) EXPECT_EQ(ParseAttachMode(other), AttachMode::Auto) << other;
}

TEST(ShellLayout, DebounceWaitsForQuietButNotForever) {
  Debounce d(1000, 5000);
  EXPECT_FALSE(d.TakeDue(0));  // nothing noted
  d.Note(100);
  EXPECT_EQ(d.DelayMs(100), 1000u);
  d.Note(600);  // a burst: the second message moves the time on
  EXPECT_FALSE(d.TakeDue(1100));
  EXPECT_EQ(d.DelayMs(1100), 500u);
  EXPECT_TRUE(d.TakeDue(1600));
  EXPECT_FALSE(d.TakeDue(1700)) << "applied once per burst";

  // Messages every 800 ms never settle: the burst is still applied 5 s after its first one.
  for (uint64_t t = 10000; t <= 16000; t += 800) {
    d.Note(t);
    if (t < 15000) EXPECT_FALSE(d.TakeDue(t)) << t;
  }
  EXPECT_TRUE(d.TakeDue(16000));
  d.Note(20000);  // a new burst starts its own clock
  EXPECT_EQ(d.DelayMs(20000), 1000u);
}

TEST(ShellLayout, TwoRestartsWithinTheWindowHoldTheHostTopLevelUntilAQuietWindow) {
  ShellRestarts r(30000);
  r.Note(1000);
  EXPECT_FALSE(r.Holding(1000)) << "one restart: attach again";
  r.Note(40000);
  EXPECT_FALSE(r.Holding(40000)) << "39 s apart: attach again";
  r.Note(50000);
  EXPECT_TRUE(r.Holding(50000));
  EXPECT_EQ(r.HoldLeftMs(60000), 20000u);
  r.Note(70000);  // a third one extends the hold
  EXPECT_TRUE(r.Holding(99999));
  EXPECT_FALSE(r.Holding(100000));
  EXPECT_EQ(r.HoldLeftMs(100000), 0u);
}

}  // namespace
}  // namespace lumora::host
