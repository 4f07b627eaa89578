// Where a desktop widget goes in each state of the shell, and how it keeps trying until it is there.
#include <gtest/gtest.h>

#include "base/desktop_round.h"

namespace lumora {
namespace {

ShellFacts Starting() { return {true, false, false, false, false, false}; }
ShellFacts Classic() { return {true, true, true, false, false, false}; }
ShellFacts Raised() { return {true, true, false, false, false, true}; }
ShellFacts Layered() { return {true, true, true, true, true, false}; }

TEST(DesktopPlacer, EachShellStateHasItsWidgetPlace) {
  struct Case {
    ShellFacts facts;
    WidgetPlace place;
    bool final;
  } cases[] = {
      {ShellFacts{}, WidgetPlace::TopLevel, false},
      {Starting(), WidgetPlace::InShell, false},
      {Classic(), WidgetPlace::View, true},
      {Raised(), WidgetPlace::View, true},
      // below a layered view a widget would get no click: in front of the desktop instead
      {Layered(), WidgetPlace::InFrontOfDesktop, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WidgetPlaceFor(c.facts), c.place) << WidgetPlaceName(c.place);
    EXPECT_EQ(IsFinalPlace(c.place), c.final) << WidgetPlaceName(c.place);
  }
}

// A widget started before the shell: top-level, then "Progman" without its view, then the view.
TEST(DesktopPlacer, AWidgetStartedBeforeTheShellEndsUpInTheView) {
  DesktopPlacer p;
  EXPECT_EQ(p.Start(0), (PlacerActions{{PlacerStep::KillTimer}, {PlacerStep::Place}}));
  EXPECT_EQ(p.Placed(0, WidgetPlace::TopLevel), (PlacerActions{{PlacerStep::StopWatch}, {PlacerStep::SetTimer, 250}}));
  EXPECT_EQ(p.Timer(250), (PlacerActions{{PlacerStep::Place}}));
  EXPECT_EQ(p.Placed(31000, WidgetPlace::TopLevel), (PlacerActions{{PlacerStep::StopWatch}, {PlacerStep::SetTimer, 5000}}));
  // the shell's broadcast starts a fast round again
  EXPECT_EQ(p.TaskbarCreated(40000), (PlacerActions{{PlacerStep::KillTimer}, {PlacerStep::Place}}));
  EXPECT_EQ(p.Placed(40000, WidgetPlace::InShell), (PlacerActions{{PlacerStep::StopWatch}, {PlacerStep::SetTimer, 250}}));
  EXPECT_TRUE(p.Trying());
  EXPECT_EQ(p.Placed(40250, WidgetPlace::View), (PlacerActions{{PlacerStep::KillTimer}, {PlacerStep::StopWatch}}));
  EXPECT_FALSE(p.Trying());
  EXPECT_TRUE(p.Timer(40500).empty());  // a late tick of the killed timer
  // a restart later places it again; in front of the desktop its order is watched
  EXPECT_EQ(p.TaskbarCreated(90000), (PlacerActions{{PlacerStep::KillTimer}, {PlacerStep::Place}}));
  EXPECT_EQ(p.Placed(90000, WidgetPlace::InFrontOfDesktop),
            (PlacerActions{{PlacerStep::KillTimer}, {PlacerStep::WatchOrder}}));
}

}  // namespace
}  // namespace lumora
