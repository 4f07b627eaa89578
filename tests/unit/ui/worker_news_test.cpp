#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ui/worker_news.h"

namespace lumora {
namespace {

using Texts = std::vector<std::pair<int, std::string>>;

// One wake per batch the dialog has not taken; only changes are kept, the latest text per line.
TEST(WorkerNews, WakesOncePerBatchAndKeepsOnlyChanges) {
  WorkerNews news;
  EXPECT_TRUE(news.SetText(1, "a"));
  EXPECT_FALSE(news.SetText(2, "b")) << "already woken";
  EXPECT_FALSE(news.SetText(1, "c"));
  EXPECT_FALSE(news.SetBars(40, 150));
  WorkerNews::Batch b = news.Take();
  EXPECT_EQ(b.texts, (Texts{{1, "c"}, {2, "b"}}));
  EXPECT_EQ(b.fileBar, 40);
  EXPECT_EQ(b.overallBar, 100) << "held within 0-100";

  EXPECT_FALSE(news.SetText(1, "c")) << "the line shows it already";
  EXPECT_FALSE(news.SetBars(40, 100));
  EXPECT_FALSE(news.SetBars(40, -1)) << "a negative overall value leaves the bar";
  EXPECT_TRUE(news.SetBars(-3, -1));
  b = news.Take();
  EXPECT_TRUE(b.texts.empty());
  EXPECT_EQ(b.fileBar, 0);
  EXPECT_FALSE(b.overallBar.has_value());
  EXPECT_TRUE(news.SetText(1, "a")) << "a text seen before is news when the line shows another";
}

// After the dialog has gone the worker's news and its end reach nobody; the end is still recorded.
TEST(WorkerNews, DetachedNewsGoNowhere) {
  WorkerNews news;
  news.SetText(1, "a");
  news.Detach();
  EXPECT_TRUE(news.Detached());
  EXPECT_FALSE(news.SetText(2, "b"));
  EXPECT_FALSE(news.SetBars(10, 10));
  EXPECT_TRUE(news.Take().texts.empty());
  EXPECT_FALSE(news.Finished());
  EXPECT_FALSE(news.Finish(true)) << "no wake for a dialog that has gone";
  EXPECT_TRUE(news.Finished());
  EXPECT_TRUE(news.Succeeded());
}

// A dialog that takes its news only when woken sees the worker's last text and bars, however the
// two threads interleave: no wake is lost.
TEST(WorkerNews, TheLastNewsAlwaysArrives) {
  for (int round = 0; round < 5; ++round) {
    WorkerNews news;
    std::mutex m;
    std::condition_variable cv;
    int wakes = 0;
    auto wake = [&] {
      std::lock_guard<std::mutex> lock(m);
      ++wakes;
      cv.notify_one();
    };
    constexpr int kSteps = 2000;
    std::thread worker([&] {
      for (int i = 1; i <= kSteps; ++i) {
        if (news.SetText(i % 3, std::to_string(i))) wake();
        if (news.SetBars(i % 101, i * 100 / kSteps)) wake();
      }
      if (news.Finish(true)) wake();
    });
    std::string shown[3];
    int file = -1, overall = -1;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return wakes > 0; })) break;  // a wake was lost
        --wakes;
      }
      WorkerNews::Batch b = news.Take();
      for (const auto& [id, text] : b.texts) shown[id] = text;
      if (b.fileBar) file = *b.fileBar;
      if (b.overallBar) overall = *b.overallBar;
      if (news.Finished()) {
        b = news.Take();  // what came with the end
        for (const auto& [id, text] : b.texts) shown[id] = text;
        if (b.fileBar) file = *b.fileBar;
        if (b.overallBar) overall = *b.overallBar;
        break;
      }
    }
    worker.join();
    ASSERT_TRUE(news.Finished());
    EXPECT_EQ(shown[kSteps % 3], std::to_string(kSteps));
    EXPECT_EQ(shown[(kSteps - 1) % 3], std::to_string(kSteps - 1));
    EXPECT_EQ(file, kSteps % 101);
    EXPECT_EQ(overall, 100);
  }
}

}  // namespace
}  // namespace lumora
