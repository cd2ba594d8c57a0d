// A stand-in for the live view: records posted messages and message boxes,
// and runs the frame timer on a thread of its own, which then plays the
// part of the window thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/time.h"
#include "session/session_window.h"

namespace pallux::test {

class TestWindow : public SessionWindow {
 public:
  ~TestWindow() override { StopFrameTimer(); }

  void Post(uint32_t message) override {
    std::lock_guard lock(mutex_);
    posted_.push_back(message);
    changed_.notify_all();
  }
  void StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) override {
    StopFrameTimer();
    std::lock_guard lock(timerMutex_);
    stop_ = false;
    ++timerStarts_;
    timer_ = std::thread([this, elapseMs, tick] {
      while (!stop_.load()) {
        if (!paused_.load()) tick();
        Sleep(elapseMs);
      }
    });
  }
  void StopFrameTimer() override {
    std::lock_guard lock(timerMutex_);
    stop_ = true;
    if (timer_.joinable()) timer_.join();
  }
  void ShowMessage(const std::u16string& text) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(text);
    changed_.notify_all();
  }
  void DrawPicture() override { ++draws_; }

  // True when `message` was posted within timeoutMs.
  bool WaitPosted(uint32_t message, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (uint32_t m : posted_) {
        if (m == message) return true;
      }
      return false;
    });
  }
  std::vector<std::u16string> Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  int TimerStarts() {
    std::lock_guard lock(timerMutex_);
    return timerStarts_;
  }
  int Draws() const { return draws_.load(); }
  // While paused, the timer keeps running but shows no frames.
  void Pause(bool paused) { paused_ = paused; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t> posted_;
  std::vector<std::u16string> messages_;
  std::mutex timerMutex_;
  std::thread timer_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int> draws_{0};
  int timerStarts_ = 0;
};

}  // namespace pallux::test
