// Exact-length transfers on a connected, blocking TCP socket, used by every
// live protocol. Partial transfers continue where they stopped. Called by the
// thread that owns the socket's direction; another thread may shut the socket
// down to end a blocked call.
#pragma once

#include <cstddef>

#include "platform/socket.h"

namespace pallux {

// count when every byte went out; -1 as soon as one send fails or sends 0.
// A count of 0 returns 0 without a call.
long SendAll(SocketHandle& socket, const void* buffer, size_t count);
// count when exactly count bytes arrived; -1 as soon as one recv fails or the
// peer closed. A count of 0 returns 0 without a call.
long RecvAll(SocketHandle& socket, void* buffer, size_t count);
// As RecvAll, and -1 at once for a null buffer.
long RecvAllChecked(SocketHandle& socket, void* buffer, size_t count);

}  // namespace pallux
