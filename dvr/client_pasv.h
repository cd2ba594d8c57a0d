// ClientPasv: the DVR side channel. A command connection and a data
// connection to two further ports of the recorder, used for the password
// message, PTZ rights and requests, and output triggers.
//
// Requests are a few bytes, the first the command; a reply starts with one
// status byte, 1 meaning accepted, and only an accepted reply carries data.
// The object is shared by the PTZ polling thread, the PTZ actions and the
// output trigger: every caller holds the session's "ClientMutexPtz" from a
// request until its reply has been read. Shutdown() may be called from any
// thread to end a blocked exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/event.h"
#include "platform/socket.h"

namespace pallux {

constexpr uint32_t CLIENT_KIND_PASV = 2;
constexpr uint32_t PASV_LONG_PTZ_VERSION = 6100;  // 0x36 PTZ form from this server version on
// Bound on any single wait for the recorder on the side channel.
constexpr uint32_t PASV_REPLY_TIMEOUT_MS = 10000;

class PasvSocket {
 public:
  PasvSocket() = default;
  virtual ~PasvSocket();
  PasvSocket(const PasvSocket&) = delete;
  PasvSocket& operator=(const PasvSocket&) = delete;

  // Stores the dotted address (no name look-up) and both ports in network order.
  virtual void SetAddress(const char* host, uint16_t cmdPortHost, uint16_t dataPortHost);

  SocketHandle CmdSocket() const { return cmdSocket.load(); }
  uint32_t ServerVersion() const { return serverVersion; }
  int32_t SessionId() const { return sessionId; }
  bool DataConnected() const { return dataConnected; }

 protected:
  // Connects both sockets and says hello as client `kind`: 1 ready, 0
  // connected but the recorder did not say "RDY", -1 failed.
  int Connect(uint32_t kind);
  void CloseSockets();

  std::atomic<SocketHandle> cmdSocket{INVALID_SOCKET_HANDLE};
  std::atomic<SocketHandle> dataSocket{INVALID_SOCKET_HANDLE};
  uint32_t address = 0;   // IPv4, network order
  uint32_t cmdPort = 0;   // network order
  uint32_t dataPort = 0;  // network order
  bool dataConnected = false;
  int32_t sessionId = 0;
  std::unique_ptr<Event> event;
  uint32_t serverVersion = 0;
  bool wsaStarted = false;
};

class ClientPasv : public PasvSocket {
 public:
  // Resolves host (dotted or a name; all ones when it does not resolve) and
  // keeps both ports (host order in, network order kept).
  ClientPasv(const char* host, uint16_t cmdPortHost, uint16_t dataPortHost);
  ~ClientPasv() override;

  virtual int Init(uint32_t kind = CLIENT_KIND_PASV);

  // Password message (7, n, first, 0, second, 0); refused without sending when
  // both texts with their terminators need 69 bytes or more. True when the
  // recorder accepted; *value receives its u16.
  bool Pwd(const char* first, const char* second, uint16_t* value);
  // One send of the bytes; 0 for a null buffer.
  long SendRaw(const void* bytes, size_t count);
  // count, or -1 after shutting the command socket down when a receive fails.
  long RecvExact(void* buffer, size_t count);
  // 0x35 b1 b2 b3. True when the status byte was 1 (then allow/time are set).
  bool PtzCommand(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t* allow, uint16_t* time);
  // 0x36 b1..b4 from server version 6100 on, else the 0x35 form of b1..b3.
  bool PtzCommandEx(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t* allow, uint16_t* time);
  // 100 module pin: output trigger.
  bool IoRequest(uint8_t module, uint8_t pin, uint8_t* allow, uint16_t* time);
  // Sends "3, 0", shuts down and closes both sockets. Always true.
  bool Close();
  // Shuts both sockets down without closing them, so that a thread blocked
  // in an exchange returns; the owner closes them afterwards.
  void Shutdown();

 private:
  bool Exchange(const uint8_t* request, size_t count, void* reply, size_t replySize);
  bool PermissionReply(const uint8_t* request, size_t count, uint8_t* allow, uint16_t* time);
};

}  // namespace pallux
