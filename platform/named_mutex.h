// Named, recursive, timed mutexes shared within the process ("ImageMutex",
// "PaintMutex", "ClientMutexPtz", "RpbMutex").
//
// Open() creates the mutex or opens the existing one of that name; it lives
// while any handle to it lives, and Exists() answers whether one does. Like
// the handset's mutexes they are recursive for the owning thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pallux {

class NamedMutex {
 public:
  // `existed` (optional) tells whether the name was already open.
  static std::shared_ptr<NamedMutex> Open(const std::string& name, bool* existed = nullptr);
  static bool Exists(const std::string& name);

  // Waits at most timeoutMs; true when this thread now owns the mutex.
  bool Lock(uint32_t timeoutMs);
  // Waits without bound; for short hand-overs only.
  void Lock();
  void Unlock();
  const std::string& Name() const;

  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

 private:
  struct Impl;
  explicit NamedMutex(std::string name);
  std::unique_ptr<Impl> impl_;
  friend struct NamedMutexRegistry;
};

// Holds a NamedMutex for a scope, when it could be taken in time.
class NamedMutexLock {
 public:
  NamedMutexLock(NamedMutex& mutex, uint32_t timeoutMs) : mutex_(mutex), owned_(mutex.Lock(timeoutMs)) {}
  ~NamedMutexLock() {
    if (owned_) mutex_.Unlock();
  }
  bool Owned() const { return owned_; }
  NamedMutexLock(const NamedMutexLock&) = delete;
  NamedMutexLock& operator=(const NamedMutexLock&) = delete;

 private:
  NamedMutex& mutex_;
  bool owned_;
};

}  // namespace pallux
