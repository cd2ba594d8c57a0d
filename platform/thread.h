// A worker thread that can start suspended, report whether it is running
// and its exit code, and be joined with a bound.
//
// Owned by one object that stops it (flag, shut down its socket, Join). The
// destructor joins without bound when the thread is still running, so owners
// must stop it first; a thread never resumed is released without running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pallux {

constexpr uint32_t STILL_ACTIVE = 259;

class Thread {
 public:
  using Body = std::function<uint32_t()>;

  // Returns null when the system cannot create a thread.
  static std::unique_ptr<Thread> Create(Body body, bool suspended);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Lets a suspended thread run; no effect otherwise.
  void Resume();
  bool IsRunning() const;
  // STILL_ACTIVE while running (or suspended), else the body's result.
  uint32_t GetExitCode() const;
  // Waits at most timeoutMs for the body to end; true when it has ended (the
  // thread is then joined). A suspended thread never ends by itself.
  bool Join(uint32_t timeoutMs);

 private:
  struct State;
  explicit Thread(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace pallux
