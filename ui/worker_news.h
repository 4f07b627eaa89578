#pragma once
// What a progress dialog and its worker thread share: the news the worker has for the dialog (the
// texts of its lines and its two bars), the worker's end and outcome, and whether the dialog is
// still there. The worker hands news over under a lock and wakes the dialog only for news the
// dialog has not been woken for yet; the dialog takes all of it at once. A wake-up message proves
// nothing (any process can post it): the dialog reads only what is held here.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumora {

class WorkerNews {
 public:
  // Worker side. Each returns true when the dialog must be woken now. Only what changed since the
  // last news for that line or bar is kept, and nothing once the dialog has detached.
  bool SetText(int control, const std::string& text);
  // Percentages, held within 0–100; a negative overall value leaves the overall bar as it is.
  bool SetBars(int fileBar, int overallBar);
  // The worker's last word: true when the dialog must be woken (it is still there).
  bool Finish(bool succeeded);

  // Dialog side.
  struct Batch {
    std::vector<std::pair<int, std::string>> texts;  // the latest text of each changed line, in first-set order
    std::optional<int> fileBar, overallBar;
  };
  Batch Take();
  // The dialog has gone: the worker's news go nowhere from now on.
  void Detach();
  bool Detached() const;
  // Only once finished is the outcome the worker's.
  bool Finished() const;
  bool Succeeded() const;

 private:
  bool WakeLocked();

  mutable std::mutex lock_;
  bool detached_ = false, finished_ = false, succeeded_ = false;
  bool wakePending_ = false;  // woken, and the dialog has not taken the news yet
  std::vector<std::pair<int, std::string>> texts_;
  std::map<int, std::string> lastText_;
  int lastFile_ = -1, lastOverall_ = -1;
  std::optional<int> file_, overall_;
};

}  // namespace lumora
