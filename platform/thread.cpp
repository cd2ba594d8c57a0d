/*
 * Runs a body on a std::thread that first waits on a condition variable until it is resumed or
 * abandoned. The handle and the thread share one State through shared_ptr. Every flag change
 * happens under its mutex and is followed by notify_all, which is what Join and the destructor
 * wait on.
 */
#include "platform/thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pallux {

struct Thread::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool resumed = false;
  bool abandoned = false;  // released before it was ever resumed
  bool finished = false;
  uint32_t exitCode = STILL_ACTIVE;
  Body body;
  std::thread thread;
};

std::unique_ptr<Thread> Thread::Create(Body body, bool suspended) {
  auto state = std::make_shared<State>();
  state->body = std::move(body);
  // A thread created running passes its first wait at once.
  state->resumed = !suspended;
  try {
    state->thread = std::thread([state] {
      {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->resumed || state->abandoned; });
        if (state->abandoned) {
          state->finished = true;
          state->changed.notify_all();
          return;
        }
      }
      // The body runs without the lock, so IsRunning, GetExitCode and Join stay responsive
      // meanwhile.
      const uint32_t code = state->body();
      std::lock_guard lock(state->mutex);
      state->exitCode = code;
      state->finished = true;
      state->changed.notify_all();
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return std::unique_ptr<Thread>(new Thread(std::move(state)));
}

Thread::Thread(std::shared_ptr<State> state) : state_(std::move(state)) {}

Thread::~Thread() {
  {
    std::lock_guard lock(state_->mutex);
    // A thread that was never resumed is told to end without running its body, so the join below
    // returns.
    if (!state_->resumed) state_->abandoned = true;
    state_->changed.notify_all();
  }
  if (state_->thread.joinable()) state_->thread.join();
}

void Thread::Resume() {
  std::lock_guard lock(state_->mutex);
  state_->resumed = true;
  state_->changed.notify_all();
}

bool Thread::IsRunning() const {
  std::lock_guard lock(state_->mutex);
  return !state_->finished;
}

uint32_t Thread::GetExitCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->exitCode;
}

bool Thread::Join(uint32_t timeoutMs) {
  {
    std::unique_lock lock(state_->mutex);
    if (!state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state_->finished; })) {
      return false;
    }
  }
  // Joins after a successful wait; the destructor's joinable check then skips a second join.
  if (state_->thread.joinable()) state_->thread.join();
  return true;
}

}  // namespace pallux
