#include "platform/named_mutex.h"

#include <chrono>
#include <map>
#include <mutex>

namespace pallux {

struct NamedMutex::Impl {
  std::string name;
  std::recursive_timed_mutex mutex;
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
  return impl_->mutex.try_lock_for(std::chrono::milliseconds(timeoutMs));
}

void NamedMutex::Lock() { impl_->mutex.lock(); }

void NamedMutex::Unlock() { impl_->mutex.unlock(); }

const std::string& NamedMutex::Name() const { return impl_->name; }

}  // namespace pallux
