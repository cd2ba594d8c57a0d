/*
 * Pairs each side-channel command connection with a data connection by session id. The command
 * thread sends the version, reads the kind, hands out an id, and waits in TakeDataSocket for a
 * data connection bearing that id. It then sends READY and serves one-byte requests. A data thread
 * that brings the id parks its socket in waiting_, waits for taken_, then stays blocked until
 * released_ shows the command side is done. mutex_ guards all three maps, and changed_ signals
 * each change to them. Wake lets a stop reach every waiter.
 */
#include "sim/dvr/side_channel.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "dvr/socket_io.h"
#include "sim/dvr/dvr_opcodes.h"

namespace pallux::sim {
namespace {

// Poll slice that bounds how late stop_ is seen between requests.
constexpr uint32_t kPollMs = 200;
// Sent little-endian as the last two bytes of an accepted rights reply.
constexpr uint16_t kRightsTime = 60;  // the time word of PTZ and output replies
constexpr uint8_t kReady[4] = {'R', 'D', 'Y', 0};

bool SendLe32(SocketHandle& s, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  return SendAll(s, b, 4) == 4;
}

bool RecvLe32(SocketHandle& s, uint32_t* v) {
  uint8_t b[4];
  if (RecvAll(s, b, 4) != 4) return false;
  *v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  return true;
}

// Status byte 1 with allow flag and time, or status 0 alone.
bool SendRights(SocketHandle& s, bool accepted, bool allow) {
  // A refusal is a single 0 byte, with no allow flag or time.
  if (!accepted) {
    const uint8_t refused = 0;
    return SendAll(s, &refused, 1) == 1;
  }
  // An accepted reply with allow set is {1, 1, 60, 0}.
  const uint8_t reply[4] = {1, static_cast<uint8_t>(allow ? 1 : 0), static_cast<uint8_t>(kRightsTime & 0xFF),
                            static_cast<uint8_t>(kRightsTime >> 8)};
  return SendAll(s, reply, sizeof reply) == sizeof reply;
}

// Used only in log lines; unnamed codes log as ACTION.
const char* PtzActionName(uint8_t code) {
  switch (code) {
    case 0: return "RIGHTS";
    case 1: return "LEFT";
    case 2: return "RIGHT";
    case 3: return "UP";
    case 4: return "DOWN";
    case 5: return "ZOOM_IN";
    case 6: return "ZOOM_OUT";
    case 7: return "HOME";
    case 8: return "AUTO";
    case 9: return "NEAR";
    case 10: return "FAR";
    case 14: return "PRESET";
    case 16: return "AUTO_FOCUS";
    default: return "ACTION";
  }
}

}  // namespace

void SideChannel::ServeCommand(SocketHandle s) {
  SocketSetRecvTimeout(s, SIDE_STEP_TIMEOUT_MS);
  SocketSetSendTimeout(s, SIDE_STEP_TIMEOUT_MS);
  uint32_t kind = 0;
  // Each step is bounded by the step timeouts set above, so a silent client cannot hold the
  // thread.
  if (!SendLe32(s, state_.Config().version) || !RecvLe32(s, &kind)) return;
  // An id is taken only after the client has named its kind.
  const int32_t sessionId = state_.NextSessionId();
  if (!SendLe32(s, static_cast<uint32_t>(sessionId))) return;
  // Blocks for up to SIDE_STEP_TIMEOUT_MS, or less if the client closes or sends early on this
  // connection.
  SocketHandle data = TakeDataSocket(s, sessionId);
  if (data == INVALID_SOCKET_HANDLE) {
    state_.Log("pasv#" + std::to_string(sessionId) + " no data connection, closed");
    return;
  }
  state_.Log("pasv#" + std::to_string(sessionId) + " READY kind=" + std::to_string(kind));
  if (SendAll(s, kReady, sizeof kReady) == sizeof kReady) ServeRequests(s, sessionId);
  // Shutting down the data socket shows the client that the session ended.
  SocketShutdown(data);
  std::lock_guard lock(mutex_);
  // Set even when READY failed. The data thread waits for this entry before it clears the
  // session's bookkeeping.
  released_[sessionId] = true;
  changed_.notify_all();
}

// True only when the socket was lent to a command connection and later released. False for a
// duplicate id, a read failure, or when no command connection took it in time.
bool SideChannel::ServeData(SocketHandle s) {
  SocketSetRecvTimeout(s, SIDE_STEP_TIMEOUT_MS);
  uint32_t id = 0;
  if (!RecvLe32(s, &id)) return false;
  const int32_t sessionId = static_cast<int32_t>(id);
  std::unique_lock lock(mutex_);
  if (waiting_.count(sessionId) != 0) return false;  // a second data connection for one session
  waiting_[sessionId] = s;
  changed_.notify_all();
  // The predicate also ends the wait on stop, so taken_ is checked again to tell the two cases
  // apart.
  const bool taken = changed_.wait_for(lock, std::chrono::milliseconds(SIDE_STEP_TIMEOUT_MS),
                                       [&] { return taken_.count(sessionId) != 0 || stop_.load(); }) &&
                     taken_.count(sessionId) != 0;
  if (!taken) {
    // Removing the entry under the lock means TakeDataSocket can no longer take a socket that is
    // being given up.
    waiting_.erase(sessionId);
    return false;
  }
  // Lent: wait while the command connection lives (it ends on stop too).
  changed_.wait(lock, [&] { return released_.count(sessionId) != 0 || stop_.load(); });
  taken_.erase(sessionId);
  released_.erase(sessionId);
  return true;
}

void SideChannel::Wake() {
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

// waited grows by 100 on every wake, including wakes caused by other sessions. The real wait is
// therefore at most SIDE_STEP_TIMEOUT_MS and may be shorter.
SocketHandle SideChannel::TakeDataSocket(SocketHandle cmd, int32_t sessionId) {
  constexpr uint32_t kSliceMs = 100;
  std::unique_lock lock(mutex_);
  for (uint32_t waited = 0; waiting_.count(sessionId) == 0; waited += kSliceMs) {
    // Give up on stop, after the bound, or when the client closed (or spoke
    // out of turn) on its command connection.
    if (stop_.load() || waited >= SIDE_STEP_TIMEOUT_MS || SocketWaitReadable(cmd, 0)) return INVALID_SOCKET_HANDLE;
    changed_.wait_for(lock, std::chrono::milliseconds(kSliceMs));
  }
  const SocketHandle data = waiting_[sessionId];
  waiting_.erase(sessionId);
  // The taken_ entry is what releases ServeData from its first wait.
  taken_[sessionId] = true;
  changed_.notify_all();
  return data;
}

// Requests are one byte followed by a fixed number of bytes per kind. A bad read ends the session,
// because the stream cannot be realigned.
void SideChannel::ServeRequests(SocketHandle s, int32_t sessionId) {
  const std::string who = "pasv#" + std::to_string(sessionId);
  while (!stop_.load()) {
    // Waiting in short slices lets the loop notice stop_ even while the client is silent.
    if (!SocketWaitReadable(s, kPollMs)) continue;
    uint8_t command = 0;
    if (RecvAll(s, &command, 1) != 1) return;  // closed, or a read that timed out
    uint8_t b[4] = {};
    switch (command) {
      case PASV_CMD_PASSWORD:
        if (!ServePassword(s, sessionId)) return;
        break;
      case PASV_CMD_PTZ:
      case PASV_CMD_PTZ_LONG: {
        // The short form carries 3 bytes and the long form 4.
        const size_t count = command == PASV_CMD_PTZ ? 3 : 4;
        if (RecvAll(s, b, count) != static_cast<long>(count)) return;
        // Bytes: action, parameter, camera (and speed in the long form).
        const bool allow = state_.HasPtz(b[2]);
        char line[128];
        std::snprintf(line, sizeof line, "%s PTZ %s param=%u camera=%u speed=%u allow=%d", who.c_str(),
                      PtzActionName(b[0]), b[1], b[2], count == 4 ? b[3] : 0u, allow ? 1 : 0);
        state_.Log(line);
        if (!SendRights(s, true, allow)) return;
        break;
      }
      case PASV_CMD_OUTPUT: {
        if (RecvAll(s, b, 2) != 2) return;
        const int modules = state_.Config().moduleCount;
        const bool haveOutputs = modules > 0 && state_.Config().outputsPerModule > 0;
        char line[128];
        // Two zero bytes ask only whether outputs may be used.
        if (b[0] == 0 && b[1] == 0) {
          std::snprintf(line, sizeof line, "%s OUTPUT RIGHTS allow=%d", who.c_str(), haveOutputs ? 1 : 0);
          state_.Log(line);
          if (!SendRights(s, true, haveOutputs)) return;
          break;
        }
        // A trigger names module - 1 and output + 30.
        const int module = b[0] + 1;
        const int output = b[1] - 30;
        const bool valid = module <= modules && output >= 1 && output <= state_.Config().outputsPerModule;
        // A refused trigger leaves every counter unchanged and logs a count of 0.
        const uint32_t count = valid ? state_.TriggerOutput(module - 1, output - 1) : 0;
        std::snprintf(line, sizeof line, "%s OUTPUT module=%d output=%d %s (%u)", who.c_str(), module, output,
                      valid ? "pulsed" : "refused", count);
        state_.Log(line);
        // A refused trigger gets the single 0 byte, even when outputs exist.
        if (!SendRights(s, valid, haveOutputs)) return;
        break;
      }
      case PASV_CMD_CLOSE:
        // CLOSE carries one byte, which is read and ignored.
        RecvAll(s, b, 1);
        state_.Log(who + " CLOSE");
        return;
      default: {
        // Requests carry no length, so an unknown one cannot be skipped.
        char line[96];
        std::snprintf(line, sizeof line, "%s unknown request %u, closed", who.c_str(), command);
        state_.Log(line);
        return;
      }
    }
  }
}

bool SideChannel::ServePassword(SocketHandle s, int32_t sessionId) {
  uint8_t n = 0;
  if (RecvAll(s, &n, 1) != 1) return false;
  // n is at most 255, so the zeroed 256-byte body always has room.
  char body[256] = {};
  if (n != 0 && RecvAll(s, body, n) != n) return false;
  // Body: scrambled password, 0, user name, 0 (all within n bytes).
  const size_t firstLength = strnlen(body, n);
  // The first string must end with a NUL inside the n bytes. For example, n = 10 with
  // "6363\0bob\0" gives lengths 4 and 3, and 4 + 1 + 3 = 8 < 10, so it is well formed. An n of 0
  // is always malformed.
  bool wellFormed = firstLength < n;
  std::string first(body, firstLength);
  std::string second;
  if (wellFormed) {
    const size_t secondLength = strnlen(body + firstLength + 1, n - firstLength - 1);
    wellFormed = firstLength + 1 + secondLength < n;
    second.assign(body + firstLength + 1, secondLength);
  }
  bool accepted = false;
  if (wellFormed) {
    const auto& users = state_.Config().users;
    // With no configured users, any well-formed request is accepted.
    accepted = users.empty();
    for (const auto& u : users) {
      // The configured password is encoded here and compared with the form the client sent.
      if (u.name == second && EncodePassword(u.password) == first) accepted = true;
    }
  }
  state_.Log("pasv#" + std::to_string(sessionId) + " PASSWORD user=" + second +
             (accepted ? " accepted" : wellFormed ? " refused" : " malformed"));
  // A refusal is one 0 byte and returns true, so the session goes on serving requests.
  if (!accepted) {
    const uint8_t refused = 0;
    return SendAll(s, &refused, 1) == 1;
  }
  const uint8_t reply[3] = {1, 1, 0};  // the u16: 1, the rights level of every user here
  return SendAll(s, reply, sizeof reply) == sizeof reply;
}

}  // namespace pallux::sim
