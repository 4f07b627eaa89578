// The menu updater end to end under Wine: it stages into "Ravelin" and never touches "Menu".
#include <gtest/gtest.h>

#include "base/files.h"
#include "packages/manifest.h"
#include "tests/support/standin_client.h"
#include "tests/wine/update_fixture.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

TEST(Tabulon, StagesOnlyACompleteTreeWithItsMarkerAndNeverTouchesMenu) {
  LUMORA_NEEDS_STANDIN();
  SuiteFolder folder;
  std::string prog = folder.prog();
  auto menuBefore = Names(prog + "Menu");
  folder.SetManifest("/v2/ravelin.php", {{"a.swf", "1.0", folder.Serve("a.swf", "movie a"), 7},
                                         {"b.swf", "1.0", folder.Serve("b-gone", "", 404), 7},
                                         {"img/c.png", "1.0", folder.Serve("c.png", "pic c"), 5}});
  Process first = Process::Start(prog + "Tabulon.exe", "", SW_HIDE);
  ASSERT_TRUE(first.Wait(seconds(60)));
  EXPECT_EQ(Read(prog + "Ravelin\\a.swf"), "movie a");
  EXPECT_EQ(Names(prog + "Ravelin"), std::vector<std::string>{"a.swf"}) << "the first only, no marker";
  EXPECT_EQ(Names(prog + "Menu"), menuBefore) << "nothing moved";

  folder.SetManifest("/v2/ravelin.php", {{"a.swf", "1.0", folder.Serve("a.swf", "movie a"), 7},
                                         {"b.swf", "1.0", folder.Serve("b.swf", "movie b"), 7}});
  Process second = Process::Start(prog + "Tabulon.exe", "", SW_HIDE);
  ASSERT_TRUE(second.Wait(seconds(60)));
  EXPECT_EQ(Names(prog + "Ravelin"), (std::vector<std::string>{"a.swf", "b.swf", "version.xml"}));
  ManifestMap staged;
  ReadLocalManifest(prog + "Ravelin\\version.xml", staged);
  EXPECT_EQ(staged.size(), 2u);
  EXPECT_EQ(Names(prog + "Menu"), menuBefore);
}

}  // namespace
}  // namespace lumora::test
