/*
 * Keeps one client per runtime folder. The first process takes an exclusive flock on PalluxV3.lock
 * there and keeps its descriptor open for life; it may then listen on an abstract Unix socket
 * whose name is a hash of the folder. A later process that cannot take the lock connects and sends
 * one 'R' byte, and the first process's listener thread then calls onRaise. Acquire must return
 * First before StartListening can be used, and the destructor stops and joins the listener before
 * closing the socket and finally the lock.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/time.h"
#include "platform/trace.h"

namespace pallux {
namespace {

// Five attempts, each sending two raise requests 500 ms apart, sleep about 2.5 s in all before
// giving up with OtherSilent.
constexpr int ACQUIRE_ATTEMPTS = 5;
constexpr uint32_t ACQUIRE_RETRY_MS = 500;
constexpr int LISTEN_POLL_MS = 100;
constexpr uint32_t LISTENER_JOIN_MS = 2000;
constexpr char RAISE_REQUEST = 'R';

// A socket in the abstract namespace: no file to clean up, no path length
// limit from a long data folder; its name is a hash of the folder.
std::string SocketNameFor(const std::string& dir) {
  std::error_code ec;
  // Canonical form makes different spellings of one folder give the same name; on error the folder
  // string is hashed as given.
  std::string canonical = std::filesystem::weakly_canonical(dir, ec).string();
  if (ec) canonical = dir;
  // The 64-bit FNV-1a offset basis and prime.
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : canonical) h = (h ^ c) * 1099511628211ull;
  char name[64];
  // The name is "PalluxV3-" plus 16 hex digits, 25 bytes, well within sun_path.
  std::snprintf(name, sizeof name, "PalluxV3-%016llx", static_cast<unsigned long long>(h));
  return name;
}

socklen_t MakeAddress(const std::string& name, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract namespace.
  std::memcpy(addr->sun_path + 1, name.data(), name.size());
  // The length counts the leading zero byte and the name with no terminator, because abstract
  // names match as exact byte strings of that length.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool AskToRaise(const std::string& name) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr;
  const socklen_t len = MakeAddress(name, &addr);
  bool sent = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
    sent = send(fd, &RAISE_REQUEST, 1, MSG_NOSIGNAL) == 1;
  }
  close(fd);
  return sent;
}

}  // namespace

SingleInstance::Result SingleInstance::Acquire(const std::string& runtimeDir, std::unique_ptr<SingleInstance>* out) {
  const std::string lockPath = (std::filesystem::path(runtimeDir) / "PalluxV3.lock").string();
  const std::string name = SocketNameFor(runtimeDir);
  for (int attempt = 0; attempt < ACQUIRE_ATTEMPTS; ++attempt) {
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      Trace("[SmartPhone] cannot create the lock %s\n", lockPath.c_str());
      return Result::Failed;
    }
    // A non-blocking exclusive lock held as long as the descriptor stays open; the descriptor
    // passes to the new SingleInstance.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      out->reset(new SingleInstance(fd, name));
      return Result::First;
    }
    // Each failed attempt closes its descriptor, and the next attempt opens it again.
    close(fd);
    if (AskToRaise(name)) return Result::OtherRaised;
    // The other client may still be starting: its socket is not up yet.
    Sleep(ACQUIRE_RETRY_MS);
    if (AskToRaise(name)) return Result::OtherRaised;
  }
  return Result::OtherSilent;
}

bool SingleInstance::StartListening(std::function<void()> onRaise) {
  if (m_Listener) return true;
  // Non-blocking, so accept4 cannot stall the loop when poll woke up but no connection is waiting.
  m_ListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_ListenFd < 0) return false;
  sockaddr_un addr;
  const socklen_t len = MakeAddress(m_SocketName, &addr);
  // Binding fails when another process already holds the name.
  if (bind(m_ListenFd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(m_ListenFd, 4) != 0) {
    Trace("[SmartPhone] single-instance socket not available\n");
    close(m_ListenFd);
    m_ListenFd = -1;
    return false;
  }
  const int listenFd = m_ListenFd;
  m_Listener = Thread::Create(
      [this, listenFd, onRaise = std::move(onRaise)]() -> uint32_t {
        while (!m_bStop.load()) {
          pollfd p{listenFd, POLLIN, 0};
          // The 100 ms timeout bounds how long the loop takes to notice m_bStop.
          if (poll(&p, 1, LISTEN_POLL_MS) <= 0) continue;
          const int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
          if (client < 0) continue;
          // One byte, waited for briefly; anything else is not a client of ours.
          pollfd c{client, POLLIN, 0};
          char request = 0;
          // Any other byte, or no byte within 100 ms, is ignored; onRaise runs on the listener
          // thread.
          if (poll(&c, 1, LISTEN_POLL_MS) > 0 && recv(client, &request, 1, 0) == 1 && request == RAISE_REQUEST) {
            onRaise();
          }
          close(client);
        }
        return 0;
      },
      false);
  return m_Listener != nullptr;
}

SingleInstance::~SingleInstance() {
  m_bStop.store(true);
  // The listener is given at most 2000 ms to end.
  if (m_Listener) m_Listener->Join(LISTENER_JOIN_MS);
  if (m_ListenFd >= 0) close(m_ListenFd);
  close(m_LockFd);  // releases the lock
}

}  // namespace pallux
