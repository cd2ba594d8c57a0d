// The recorder's side channel: a command port and a data port beside the
// main port. A client connects to the command port, gets the version word,
// says its kind, gets a session id, connects the data port and sends that id
// there, and then gets "RDY". After that the command connection carries short
// requests (password, PTZ, output) each answered by a status byte and, when
// accepted, a few bytes of data.
//
// ServeCommand and ServeData run on connection threads of the server, one
// call per accepted connection; both return when the connection ends or
// `stop` becomes true (within about 200 ms), and never hold a wait unbounded.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/socket.h"
#include "sim/dvr/dvr_state.h"

namespace pallux::sim {

// How long a client may take between the steps of its greeting, or to
// finish a request it started.
constexpr uint32_t SIDE_STEP_TIMEOUT_MS = 5000;

class SideChannel {
 public:
  SideChannel(DvrState& state, const std::atomic<bool>& stop) : state_(state), stop_(stop) {}

  // Serves a command connection. Closes nothing: the caller owns `s`.
  void ServeCommand(SocketHandle s);
  // Takes the session id from a data connection and lends the socket to the
  // command connection of that session until that one ends. Returns true when
  // it was lent; either way the caller closes `s` afterwards.
  bool ServeData(SocketHandle s);
  // Wakes the waits of both so that they see `stop`.
  void Wake();

 private:
  void ServeRequests(SocketHandle s, int32_t sessionId);
  bool ServePassword(SocketHandle s, int32_t sessionId);
  // Waits for the data connection of a session; INVALID_SOCKET_HANDLE when
  // it did not come within SIDE_STEP_TIMEOUT_MS or `cmd` became readable.
  SocketHandle TakeDataSocket(SocketHandle cmd, int32_t sessionId);

  DvrState& state_;
  const std::atomic<bool>& stop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int32_t, SocketHandle> waiting_;  // data sockets not yet taken
  std::map<int32_t, bool> taken_;     // lent to their command connection
  std::map<int32_t, bool> released_;  // given back when it ended
};

}  // namespace pallux::sim
