// A bare DVR client for the simulator's tests: the command packets of the
// wire layer on a loopback socket, and textbook RSA for the login block.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "dvr/cmd_channel.h"
#include "dvr/socket_io.h"
#include "sim/dvr/dvr_opcodes.h"
#include "sim/dvr/dvr_server.h"
#include "sim/dvr/rsa_key.h"
#include "tests/support/fake_peer.h"

namespace pallux::test {

using namespace pallux::sim;

inline uint32_t ReadLe32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The 64-byte login block (name in 0-31, password in 32-63), each byte
// encrypted on its own as m^e mod n, 64 little-endian words.
inline Bytes EncryptLoginBlock(const std::string& user, const std::string& password, uint32_t n, uint32_t e) {
  uint8_t block[64] = {};
  std::memcpy(block, user.data(), std::min<size_t>(user.size(), 32));
  std::memcpy(block + 32, password.data(), std::min<size_t>(password.size(), 32));
  Bytes out;
  for (uint8_t m : block) {
    const Bytes w = Le32(RsaKey::PowMod(m, e, n));
    out.insert(out.end(), w.begin(), w.end());
  }
  return out;
}

// A simulator on free loopback ports, stopped by the destructor.
struct SimDvr {
  explicit SimDvr(DvrConfig config = {}) {
    if (config.rsaSeed == 0) config.rsaSeed = 12345;  // the same key in every run
    std::string error;
    server = DvrServer::Create(std::move(config), 0, 0, 0, &error);
    EXPECT_NE(server, nullptr) << error;
  }
  DvrPorts Ports() const { return server->Ports(); }
  bool Served(const std::string& fragment) const {
    for (const auto& line : server->State().Served()) {
      if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  std::unique_ptr<DvrServer> server;
};

class SimClient {
 public:
  explicit SimClient(uint16_t port) : channel_(std::make_unique<CmdChannel>()) {
    channel_->socket = SocketCreateTcp();
    connected_ = SocketConnect(channel_->socket, LoopbackAddress(), HostToNet16(port), 2000);
    // A test that goes wrong fails instead of hanging.
    SocketSetRecvTimeout(channel_->socket, 5000);
  }
  ~SimClient() { SocketClose(channel_->socket); }

  bool Connected() const { return connected_; }
  SocketHandle& Socket() { return channel_->socket; }
  CmdChannel& Channel() { return *channel_; }

  // The 16-byte identify block: sync, size, command port, data port.
  bool ReadIdentify(uint32_t words[4]) {
    uint8_t bytes[16];
    if (RecvAll(channel_->socket, bytes, 16) != 16) return false;
    for (int i = 0; i < 4; ++i) words[i] = ReadLe32(bytes + 4 * i);
    return true;
  }

  bool Send(uint32_t opcode, const Bytes& payload = {}) {
    return PackSendCmd(channel_.get(), opcode, static_cast<uint32_t>(payload.size()),
                       payload.empty() ? nullptr : payload.data()) == 1;
  }
  bool Recv() { return RecvCmdPkt(channel_.get()) == 1; }
  // Sends and receives the reply; false when either failed.
  bool Request(uint32_t opcode, const Bytes& payload = {}) { return Send(opcode, payload) && Recv(); }

  uint32_t Opcode() const { return channel_->RecvOpcode(); }
  uint32_t Length() const { return channel_->RecvLength(); }
  Bytes Payload() const { return Bytes(channel_->RecvPayload(), channel_->RecvPayload() + Length()); }
  uint32_t Word(size_t index) const {
    return index * 4 + 4 <= Length() ? ReadLe32(channel_->RecvPayload() + index * 4) : 0xDEADBEEF;
  }

  // Greeting, start, key and the encrypted block; the login reply's opcode,
  // or 0xFFFFFFFF when a step failed.
  uint32_t Login(const std::string& user, const std::string& password) {
    uint32_t identify[4];
    if (!ReadIdentify(identify) || !Request(OP_CMD_START) || !Request(OP_CMD_GET_KEY) || Length() < 8) {
      return 0xFFFFFFFF;
    }
    const uint32_t n = Word(0), e = Word(1);
    if (!Request(OP_CMD_SEND_ENCRYPTED_KEY, EncryptLoginBlock(user, password, n, e))) return 0xFFFFFFFF;
    return Opcode();
  }

 private:
  std::unique_ptr<CmdChannel> channel_;
  bool connected_ = false;
};

// Numbers as 4-byte little-endian payloads.
inline Bytes U32(uint32_t v) { return Le32(v); }
inline Bytes U32Pair(uint32_t a, uint32_t b) { return Cat({Le32(a), Le32(b)}); }

}  // namespace pallux::test
