// The connect step of a live session, up to the server's greeting: open the
// main TCP connection to host and port, keep the narrow connection data, and
// read the 16-byte identify block that tells the server kinds apart.
//
// Runs on the window thread, once per session. Every wait is bounded: the
// connect by VS_CONNECT_TIMEOUT_MS, the greeting by VS_GREETING_TIMEOUT_MS
// (the socket is left without a receive bound afterwards, as the protocols
// expect).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace pallux {

constexpr uint32_t VS_CONNECT_TIMEOUT_MS = 10000;
constexpr uint32_t VS_GREETING_TIMEOUT_MS = 10000;
// "OsTr" as the first word of a video server's greeting.
constexpr uint32_t VS_SYNC = 'O' | ('s' << 8) | ('T' << 16) | (static_cast<uint32_t>('r') << 24);

// Values of errorCode after a failed VsConnect.
constexpr int32_t VS_ERR_NONE = 0;        // look at identify.sync
constexpr int32_t VS_ERR_CONNECT = 2;     // "Connect Failed"
constexpr int32_t VS_ERR_LOGIN = 3;       // "Login Failed"
constexpr int32_t VS_ERR_NO_SOCKET = 4;   // "Connect Failed"

struct INIT_IDENTIFY {
  uint32_t sync = 0;
  uint32_t size = 0;
  uint32_t dev_id = 0;   // DVR: side-channel command port
  uint32_t version = 0;  // DVR: side-channel data port
};
static_assert(sizeof(INIT_IDENTIFY) == 16);

// The narrow copy of the connection data (424 bytes).
struct ConnectRecord {
  char host[256] = {};
  uint32_t port = 0;
  uint8_t unused1[8] = {};
  char user[64] = {};
  char password[64] = {};  // after the greeting: the scrambled form
  uint8_t unused2[28] = {};
};
static_assert(sizeof(ConnectRecord) == 424);
static_assert(offsetof(ConnectRecord, port) == 256);
static_assert(offsetof(ConnectRecord, user) == 268);
static_assert(offsetof(ConnectRecord, password) == 332);

// The session's part of the connect step.
struct VsConnectState {
  std::atomic<SocketHandle> mainSocket{INVALID_SOCKET_HANDLE};
  INIT_IDENTIFY identify;
  ConnectRecord connectRecord;
  int32_t errorCode = VS_ERR_NONE;
};

struct LoginTexts {
  std::u16string host;
  std::u16string port;
  std::u16string user;
  std::u16string password;
};

// Reads the four words of the greeting into state->identify. Returns 1 when
// they are a video server's ("OsTr"), 0 otherwise or when a read failed.
int Send_GetDeviceTypeCmd(VsConnectState* state, SocketHandle socket);

// Copies `record` over state->connectRecord, connects, stores host, port,
// user and the scrambled password, and reads the greeting. Returns 1 only
// when the server is a video server and its login succeeded; the video
// server login is not part of this step yet, so a video server's greeting
// also returns 0 with errorCode 0. On return 0, errorCode is VS_ERR_CONNECT
// (connect failed), VS_ERR_NO_SOCKET (no socket) or VS_ERR_NONE (the caller
// reads identify.sync: a DVR, a DVR with too many users, or nothing known).
// A socket already open refuses the call. The opened socket stays in
// state->mainSocket for the session to use and close.
int VsConnect(VsConnectState* state, const ConnectRecord& record, const LoginTexts& login);

}  // namespace pallux
