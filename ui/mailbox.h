#pragma once
// One result a worker thread leaves for a window: the worker puts it here and then wakes the
// window with a message; the window takes it from here. A wake-up message proves nothing (any
// process can post it, with any parameters): the window reads only what is held here, and a
// message that finds nothing does nothing.
#include <mutex>
#include <optional>
#include <utility>

namespace lumora {

template <class T>
class Mailbox {
 public:
  // Worker side: a result not taken yet is replaced by the newer one.
  void Put(T value) {
    std::lock_guard<std::mutex> hold(lock_);
    value_ = std::move(value);
  }
  // Window side: the result, once; nothing when none is waiting.
  std::optional<T> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    std::optional<T> out = std::move(value_);
    value_.reset();
    return out;
  }

 private:
  std::mutex lock_;
  std::optional<T> value_;
};

}  // namespace lumora
