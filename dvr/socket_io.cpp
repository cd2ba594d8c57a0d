/*
 * Loops SocketSend or SocketRecv until the full count has moved, advancing the buffer by each
 * call's return, so callers see the whole count or -1.
 */
#include "dvr/socket_io.h"

#include <cstdint>

namespace pallux {

long SendAll(SocketHandle& socket, const void* buffer, size_t count) {
  if (count == 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t sent = 0;
  while (sent < count) {
    const long n = SocketSend(socket, bytes + sent, count - sent);
    // A zero return also fails, so a closed peer cannot spin the loop; bytes already sent are not
    // reported.
    if (n <= 0) return -1;
    sent += static_cast<size_t>(n);
  }
  return static_cast<long>(count);
}

long RecvAll(SocketHandle& socket, void* buffer, size_t count) {
  if (count == 0) return 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < count) {
    const long n = SocketRecv(socket, bytes + got, count - got);
    if (n <= 0) return -1;
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(count);
}

long RecvAllChecked(SocketHandle& socket, void* buffer, size_t count) {
  if (!buffer) return -1;
  return RecvAll(socket, buffer, count);
}

}  // namespace pallux
