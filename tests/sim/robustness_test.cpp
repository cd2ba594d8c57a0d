// Clients that misbehave, several clients at once, and stopping with
// clients connected: the simulator keeps serving and stops in bounded time.
#include <gtest/gtest.h>

#include <thread>

#include "dvr/client_pasv.h"
#include "platform/time.h"
#include "tests/sim/stream_reader.h"

namespace pallux::test {
namespace {

bool StillServes(const SimDvr& dvr) {
  SimClient client(dvr.Ports().main);
  return client.Login("u", "p") == RESPOND_ACK;
}

TEST(SimDvrRobustness, HostileBytesEndOnlyThatConnection) {
  const Bytes hostile[] = {
      Cat({Le32(OP_CMD_GET_KEY), Le32(40952)}),            // length past the packet area
      Cat({Le32(OP_CMD_SEND_ENCRYPTED_KEY), Le32(0xFFFFFFFF)}),
      Cat({Le32(OP_CMD_START), Bytes{0x10, 0}}),           // header cut short, then closed
      Cat({Le32(OP_CMD_SELECT_CAMERA), Le32(100), Bytes(10, 0)}),  // payload cut short
      Bytes{0xFF},
  };
  SimDvr dvr;
  for (const Bytes& bytes : hostile) {
    {
      SimClient client(dvr.Ports().main);
      uint32_t identify[4];
      ASSERT_TRUE(client.ReadIdentify(identify));
      ASSERT_EQ(SendAll(client.Socket(), bytes.data(), bytes.size()), static_cast<long>(bytes.size()));
      SocketShutdown(client.Socket());  // the peer's half-close ends the cut ones at once
    }
    EXPECT_TRUE(StillServes(dvr)) << HexDump(bytes);
  }
  EXPECT_TRUE(dvr.Served("packet of 40952 bytes or more"));
}

// Well-framed packets with any opcode and any payload, after a login: each
// gets a reply (or the stream it asked for), and the server never falls over.
TEST(SimDvrRobustness, RandomPacketsAreAnsweredOrRefused) {
  SimDvr dvr;
  SimClient client(dvr.Ports().main);
  ASSERT_EQ(client.Login("u", "p"), RESPOND_ACK);
  uint32_t seed = 2026;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int i = 0; i < 120; ++i) {
    uint32_t opcode = next() % 64;
    if (opcode == OP_CMD_VIDEO_START) opcode = 99;  // a stream would not answer once
    Bytes payload(next() % 40);
    for (auto& b : payload) b = static_cast<uint8_t>(next());
    ASSERT_TRUE(client.Request(opcode, payload)) << i << " opcode " << opcode << "\n" << HexDump(payload);
    EXPECT_TRUE(client.Opcode() == RESPOND_ACK || client.Opcode() == opcode ||
                (opcode == OP_CMD_START && client.Opcode() == dvr.server->State().Config().version))
        << i << " opcode " << opcode;
  }
  EXPECT_TRUE(StillServes(dvr));
}

TEST(SimDvrRobustness, OversizeLengthIsAnsweredByClosing) {
  SimDvr dvr;
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  const Bytes bytes = Cat({Le32(OP_CMD_START), Le32(0x7FFFFFFF)});
  ASSERT_EQ(SendAll(client.Socket(), bytes.data(), bytes.size()), 8);
  uint8_t byte;
  EXPECT_EQ(RecvAll(client.Socket(), &byte, 1), -1);
}

TEST(SimDvrRobustness, ClientLeavingMidStreamDoesNotDisturbTheNext) {
  SimDvr dvr;
  for (int round = 0; round < 3; ++round) {
    SimClient client(dvr.Ports().main);
    ASSERT_EQ(client.Login("u", "p"), RESPOND_ACK);
    ASSERT_TRUE(client.Send(OP_CMD_VIDEO_START));
    StreamFrame frame;
    ASSERT_TRUE(ReadFrame(client, &frame)) << round;
  }
  EXPECT_TRUE(StillServes(dvr));
}

TEST(SimDvrRobustness, TwoClientsStreamAtOnce) {
  DvrConfig config;
  config.audioCameras = {};
  SimDvr dvr(config);
  auto watch = [&](uint32_t camera, int* frames) {
    SimClient client(dvr.Ports().main);
    if (client.Login("u", "p") != RESPOND_ACK) return;
    if (!client.Request(OP_CMD_SELECT_CAMERA, U32(camera)) || !client.Send(OP_CMD_VIDEO_START)) return;
    StreamFrame frame;
    while (*frames < 10 && ReadFrame(client, &frame)) ++*frames;
  };
  int first = 0, second = 0;
  std::thread a(watch, 0, &first);
  std::thread b(watch, 1, &second);
  a.join();
  b.join();
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 10);
}

// Side-channel connections beyond what the users may hold are closed at
// once, and their places come back when the clients leave.
TEST(SimDvrRobustness, SideChannelFloodIsBounded) {
  DvrConfig config;
  config.maxUsers = 1;  // four side connections
  SimDvr dvr(config);
  std::vector<std::unique_ptr<SimClient>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<SimClient>(dvr.Ports().cmd));
    uint8_t version[4];
    ASSERT_EQ(RecvAll(held.back()->Socket(), version, 4), 4) << i;
  }
  {
    SimClient extra(dvr.Ports().cmd);
    uint8_t byte;
    EXPECT_EQ(RecvAll(extra.Socket(), &byte, 1), -1);
  }
  held.clear();
  bool ready = false;
  for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
    ClientPasv pasv("127.0.0.1", dvr.Ports().cmd, dvr.Ports().data);
    ready = pasv.Init() == 1;
    if (!ready) Sleep(100);
  }
  EXPECT_TRUE(ready);
}

TEST(SimDvrRobustness, StopEndsStreamingIdleAndSideConnections) {
  SimDvr dvr;
  SimClient streaming(dvr.Ports().main);
  ASSERT_EQ(streaming.Login("u", "p"), RESPOND_ACK);
  ASSERT_TRUE(streaming.Send(OP_CMD_VIDEO_START));
  SimClient idle(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(idle.ReadIdentify(identify));
  ClientPasv pasv("127.0.0.1", dvr.Ports().cmd, dvr.Ports().data);
  ASSERT_EQ(pasv.Init(), 1);
  StreamFrame frame;
  ASSERT_TRUE(ReadFrame(streaming, &frame));

  std::thread stopper([&] { dvr.server->Stop(); });
  // Each client sees its connection end (not its 5 s receive bound).
  while (ReadFrame(streaming, &frame)) {
  }
  uint8_t byte;
  EXPECT_EQ(RecvAll(idle.Socket(), &byte, 1), -1);
  EXPECT_EQ(pasv.RecvExact(&byte, 1), -1);
  stopper.join();
  SimClient late(dvr.Ports().main);
  EXPECT_FALSE(late.Connected());
}

}  // namespace
}  // namespace pallux::test
