/*
 * Opens a session's main TCP connection and reads the server's greeting. VsConnect stores the
 * caller's record, the narrowed host, port and user and the scrambled password in the state, and
 * connects with a bounded wait. It then has Send_GetDeviceTypeCmd fill state->identify under a
 * receive timeout. Every path returns 0, leaving errorCode and identify for the caller to read.
 */
#include "vs/connect.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dvr/socket_io.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "vs/encode_password.h"

namespace pallux {
namespace {

// The host text is cut to this many bytes even though rec.host holds 256; a 100-byte name keeps
// its first 80.
constexpr size_t NARROW_HOST_BYTES = 80;

void CopyNarrow(const std::u16string& wide, char* field, size_t fieldSize, size_t maxBytes) {
  const std::string narrow = WideToAnsi(wide);
  const size_t n = std::min({narrow.size(), maxBytes, fieldSize - 1});
  std::memcpy(field, narrow.data(), n);
  field[n] = '\0';
}

// The decimal value of the port text; 0 for anything that is not a port.
uint32_t ParsePort(const std::u16string& wide) {
  const std::string text = WideToAnsi(wide);
  if (text.empty()) return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  // A trailing non-digit or a value above 65535 gives 0: "8000" is 8000, while "80a" and "70000"
  // are 0.
  if (errno != 0 || *end != '\0' || v > 0xFFFF) return 0;
  return static_cast<uint32_t>(v);
}

}  // namespace

int Send_GetDeviceTypeCmd(VsConnectState* state, SocketHandle socket) {
  static const char* const kFailures[4] = {
      "(Send_GetDeviceTypeCmd) Receive init sync Fail %d!! \n",
      "Rece INIT_IDENTIFY size Error %d!! \n",
      "Rece INIT_IDENTIFY device id Error  %d!! \n",
      "Rece INIT_IDENTIFY device version Error  %d!! \n",
  };
  uint32_t* words[4] = {&state->identify.sync, &state->identify.size, &state->identify.dev_id,
                        &state->identify.version};
  for (int i = 0; i < 4; ++i) {
    // Words are read in field order, and a short read stops at once with that word's message;
    // words read before it stay in identify.
    if (RecvAll(socket, words[i], 4) != 4) {
      Trace(kFailures[i], errno);
      return 0;
    }
  }
  return state->identify.sync == VS_SYNC ? 1 : 0;
}

int VsConnect(VsConnectState* state, const ConnectRecord& record, const LoginTexts& login) {
  if (!state) return 0;
  // The record is copied before the open-socket check, so a refused call still overwrites
  // connectRecord.
  std::memmove(&state->connectRecord, &record, sizeof record);
  state->errorCode = VS_ERR_NONE;
  if (state->mainSocket.load() != INVALID_SOCKET_HANDLE) return 0;

  const SocketHandle s = SocketCreateTcp();
  state->mainSocket = s;
  ConnectRecord& rec = state->connectRecord;
  CopyNarrow(login.host, rec.host, sizeof rec.host, NARROW_HOST_BYTES);
  uint32_t address = InetAddr(rec.host);
  // A dotted address is used as it stands; anything else is looked up.
  if (address == INADDR_NONE_VALUE && !ResolveIPv4(rec.host, &address)) {
    Trace("Host not found\n");
    return 0;
  }
  rec.port = ParsePort(login.port);
  if (s == INVALID_SOCKET_HANDLE) {
    Trace("CMD SOCKET FAILE \n");
    state->errorCode = VS_ERR_NO_SOCKET;
    return 0;
  }
  // A port of 0 from ParsePort counts as a connect failure, and no connection is tried.
  if (rec.port == 0 || !SocketConnect(s, address, HostToNet16(static_cast<uint16_t>(rec.port)),
                                      VS_CONNECT_TIMEOUT_MS)) {
    Trace("Connect Fail \n");
    state->errorCode = VS_ERR_CONNECT;
    SocketClose(s);
    state->mainSocket = INVALID_SOCKET_HANDLE;
    return 0;
  }
  // Commands leave as three small writes; without this each waits for an ack.
  SocketSetNoDelay(s);
  CopyNarrow(login.user, rec.user, sizeof rec.user, sizeof rec.user - 1);
  char narrowPassword[sizeof rec.password];
  // Only the scrambled form reaches the record, and it holds at most 31 characters, because 31
  // pairs and a terminator fill the 64 bytes.
  CopyNarrow(login.password, narrowPassword, sizeof narrowPassword, sizeof narrowPassword - 1);
  EncodePassword(narrowPassword, rec.password, sizeof rec.password);

  SocketSetRecvTimeout(s, VS_GREETING_TIMEOUT_MS);
  SocketHandle greetingSocket = s;
  const int isVideoServer = Send_GetDeviceTypeCmd(state, greetingSocket);
  SocketSetRecvTimeout(s, 0);
  const INIT_IDENTIFY& id = state->identify;
  if (!isVideoServer) {
    Trace("Send_GetDeviceTypeCmd Fail!!\n");
    // For a server that is not a video server, errorCode stays 0 and the caller tells a DVR and
    // the other cases apart by identify.sync.
    state->errorCode = VS_ERR_NONE;
    return 0;
  }
  Trace("(SUCCESS) Send_GetDeviceTypeCmd dev_id:%d version:%d \n", static_cast<int>(id.dev_id),
        static_cast<int>(id.version));
  Trace("\tsync:%d size:%d\n", static_cast<int>(id.sync), static_cast<int>(id.size));
  // The video server's login continues from here; it is not part of this step.
  Trace("Video server login not available\n");
  return 0;
}

}  // namespace pallux
