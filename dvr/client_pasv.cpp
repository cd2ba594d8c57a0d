/*
 * Client side of a two-socket recorder link: a command socket carrying requests and status
 * replies, and a data socket tied to it by a session id. Connect runs the handshake in a fixed
 * order: command connect, server version, kind, session id, then data connect sending that id,
 * then the ready word. Every request method goes through Exchange on the command socket, which
 * sends, reads one status byte and reads a fixed-size reply only on status 1. Socket handles are
 * atomics swapped out on close.
 */
#include "dvr/client_pasv.h"

#include <cstring>

#include "dvr/socket_io.h"
#include "util/byte_order.h"

namespace pallux {
namespace {

constexpr uint8_t kCmdPassword = 7;
constexpr uint8_t kCmdPtz = 0x35;
constexpr uint8_t kCmdPtzLong = 0x36;
constexpr uint8_t kCmdOutput = 100;
constexpr uint8_t kCmdClose = 3;
constexpr size_t kMaxPasswordLength = 68;  // n of "7, n, first, 0, second, 0"

// Both helpers carry a 32-bit word little-endian whatever the host order is, and RecvLe32 leaves
// *v untouched on a short read.
bool SendLe32(SocketHandle& s, uint32_t v) {
  uint8_t bytes[4];
  WriteLe32(bytes, v);
  return SendAll(s, bytes, 4) == 4;
}

bool RecvLe32(SocketHandle& s, uint32_t* v) {
  uint8_t b[4];
  if (RecvAll(s, b, 4) != 4) return false;
  *v = ReadLe32(b);
  return true;
}

// A new socket connected to address:port with every wait on it bounded.
SocketHandle ConnectBounded(uint32_t address, uint32_t port) {
  const SocketHandle s = SocketCreateTcp();
  if (s == INVALID_SOCKET_HANDLE) return s;
  SocketSetRecvTimeout(s, PASV_REPLY_TIMEOUT_MS);
  if (!SocketConnect(s, address, static_cast<uint16_t>(port), PASV_REPLY_TIMEOUT_MS)) {
    SocketClose(s);
    return INVALID_SOCKET_HANDLE;
  }
  return s;
}

}  // namespace

PasvSocket::~PasvSocket() {
  if (event) event->Set();
  CloseSockets();
  event.reset();
  wsaStarted = false;
}

void PasvSocket::SetAddress(const char* host, uint16_t cmdPortHost, uint16_t dataPortHost) {
  address = InetAddr(host);
  cmdPort = HostToNet16(cmdPortHost);
  dataPort = HostToNet16(dataPortHost);
}

void PasvSocket::CloseSockets() {
  for (auto* s : {&dataSocket, &cmdSocket}) {
    // Each handle is taken out before it is closed, so it is shut down and closed once even when
    // Close and the destructor both run.
    const SocketHandle h = s->exchange(INVALID_SOCKET_HANDLE);
    if (h != INVALID_SOCKET_HANDLE) {
      SocketShutdown(h);
      SocketClose(h);
    }
  }
}

int PasvSocket::Connect(uint32_t kind) {
  if (wsaStarted || address == 0) return -1;
  event = std::make_unique<Event>();
  wsaStarted = true;  // sockets need no library start-up here; the flag keeps Init single-use

  SocketHandle cmd = ConnectBounded(address, cmdPort);
  if (cmd == INVALID_SOCKET_HANDLE) return -1;
  cmdSocket = cmd;

  uint32_t value = 0;
  if (!RecvLe32(cmd, &value)) return -1;
  serverVersion = value;
  if (!SendLe32(cmd, kind)) return -1;
  if (!RecvLe32(cmd, &value)) return -1;
  sessionId = static_cast<int32_t>(value);
  // A negative session id ends the handshake with -1 before the data socket is opened.
  if (sessionId < 0) return -1;

  const SocketHandle old = dataSocket.exchange(INVALID_SOCKET_HANDLE);
  if (old != INVALID_SOCKET_HANDLE) SocketClose(old);
  SocketHandle data = ConnectBounded(address, dataPort);
  if (data == INVALID_SOCKET_HANDLE) return -1;
  dataSocket = data;
  if (!SendLe32(data, static_cast<uint32_t>(sessionId))) return -1;
  dataConnected = true;

  char ready[5] = {};
  // The result is 1 only for the bytes R, D, Y, 0, since ready[4] stays 0 and strcmp stops at the
  // first NUL. A short read or any other word gives 0 even though the data socket is up.
  if (RecvAll(cmd, ready, 4) != 4) return 0;
  return std::strcmp(ready, "RDY") == 0 ? 1 : 0;
}

ClientPasv::ClientPasv(const char* host, uint16_t cmdPortHost, uint16_t dataPortHost) {
  SetAddress(host, cmdPortHost, dataPortHost);
  // When the text yields no address, host is resolved as a name; if that fails too, address keeps
  // INADDR_NONE_VALUE.
  if (address == INADDR_NONE_VALUE && host) {
    uint32_t resolved = 0;
    if (ResolveIPv4(host, &resolved)) address = resolved;
  }
}

ClientPasv::~ClientPasv() = default;

int ClientPasv::Init(uint32_t kind) { return Connect(kind); }

long ClientPasv::SendRaw(const void* bytes, size_t count) {
  if (!bytes) return 0;
  return SocketSend(cmdSocket.load(), bytes, count);
}

long ClientPasv::RecvExact(void* buffer, size_t count) {
  if (!buffer) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < count) {
    const long n = SocketRecv(cmdSocket.load(), bytes + got, count - got);
    // Zero (peer closed) or a negative result shuts down the command socket, so later sends and
    // receives on it fail, but the handle stays stored until CloseSockets.
    if (n < 1) {
      SocketShutdown(cmdSocket.load());
      return -1;
    }
    got += static_cast<size_t>(n);
  }
  return static_cast<long>(count);
}

