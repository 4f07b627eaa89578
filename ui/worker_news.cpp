#include "ui/worker_news.h"

#include <algorithm>

namespace lumora {

bool WorkerNews::WakeLocked() {
  if (wakePending_) return false;
  wakePending_ = true;
  return true;
}

bool WorkerNews::SetText(int control, const std::string& text) {
  std::lock_guard<std::mutex> lock(lock_);
  if (detached_) return false;
  auto last = lastText_.find(control);
  if (last != lastText_.end() && last->second == text) return false;
  lastText_[control] = text;
  auto queued = std::find_if(texts_.begin(), texts_.end(), [&](const auto& t) { return t.first == control; });
  if (queued != texts_.end()) {
    queued->second = text;
  } else {
    texts_.emplace_back(control, text);
  }
  return WakeLocked();
}

bool WorkerNews::SetBars(int fileBar, int overallBar) {
  std::lock_guard<std::mutex> lock(lock_);
  if (detached_) return false;
  bool changed = false;
  fileBar = std::clamp(fileBar, 0, 100);
  if (fileBar != lastFile_) {
    lastFile_ = fileBar;
    file_ = fileBar;
    changed = true;
  }
  if (overallBar >= 0) {
    overallBar = std::min(overallBar, 100);
    if (overallBar != lastOverall_) {
      lastOverall_ = overallBar;
      overall_ = overallBar;
      changed = true;
    }
  }
  return changed && WakeLocked();
}

bool WorkerNews::Finish(bool succeeded) {
  std::lock_guard<std::mutex> lock(lock_);
  succeeded_ = succeeded;
  finished_ = true;
  return !detached_;  // always woken: the end must reach the dialog even while news wait
}

WorkerNews::Batch WorkerNews::Take() {
  std::lock_guard<std::mutex> lock(lock_);
  Batch b;
  b.texts.swap(texts_);
  b.fileBar = file_;
  b.overallBar = overall_;
  file_.reset();
  overall_.reset();
  wakePending_ = false;
  return b;
}

void WorkerNews::Detach() {
  std::lock_guard<std::mutex> lock(lock_);
  detached_ = true;
  texts_.clear();
}

bool WorkerNews::Detached() const {
  std::lock_guard<std::mutex> lock(lock_);
  return detached_;
}

bool WorkerNews::Finished() const {
  std::lock_guard<std::mutex> lock(lock_);
  return finished_;
}

bool WorkerNews::Succeeded() const {
  std::lock_guard<std::mutex> lock(lock_);
  return succeeded_;
}

}  // namespace lumora
