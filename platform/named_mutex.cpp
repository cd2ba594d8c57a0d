#include "platform/named_mutex.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace pallux {

// A recursive mutex with a bounded wait, built on a plain mutex and a
// condition variable (the standard timed mutexes rest on calls that thread
// checkers cannot see).
struct NamedMutex::Impl {
  std::string name;
  std::mutex guard;
  std::condition_variable released;
  std::thread::id owner;
  unsigned depth = 0;

  bool TryTake(std::thread::id self) {
    if (depth != 0 && owner != self) return false;
    owner = self;
    ++depth;
    return true;
  }
};

// Names map to the live mutexes; an entry goes when its last handle does.
struct NamedMutexRegistry {
  std::mutex guard;
  std::map<std::string, std::weak_ptr<NamedMutex>> byName;

  static NamedMutexRegistry& Get() {
    static NamedMutexRegistry registry;
    return registry;
  }
};

std::shared_ptr<NamedMutex> NamedMutex::Open(const std::string& name, bool* existed) {
  auto& reg = NamedMutexRegistry::Get();
  std::lock_guard lock(reg.guard);
  if (auto it = reg.byName.find(name); it != reg.byName.end()) {
    if (auto live = it->second.lock()) {
      if (existed) *existed = true;
      return live;
    }
  }
  if (existed) *existed = false;
  std::shared_ptr<NamedMutex> created(new NamedMutex(name));
  reg.byName[name] = created;
  return created;
}

bool NamedMutex::Exists(const std::string& name) {
  auto& reg = NamedMutexRegistry::Get();
  std::lock_guard lock(reg.guard);
  auto it = reg.byName.find(name);
  return it != reg.byName.end() && !it->second.expired();
}

NamedMutex::NamedMutex(std::string name) : impl_(std::make_unique<Impl>()) { impl_->name = std::move(name); }

NamedMutex::~NamedMutex() {
  auto& reg = NamedMutexRegistry::Get();
  std::lock_guard lock(reg.guard);
  auto it = reg.byName.find(impl_->name);
  if (it != reg.byName.end() && it->second.expired()) reg.byName.erase(it);
}

bool NamedMutex::Lock(uint32_t timeoutMs) {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(impl_->guard);
  return impl_->released.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return impl_->TryTake(self); });
}

void NamedMutex::Lock() {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(impl_->guard);
  impl_->released.wait(lock, [&] { return impl_->TryTake(self); });
}

void NamedMutex::Unlock() {
  std::lock_guard lock(impl_->guard);
  // Only the owner may release, as with the handset's mutexes.
  if (impl_->depth == 0 || impl_->owner != std::this_thread::get_id()) return;
  if (--impl_->depth == 0) {
    impl_->owner = std::thread::id();
    impl_->released.notify_one();
  }
}

const std::string& NamedMutex::Name() const { return impl_->name; }

}  // namespace pallux