// Sends a request and reads the status byte; on status 1 reads `replySize`
// bytes of data into `reply`.
bool ClientPasv::Exchange(const uint8_t* request, size_t count, void* reply, size_t replySize) {
  SocketHandle cmd = cmdSocket.load();
  if (cmd == INVALID_SOCKET_HANDLE || SendAll(cmd, request, count) != static_cast<long>(count)) return false;
  uint8_t status = 0;
  // Any status but 1 returns false before any reply bytes are read.
  if (RecvExact(&status, 1) != 1 || status != 1) return false;
  return replySize == 0 || RecvExact(reply, replySize) == static_cast<long>(replySize);
}

bool ClientPasv::PermissionReply(const uint8_t* request, size_t count, uint8_t* allow, uint16_t* time) {
  uint8_t reply[3];
  if (!Exchange(request, count, reply, sizeof reply)) return false;
  if (allow) *allow = reply[0];
  // Reply layout: the allow byte, then a little-endian 16-bit time.
  if (time) *time = ReadLe16(reply + 1);
  return true;
}

bool ClientPasv::Pwd(const char* first, const char* second, uint16_t* value) {
  if (!first || !second) return false;
  // n counts both strings with their terminators. For example, "abc" and "de" give 3 + 2 + 2 = 7,
  // which makes a 9-byte request.
  const size_t n = std::strlen(first) + std::strlen(second) + 2;
  if (n > kMaxPasswordLength) return false;
  uint8_t request[kMaxPasswordLength + 2];
  size_t at = 0;
  request[at++] = kCmdPassword;
  request[at++] = static_cast<uint8_t>(n);
  for (const char* text : {first, second}) {
    const size_t len = std::strlen(text);
    std::memcpy(request + at, text, len + 1);
    at += len + 1;
  }
  uint8_t reply[2];
  if (!Exchange(request, at, reply, sizeof reply)) return false;
  if (value) *value = ReadLe16(reply);
  return true;
}

bool ClientPasv::PtzCommand(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t* allow, uint16_t* time) {
  const uint8_t request[] = {kCmdPtz, b1, b2, b3};
  return PermissionReply(request, sizeof request, allow, time);
}

bool ClientPasv::PtzCommandEx(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t* allow, uint16_t* time) {
  // Older servers get the four-byte form, and b4 is dropped.
  if (serverVersion < PASV_LONG_PTZ_VERSION) return PtzCommand(b1, b2, b3, allow, time);
  const uint8_t request[] = {kCmdPtzLong, b1, b2, b3, b4};
  return PermissionReply(request, sizeof request, allow, time);
}

bool ClientPasv::IoRequest(uint8_t module, uint8_t pin, uint8_t* allow, uint16_t* time) {
  const uint8_t request[] = {kCmdOutput, module, pin};
  return PermissionReply(request, sizeof request, allow, time);
}

bool ClientPasv::Close() {
  SocketHandle cmd = cmdSocket.load();
  if (cmd != INVALID_SOCKET_HANDLE) {
    // The result is ignored and the sockets are closed either way, so Close always returns true.
    const uint8_t request[] = {kCmdClose, 0};
    SendAll(cmd, request, sizeof request);
  }
  CloseSockets();
  return true;
}

void ClientPasv::Shutdown() {
  // Shuts the sockets down without closing or clearing the handles, so Close or the destructor
  // still releases them.
  SocketShutdown(dataSocket.load());
  SocketShutdown(cmdSocket.load());
}

}  // namespace pallux
