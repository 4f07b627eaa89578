// The start-up placeholder under Wine: a window at the top-left corner for about a second.
#include <gtest/gtest.h>

#include <thread>

#include "tests/wine/harness.h"

namespace lumora::test {
namespace {

using namespace std::chrono;

struct Life {
  bool windowSeen = false;
  RECT rect{};
  DWORD exitCode = 99;
  steady_clock::time_point shown, ended;
  double windowSeconds() const { return duration<double>(ended - shown).count(); }
};

// Watches started placeholders together until all have ended: when each window first showed,
// where, and when its process ended.
std::vector<Life> Watch(std::vector<Process*> procs) {
  std::vector<Life> lives(procs.size());
  std::vector<bool> done(procs.size(), false);
  WaitFor([&] {
    bool all = true;
    for (size_t i = 0; i < procs.size(); ++i) {
      if (done[i]) continue;
      auto windows = procs[i]->Windows(true);
      if (!lives[i].windowSeen && !windows.empty()) {
        lives[i].windowSeen = true;
        lives[i].shown = steady_clock::now();
        GetWindowRect(windows.front(), &lives[i].rect);
      }
      if (!procs[i]->running()) {
        done[i] = true;
        lives[i].ended = steady_clock::now();
        procs[i]->Wait(seconds(1), &lives[i].exitCode);
      } else {
        all = false;
      }
    }
    return all;
  }, seconds(20));
  return lives;
}

void ExpectPlaceholderLife(const Life& life) {
  ASSERT_TRUE(life.windowSeen);
  EXPECT_EQ(life.rect.left, 0);
  EXPECT_EQ(life.rect.top, 0);
  EXPECT_GT(life.rect.right, life.rect.left);
  EXPECT_EQ(life.exitCode, 0u);
  // Generous bounds: these machines are shared.
  EXPECT_GE(life.windowSeconds(), 0.8);
  EXPECT_LE(life.windowSeconds(), 5.0);
}

TEST(Hollowframe, ShowsItsWindowAtTheTopLeftForAboutOneSecond) {
  Process p = Process::Start(ProgramsFolder() + "Menu\\Hollowframe.exe");
  ASSERT_TRUE(p.running());
  ExpectPlaceholderLife(Watch({&p})[0]);
}

TEST(Hollowframe, TwoCopiesStarted900MsApartEachLiveAboutOneSecond) {
  auto firstStart = steady_clock::now();
  Process first = Process::Start(ProgramsFolder() + "Menu\\Hollowframe.exe");
  // The first window's life starts when it shows, which is before the second copy starts.
  bool firstSeen = false;
  steady_clock::time_point firstShown;
  while (steady_clock::now() < firstStart + milliseconds(900)) {
    if (!firstSeen && !first.Windows(true).empty()) {
      firstSeen = true;
      firstShown = steady_clock::now();
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  Process second = Process::Start(ProgramsFolder() + "Menu\\Hollowframe.exe");
  std::vector<Life> lives = Watch({&first, &second});
  if (firstSeen) lives[0].shown = firstShown;
  ExpectPlaceholderLife(lives[0]);
  ExpectPlaceholderLife(lives[1]);
  EXPECT_LT(lives[0].ended, lives[1].ended) << "each ends on its own timer";
}

}  // namespace
}  // namespace lumora::test
