// Keeps a second copy of the client from starting.
//
// The first client takes an exclusive lock on "PalluxV3.lock" in RuntimeDir()
// (the --data-dir folder when one is given, so tests with their own folders
// run side by side) and listens on a small local socket named after that
// folder. A later start finds the lock taken, asks the running client through
// the socket to bring its window to the front, and ends with 0. The lock goes
// with the process, so a crashed client never blocks the next start.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/thread.h"

namespace pallux {

class SingleInstance {
 public:
  enum class Result {
    First,        // this process is the only client; *out holds the lock
    OtherRaised,  // another client runs and was asked to come to the front
    OtherSilent,  // another client holds the lock but did not answer in 5 tries
    Failed,       // the lock file cannot be created
  };

  // Up to 5 attempts, 500 ms apart, to either take the lock or reach the
  // running client. Main thread, before any window exists.
  static Result Acquire(const std::string& runtimeDir, std::unique_ptr<SingleInstance>* out);

  // Serves raise requests on a thread of its own; onRaise runs on that
  // thread, so it should only post a message to the UI. False when the socket
  // cannot be set up (the lock still holds).
  bool StartListening(std::function<void()> onRaise);

  // Stops the listener (bounded) and releases the lock.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

 private:
  SingleInstance(int lockFd, std::string socketName) : m_LockFd(lockFd), m_SocketName(std::move(socketName)) {}
  int m_LockFd;
  int m_ListenFd = -1;
  std::string m_SocketName;
  std::atomic<bool> m_bStop{false};
  std::unique_ptr<Thread> m_Listener;
};

}  // namespace pallux
