/*
 * Wraps POSIX TCP calls for IPv4 streams. Calls that a signal can interrupt are repeated on EINTR,
 * and sockets are created or accepted with close-on-exec. A bounded connect switches the socket to
 * non-blocking, waits for writability through PollOne, reads the outcome from SO_ERROR, then
 * restores blocking mode. Listen and accept serve local servers, and a listener asked for port 0
 * reports the port the system chose.
 */
#include "platform/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pallux {
namespace {

sockaddr_in MakeAddress(uint32_t addressNetOrder, uint16_t portNetOrder) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = addressNetOrder;
  sa.sin_port = portNetOrder;
  return sa;
}

// Reads the current flags first so that only O_NONBLOCK changes and the other file status flags
// stay as they were.
bool SetBlocking(SocketHandle s, bool blocking) {
  const int flags = fcntl(s, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(s, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// poll() that survives signals, bounded by timeoutMs overall (-1: no bound).
int PollOne(SocketHandle s, short events, int timeoutMs) {
  pollfd p{s, events, 0};
  for (;;) {
    const int r = poll(&p, 1, timeoutMs);
    // Returns 1 when the socket is ready, 0 on timeout and -1 on other errors; an EINTR restarts
    // the wait with the full timeoutMs.
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

}  // namespace

uint32_t InetAddr(const char* text) {
  in_addr a{};
  if (!text || inet_pton(AF_INET, text, &a) != 1) return INADDR_NONE_VALUE;
  return a.s_addr;
}

bool ResolveIPv4(const char* host, uint32_t* addressOut) {
  // Null and empty text fail at once; dotted text is tried next so that a literal address never
  // reaches the resolver.
  if (!host || !*host) return false;
  const uint32_t dotted = InetAddr(host);
  if (dotted != INADDR_NONE_VALUE) {
    *addressOut = dotted;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) return false;
  *addressOut = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(result);
  return true;
}

std::string FormatIPv4(uint32_t addressNetOrder) {
  in_addr a{};
  a.s_addr = addressNetOrder;
  // Zeroed so that the result is empty text should inet_ntop fail.
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

uint16_t HostToNet16(uint16_t v) { return htons(v); }
uint16_t NetToHost16(uint16_t v) { return ntohs(v); }

SocketHandle SocketCreateTcp() {
  // SOCK_CLOEXEC keeps the socket from passing to programs started through exec.
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  return s < 0 ? INVALID_SOCKET_HANDLE : s;
}

bool SocketConnect(SocketHandle s, uint32_t addressNetOrder, uint16_t portNetOrder, uint32_t timeoutMs) {
  if (s < 0) return false;
  const sockaddr_in sa = MakeAddress(addressNetOrder, portNetOrder);
  // Without a bound the connect blocks in place and is repeated while a signal interrupts it.
  if (timeoutMs == 0) {
    for (;;) {
      if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return true;
      if (errno != EINTR) return false;
    }
  }
  if (!SetBlocking(s, false)) return false;
  bool ok = connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
  // A non-blocking connect normally fails with EINPROGRESS. Poll reports writable (result 1) once
  // the attempt has ended either way, and SO_ERROR then says whether it succeeded. A poll that
  // times out returns 0, leaving ok false.
  if (!ok && errno == EINPROGRESS && PollOne(s, POLLOUT, static_cast<int>(timeoutMs)) == 1) {
    int err = 0;
    socklen_t len = sizeof err;
    ok = getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  // Blocking mode is restored even after a failure; the result is true only when both the connect
  // and the restore succeeded.
  return SetBlocking(s, true) && ok;
}

long SocketSend(SocketHandle s, const void* data, size_t count) {
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed peer into -1 with EPIPE instead of a SIGPIPE.
    const ssize_t n = send(s, data, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long SocketRecv(SocketHandle s, void* data, size_t count) {
  for (;;) {
    const ssize_t n = recv(s, data, count, 0);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

void SocketShutdown(SocketHandle s) {
  if (s >= 0) shutdown(s, SHUT_RDWR);
}

void SocketClose(SocketHandle s) {
  if (s >= 0) close(s);
}

bool SocketSetRecvTimeout(SocketHandle s, uint32_t timeoutMs) {
  timeval tv{};
  // Splits milliseconds into the timeval: 1500 ms gives 1 s and 500000 µs, and 0 gives a zero
  // timeval, which removes the bound.
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
  return setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool SocketSetSendTimeout(SocketHandle s, uint32_t timeoutMs) {
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = static_cast<suseconds_t>((timeoutMs % 1000) * 1000);
  return setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

bool SocketSetNoDelay(SocketHandle s) {
  const int one = 1;
  return setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

bool SocketWaitReadable(SocketHandle s, uint32_t timeoutMs) {
  return PollOne(s, POLLIN, static_cast<int>(timeoutMs)) == 1;
}

SocketHandle SocketListen(uint32_t addressNetOrder, uint16_t port, uint16_t* boundPort) {
  const SocketHandle s = SocketCreateTcp();
  if (s < 0) return INVALID_SOCKET_HANDLE;
  const int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port arrives in host order, unlike SocketConnect's, so it is converted here.
  sockaddr_in sa = MakeAddress(addressNetOrder, htons(port));
  // On a failed bind or listen the socket is closed before returning; the queue holds up to 16
  // pending connections.
  if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || listen(s, 16) != 0) {
    close(s);
    return INVALID_SOCKET_HANDLE;
  }
  socklen_t len = sizeof sa;
  // Reads back the bound address so that a request for port 0 learns the port the system picked; a
  // failed getsockname leaves *boundPort untouched.
  if (boundPort && getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) == 0) *boundPort = ntohs(sa.sin_port);
  return s;
}

SocketHandle SocketAccept(SocketHandle listener, uint32_t timeoutMs) {
  // A zero timeout skips poll, since poll with 0 would return at once; accept4 then blocks until a
  // connection arrives.
  if (timeoutMs > 0 && PollOne(listener, POLLIN, static_cast<int>(timeoutMs)) != 1) return INVALID_SOCKET_HANDLE;
  for (;;) {
    const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0 && errno == EINTR) continue;
    return s < 0 ? INVALID_SOCKET_HANDLE : s;
  }
}

uint32_t LoopbackAddress() { return htonl(INADDR_LOOPBACK); }

}  // namespace pallux
