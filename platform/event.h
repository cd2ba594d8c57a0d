// A manual-reset event: once Set, every wait returns at once until Reset.
// Any thread may call any operation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace pallux {

class Event {
 public:
  void Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
  }
  bool IsSet() {
    std::lock_guard lock(mutex_);
    return set_;
  }
  // True when the event was set within timeoutMs.
  bool Wait(uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace pallux
