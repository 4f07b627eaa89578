#include "lumora/photo_batch.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/paths.h"
#include "base/text.h"
#include "lumora/photo_convert.h"

namespace lumora {
namespace {

class Batch {
 public:
  Batch(const std::vector<std::string>& sources, const std::string& target, const std::function<void()>& step)
      : sources_(sources), target_(target), step_(step), slots_(sources.size()) {}

  std::vector<PhotoEntry> RunHere() {
    PhotoConverter converter;
    std::string jpeg;
    for (const std::string& src : sources_) Write(src, converter.Encode(src, jpeg), jpeg);
    return std::move(photos_);
  }

  // False when no worker thread could be started; nothing was converted then.
  bool RunOnWorkers(unsigned workers, std::vector<PhotoEntry>& out) {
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
    for (size_t i = 0; i < sources_.size(); ++i) {
      std::optional<PhotoSize> size;
      std::string jpeg;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return slots_[i].done; });
        size = slots_[i].size;
        jpeg.swap(slots_[i].jpeg);
        taken_ = i + 1;
      }
      changed_.notify_all();
      Write(sources_[i], size, jpeg);
    }
    for (std::thread& t : threads) t.join();
    out = std::move(photos_);
    return true;
  }

 private:
  struct Slot {
    bool done = false;
    std::optional<PhotoSize> size;
    std::string jpeg;
  };

  void Work() {
    PhotoConverter converter;
    for (;;) {
      size_t i;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return next_ >= sources_.size() || next_ < taken_ + window_; });
        if (next_ >= sources_.size()) return;
        i = next_++;
      }
      std::string jpeg;
      std::optional<PhotoSize> size = converter.Encode(sources_[i], jpeg);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[i].size = size;
        slots_[i].jpeg.swap(jpeg);
        slots_[i].done = true;
      }
      changed_.notify_all();
    }
  }

  // An unreadable photo, or one whose JPEG could not be written, is left out and its number goes
  // to the next one, so "list.xml" never names a missing file.
  void Write(const std::string& src, const std::optional<PhotoSize>& size, const std::string& jpeg) {
    if (!size) return;
    std::string name = Format("%d.jpg", static_cast<int>(photos_.size()));
    if (!WriteJpegFile(JoinPath(target_, name), jpeg)) return;
    photos_.push_back({FileNameOf(src), name, size->width, size->height});
    if (step_) step_();
  }

  const std::vector<std::string>& sources_;
  const std::string& target_;
  const std::function<void()>& step_;
  std::vector<PhotoEntry> photos_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  size_t next_ = 0, taken_ = 0, window_ = 2;
};

}  // namespace

std::vector<PhotoEntry> ConvertPhotos(const std::vector<std::string>& sources, const std::string& targetFolder,
                                      unsigned workers, const std::function<void()>& step) {
  Batch batch(sources, targetFolder, step);
  std::vector<PhotoEntry> out;
  if (workers > 1 && sources.size() > 1 && batch.RunOnWorkers(workers, out)) return out;
  return batch.RunHere();
}

}  // namespace lumora
