// POSIX TCP sockets as the protocols use them: blocking, IPv4, no time-outs
// unless a caller sets one. Sends never raise SIGPIPE.
//
// Addresses are u32 in network order and ports u16 in network order where a
// record carries them that way; helpers say which they take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pallux {

using SocketHandle = int;
constexpr SocketHandle INVALID_SOCKET_HANDLE = -1;
constexpr uint32_t INADDR_NONE_VALUE = 0xFFFFFFFFu;

// Dotted IPv4 text to a network-order address; INADDR_NONE_VALUE when the
// text is not one ("255.255.255.255" gives the same value, as inet_addr does).
uint32_t InetAddr(const char* text);
// Dotted text or a host name to a network-order IPv4 address, through
// getaddrinfo. False when the name does not resolve.
bool ResolveIPv4(const char* host, uint32_t* addressOut);
std::string FormatIPv4(uint32_t addressNetOrder);

uint16_t HostToNet16(uint16_t v);
uint16_t NetToHost16(uint16_t v);

// A new IPv4 TCP socket, or INVALID_SOCKET_HANDLE.
SocketHandle SocketCreateTcp();
// Connects a socket to address:port (both network order). Blocking; a
// timeoutMs above 0 bounds the wait. Returns false on failure.
bool SocketConnect(SocketHandle s, uint32_t addressNetOrder, uint16_t portNetOrder, uint32_t timeoutMs = 0);
// One send(2) with MSG_NOSIGNAL; -1 on error.
long SocketSend(SocketHandle s, const void* data, size_t count);
// One recv(2); 0 when the peer closed, -1 on error (EINTR is retried).
long SocketRecv(SocketHandle s, void* data, size_t count);
// Shuts both directions down; wakes a thread blocked in recv on it.
void SocketShutdown(SocketHandle s);
void SocketClose(SocketHandle s);
// Bounds every later recv on the socket (0 removes the bound).
bool SocketSetRecvTimeout(SocketHandle s, uint32_t timeoutMs);
// Bounds every later send on the socket (0 removes the bound): a send that
// cannot go on for that long fails with -1.
bool SocketSetSendTimeout(SocketHandle s, uint32_t timeoutMs);
// Sends small writes at once instead of holding them for the peer's
// acknowledgement (a command packet goes out as header words then payload).
bool SocketSetNoDelay(SocketHandle s);
// Waits at most timeoutMs for data (or close) to be readable.
bool SocketWaitReadable(SocketHandle s, uint32_t timeoutMs);

// A listening socket on address:port (host order port; 0 picks a free one),
// with SO_REUSEADDR. *boundPort receives the port in host order.
SocketHandle SocketListen(uint32_t addressNetOrder, uint16_t port, uint16_t* boundPort);
// Accepts one connection, waiting at most timeoutMs (0 = without bound).
SocketHandle SocketAccept(SocketHandle listener, uint32_t timeoutMs);

// The loopback address in network order.
uint32_t LoopbackAddress();

}  // namespace pallux
