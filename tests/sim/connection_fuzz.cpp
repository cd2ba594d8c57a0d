// Any bytes on the simulator's main port, before or after a login: the
// server answers, refuses or closes, and never crashes or overruns.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvr/socket_io.h"
#include "platform/socket.h"
#include "sim/dvr/dvr_server.h"
#include "sim/dvr/rsa_key.h"
#include "sim/dvr/send_packet.h"
#include "util/byte_order.h"

namespace {

using namespace pallux;

sim::DvrServer* Server() {
  static std::unique_ptr<sim::DvrServer> server = [] {
    sim::DvrConfig config;
    config.rsaSeed = 7;
    config.fps = 60;
    config.cameraCount = 20;
    config.absentCameras = {3};
    std::string error;
    return sim::DvrServer::Create(config, 0, 0, 0, &error);
  }();
  return server.get();
}

// Start, key and a login block of zero bytes (any login passes here), each
// packet in one send.
bool LogIn(SocketHandle& s) {
  uint8_t reply[16];
  for (uint32_t opcode : {0u, 13u}) {
    std::vector<uint8_t> packet;
    if (!sim::AppendPacket(&packet, opcode, nullptr, 0) || !sim::SendWire(s, packet) || RecvAll(s, reply, 8) != 8)
      return false;
    const uint32_t length = ReadLe32(reply + 4);
    if (length > sizeof reply || RecvAll(s, reply, length) != static_cast<long>(length)) return false;
  }
  const sim::RsaKey& key = Server()->State().Key();
  uint8_t block[256];
  for (size_t i = 0; i < sizeof block; i += 4) WriteLe32(block + i, sim::RsaKey::PowMod(0, key.e(), key.n()));
  std::vector<uint8_t> login;
  return sim::AppendPacket(&login, 6, block, sizeof block) && sim::SendWire(s, login) && RecvAll(s, reply, 8) == 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::DvrServer* server = Server();
  if (server == nullptr) return 0;
  SocketHandle s = SocketCreateTcp();
  if (!SocketConnect(s, LoopbackAddress(), HostToNet16(server->Ports().main), 2000)) {
    SocketClose(s);
    return 0;
  }
  SocketSetRecvTimeout(s, 2000);
  uint8_t identify[16];
  const bool greeted = RecvAll(s, identify, sizeof identify) == sizeof identify;
  // The first byte chooses between a stranger and a logged-in client.
  if (greeted && size > 0 && (data[0] & 1) != 0 && LogIn(s)) {
    ++data, --size;
  }
  if (greeted && size > 0) SendAll(s, data, size);
  // Take what the server says for a moment (a stream would go on), then leave.
  uint8_t sink[4096];
  for (int reads = 0; reads < 64 && SocketWaitReadable(s, 5) && SocketRecv(s, sink, sizeof sink) > 0; ++reads) {
  }
  SocketClose(s);
  return 0;
}
