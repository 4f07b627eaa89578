#include "lumora/photo_batch.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "lumora/photo_convert.h"

namespace lumora {
namespace {

class Batch {
 public:
  Batch(const std::vector<std::string>& sources, const std::string& target, const std::function<void()>& step,
        int maxSide)
      : sources_(sources), target_(target), step_(step), maxSide_(maxSide), slots_(sources.size()) {}

  PhotoBatchResult RunHere() {
    PhotoConverter converter(PhotoDecode::ShrinkOnLoad, maxSide_);
    std::string jpeg;
    for (const std::string& src : sources_) Write(src, converter.Encode(src, jpeg), jpeg);
    return std::move(result_);
  }

  // False when no worker thread could be started; nothing was converted then.
  bool RunOnWorkers(unsigned workers, PhotoBatchResult& out) {
    window_ = 2 * workers;  // photos converted ahead of the writer, to bound the memory held
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    if (threads.empty()) return false;
    PhotoConverter alone(PhotoDecode::ShrinkOnLoad, maxSide_);  // for the photos that failed beside other decodes
    for (size_t i = 0; i < sources_.size(); ++i) {
      std::optional<PhotoSize> size;
      std::string jpeg;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slots_[i].done; });
        size = slots_[i].size;
        jpeg.swap(slots_[i].jpeg);
        taken_ = i + 1;
        if (!size) {
          // Up to `workers` full-frame decodes at once can exhaust a 32-bit process where one
          // alone fits: hold the workers back, wait for the running decodes, and try again.
          exclusive_ = true;
          changed_.wait(lock, [&] { return busy_ == 0; });
        }
      }
      if (!size) {
        size = alone.Encode(sources_[i], jpeg);
        std::lock_guard<std::mutex> lock(mutex_);
        exclusive_ = false;
      }
      changed_.notify_all();
      Write(sources_[i], size, jpeg);
    }
    for (std::thread& t : threads) t.join();
    out = std::move(result_);
    return true;
  }

 private:
  struct Slot {
    bool done = false;
    std::optional<PhotoSize> size;
    std::string jpeg;
  };

  void Work() {
    PhotoConverter converter(PhotoDecode::ShrinkOnLoad, maxSide_);
    for (;;) {
      size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return next_ >= sources_.size() || (!exclusive_ && next_ < taken_ + window_); });
        if (next_ >= sources_.size()) return;
        i = next_++;
        ++busy_;
      }
      std::string jpeg;
      std::optional<PhotoSize> size = converter.Encode(sources_[i], jpeg);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[i].size = size;
        slots_[i].jpeg.swap(jpeg);
        slots_[i].done = true;
        --busy_;
      }
      changed_.notify_all();
    }
  }

  // An unreadable photo, or one whose JPEG could not be written, is left out and its number goes
  // to the next one, so "list.xml" never names a missing file. The two are counted apart: a write
  // failure is the target's fault (a full disk), not the photo's.
  void Write(const std::string& src, const std::optional<PhotoSize>& size, const std::string& jpeg) {
    if (!size) {
      ++result_.unreadable;
      return;
    }
    std::string name = Format("%d.jpg", static_cast<int>(result_.photos.size()));
    if (!files::WriteAll(JoinPath(target_, name), jpeg)) {
      ++result_.writeFailures;
      return;
    }
    result_.photos.push_back({FileNameOf(src), name, size->width, size->height});
    if (step_) step_();
  }

  const std::vector<std::string>& sources_;
  const std::string& target_;
  const std::function<void()>& step_;
  int maxSide_;
  PhotoBatchResult result_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  size_t next_ = 0, taken_ = 0, window_ = 2, busy_ = 0;
  bool exclusive_ = false;
};

}  // namespace

PhotoBatchResult ConvertPhotos(const std::vector<std::string>& sources, const std::string& targetFolder,
                               unsigned workers, const std::function<void()>& step, int maxSide) {
  Batch batch(sources, targetFolder, step, maxSide);
  PhotoBatchResult out;
  if (workers > 1 && sources.size() > 1 && batch.RunOnWorkers(workers, out)) return out;
  return batch.RunHere();
}

}  // namespace lumora
