// One client on the recorder's main port: the greeting, the login with the
// key exchange, the module and camera requests, the user commands and the
// live stream. Requests before a successful login, requests with too short a
// payload, and unknown opcodes are refused (their opcode echoed without
// payload); a packet that announces 40952 bytes or more, a peer that closes,
// or a packet left unfinished for RECV_PACKET_TIMEOUT_MS ends the connection.
//
// Serve() runs on the connection's own thread and returns within ~200 ms of
// `stop` becoming true.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "dvr/cmd_channel.h"
#include "sim/dvr/dvr_state.h"
#include "sim/dvr/live_stream.h"

namespace pallux::sim {

constexpr uint32_t RECV_PACKET_TIMEOUT_MS = 10000;
constexpr uint32_t LOGIN_BLOCK_WORDS = 64;

class DvrConnection {
 public:
  // `number` names the connection in the log; the ports go into the greeting.
  DvrConnection(DvrState& state, const std::atomic<bool>& stop, int number, uint16_t cmdPort, uint16_t dataPort);

  // Serves the client on `s` until it leaves. With `admitted` false the
  // client only gets the too-many-users greeting. The caller closes `s`.
  void Serve(SocketHandle s, bool admitted);

 private:
  // False when the connection must end.
  bool ServePacket();
  bool Reply(uint32_t opcode, const void* payload, uint32_t length);
  bool Refuse(uint32_t opcode, const char* why);
  bool Ack(const void* payload = nullptr, uint32_t length = 0) { return Reply(RESPOND_ACK, payload, length); }
  bool ServeLogin(const uint8_t* payload, uint32_t length);
  bool ServeModuleRequest(uint32_t opcode, const uint8_t* payload, uint32_t length);
  bool ServeSelectCamera(uint32_t code);
  bool ServeRecord(uint32_t opcode);
  void Log(const std::string& text);

  DvrState& state_;
  const std::atomic<bool>& stop_;
  const std::string who_;
  const uint16_t cmdPort_;
  const uint16_t dataPort_;
  std::unique_ptr<CmdChannel> channel_;
  bool loggedIn_ = false;
  bool selected_ = false;
  ViewSettings view_;
  uint32_t framesSent_ = 0;
};

}  // namespace pallux::sim
