/*
 * Tests ClientPasv against loopback fakes of the recorder's side channel. SidePeer scripts the
 * command port's handshake (version word out, 4-byte client kind in, session id out, then a ready
 * text and an optional continuation) and records the data port's first four bytes. Ready adds a
 * client that has already passed Init, and its Requests returns what the command port got after
 * the kind word. The cases cover Init's results, Pwd's length limit, the PTZ form chosen by
 * version, replies, Close and a Shutdown from another thread.
 */
#include "dvr/client_pasv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "tests/dvr/wire_test_util.h"

namespace pallux::test {
namespace {

// The recorder's side channel: a command port that greets and a data port
// that takes the session id; `then` continues the command conversation.
struct SidePeer {
  // A negative session id ends the command conversation before the ready text, which is how Init's
  // -1 path is reached. The handlers write kind and dataHello, so tests read those only after
  // WaitDone.
  SidePeer(uint32_t version, int32_t sessionId, const std::string& ready,
           std::function<void(PeerConnection&)> then = nullptr)
      : cmd([=, this](PeerConnection& c) {
          c.Send(Le32(version));
          kind = c.Read(4);
          c.Send(Le32(static_cast<uint32_t>(sessionId)));
          if (sessionId < 0) return;
          c.Send(Text(ready));
          if (then) then(c);
          c.ReadUntilQuiet(300);
        }),
        data([this](PeerConnection& c) {
          dataHello = c.Read(4);
          c.ReadUntilQuiet(300);
        }) {}

  std::unique_ptr<ClientPasv> Client() {
    return std::make_unique<ClientPasv>("127.0.0.1", cmd.Port(), data.Port());
  }

  // These are declared before cmd and data, so they exist before either handler can run and are
  // destroyed only after both peers.
  Bytes kind;
  Bytes dataHello;
  FakePeer cmd;
  FakePeer data;
};

TEST(ClientPasvInit, GreetsBothPortsAndIsReadyOnRdy) {
  // Four bytes, "RDY" plus its terminating zero. "RDYX" below has the same length but a different
  // value, and makes Init return 0.
  SidePeer peer(8330, 77, std::string("RDY", 4));
  auto client = peer.Client();
  EXPECT_EQ(client->Init(), 1);
  EXPECT_EQ(client->ServerVersion(), 8330u);
  EXPECT_EQ(client->SessionId(), 77);
  EXPECT_TRUE(client->DataConnected());
  client->Close();
  ASSERT_TRUE(peer.cmd.WaitDone(5000));
  ASSERT_TRUE(peer.data.WaitDone(5000));
  EXPECT_EQ(peer.kind, Le32(CLIENT_KIND_PASV));
  EXPECT_EQ(peer.dataHello, Le32(77));
}

TEST(ClientPasvInit, OtherReadyBytesGiveZeroWithBothSocketsOpen) {
  SidePeer peer(8330, 3, "RDYX");
  auto client = peer.Client();
  EXPECT_EQ(client->Init(), 0);
  EXPECT_NE(client->CmdSocket(), INVALID_SOCKET_HANDLE);
  EXPECT_TRUE(client->DataConnected());
}

TEST(ClientPasvInit, NegativeSessionIdFails) {
  SidePeer peer(8330, -1, "RDY");
  EXPECT_EQ(peer.Client()->Init(), -1);
}

TEST(ClientPasvInit, UnreachableDataPortFails) {
  uint16_t freePort = 0;
  // Listening on port 0 yields a free port number, and closing it at once leaves nobody listening
  // there.
  SocketClose(SocketListen(LoopbackAddress(), 0, &freePort));  // a port nobody listens on
  FakePeer cmd([](PeerConnection& c) {
    c.Send(Le32(8330));
    c.Read(4);
    c.Send(Le32(1));
    c.ReadUntilQuiet(300);
  });
  ClientPasv client("127.0.0.1", cmd.Port(), freePort);
  EXPECT_EQ(client.Init(), -1);
  EXPECT_FALSE(client.DataConnected());
}

TEST(ClientPasvInit, RunsOnlyOnce) {
  SidePeer peer(8330, 1, std::string("RDY", 4));
  auto client = peer.Client();
  ASSERT_EQ(client->Init(), 1);
  EXPECT_EQ(client->Init(), -1);
}

TEST(ClientPasvInit, UnresolvableHostFailsWithoutConnecting) {
  // Names under .invalid never resolve, so Init fails on resolution and ports 1 and 2 are never
  // reached.
  ClientPasv client("no-such-host.invalid", 1, 2);
  EXPECT_EQ(client.Init(), -1);
}

// A client that finished Init against a peer running `then` afterwards.
struct Ready {
  explicit Ready(std::function<void(PeerConnection&)> then, uint32_t version = 8330)
      : peer(version, 5, std::string("RDY", 4), std::move(then)), client(peer.Client()) {
    EXPECT_EQ(client->Init(), 1);
  }
  // Bytes the command port received after the greeting (kind word excluded).
  Bytes Requests() {
    client->Shutdown();
    EXPECT_TRUE(peer.cmd.WaitDone(5000));
    const Bytes all = peer.cmd.Received();
    return Bytes(all.begin() + 4, all.end());
  }
  SidePeer peer;
  std::unique_ptr<ClientPasv> client;
};

TEST(ClientPasvPwd, LongestPairIsSentWhole) {
  // 33 plus 33 characters is the largest pair accepted. With their terminators they make 68
  // payload bytes after the head 7, 68, so the peer reads 70. The reply is status 1 followed by
  // 0x1234 little-endian.
  const std::string a(33, 'a'), b(33, 'b');
  Ready r([](PeerConnection& c) {
    c.Read(70);
    c.Send({1, 0x34, 0x12});
  });
  uint16_t value = 0;
  EXPECT_TRUE(r.client->Pwd(a.c_str(), b.c_str(), &value));
  EXPECT_EQ(value, 0x1234);
  const Bytes expected = Cat({{7, 68}, Text(a, true), Text(b, true)});
  const Bytes got = r.Requests();
  EXPECT_EQ(got, expected) << HexDump(got);
}

TEST(ClientPasvPwd, OneCharacterMoreIsRefusedUnsent) {
  // One more character makes 69 payload bytes. Pwd refuses before sending anything and leaves
  // value untouched.
  const std::string a(34, 'a'), b(33, 'b');
  Ready r(nullptr);
  uint16_t value = 0xBEEF;
  EXPECT_FALSE(r.client->Pwd(a.c_str(), b.c_str(), &value));
  EXPECT_EQ(value, 0xBEEF);
  EXPECT_TRUE(r.Requests().empty());
}

TEST(ClientPasvPwd, RefusalStatusIsFalse) {
  Ready r([](PeerConnection& c) {
    c.Read(8);
    c.Send({0});
  });
  uint16_t value = 0;
  EXPECT_FALSE(r.client->Pwd("adm", "pw", &value));
}

struct PtzCase {
  const char* name;
  uint32_t version;
  Bytes request;
};

class PtzForm : public ::testing::TestWithParam<PtzCase> {};

// Versions below 6100 get the three-argument form with head byte 0x35, and later ones the
// four-argument form 0x36. The reply 1, 1, 0x2C, 0x01 yields allow 1 and time 0x012C, which is
// 300.
TEST_P(PtzForm, PtzCommandExPicksTheFormByServerVersion) {
  const PtzCase& c = GetParam();
  Ready r(
      [&](PeerConnection& conn) {
        conn.Read(c.request.size());
        conn.Send({1, 1, 0x2C, 0x01});
      },
      c.version);
  uint8_t allow = 0;
  uint16_t time = 0;
  EXPECT_TRUE(r.client->PtzCommandEx(0x11, 0x22, 0x33, 0x44, &allow, &time));
  EXPECT_EQ(allow, 1);
  EXPECT_EQ(time, 300);
  EXPECT_EQ(r.Requests(), c.request);
}

INSTANTIATE_TEST_SUITE_P(Versions, PtzForm,
                         ::testing::Values(PtzCase{"v6099_short", 6099, {0x35, 0x11, 0x22, 0x33}},
                                           PtzCase{"v6100_long", 6100, {0x36, 0x11, 0x22, 0x33, 0x44}},
                                           PtzCase{"v8330_long", 8330, {0x36, 0x11, 0x22, 0x33, 0x44}}),
                         CaseName());

// IoRequest sends 100, 2, 5 and reads allow 0 and time 0x03E8, which is 1000. PtzCommand then
// sends 0x35, 0, 0, 3, gets only status 0, and returns false.
TEST(ClientPasvRequests, OutputRequestAndRefusal) {
  Ready r([](PeerConnection& c) {
    c.Read(3);
    c.Send({1, 0, 0xE8, 0x03});
    c.Read(4);
    c.Send({0});  // refused: no data follows
  });
  uint8_t allow = 9;
  uint16_t time = 0;
  EXPECT_TRUE(r.client->IoRequest(2, 5, &allow, &time));
  EXPECT_EQ(allow, 0);
  EXPECT_EQ(time, 1000);
  EXPECT_FALSE(r.client->PtzCommand(0, 0, 3, &allow, &time));
  EXPECT_EQ(r.Requests(), (Bytes{100, 2, 5, 0x35, 0, 0, 3}));
}

TEST(ClientPasvRequests, CloseSaysGoodbyeAndClosesBothSockets) {
  Ready r(nullptr);
  // Close sends 3, 0 on the command port and closes both sockets, and a second Close still returns
  // true.
  EXPECT_TRUE(r.client->Close());
  EXPECT_EQ(r.client->CmdSocket(), INVALID_SOCKET_HANDLE);
  ASSERT_TRUE(r.peer.cmd.WaitDone(5000));
  const Bytes all = r.peer.cmd.Received();
  EXPECT_EQ(Bytes(all.begin() + 4, all.end()), (Bytes{3, 0}));
  EXPECT_TRUE(r.client->Close()) << "closing twice is harmless";
}

// The peer sends two of the four wanted bytes and closes. RecvExact must return -1 on the close
// rather than after a timeout, and a later send reports 0.
TEST(ClientPasvRequests, RecvExactFailsAtOnceWhenThePeerCloses) {
  Ready r([](PeerConnection& c) {
    c.Send({1, 2});
    c.Close();
  });
  uint8_t buf[4];
  const uint32_t start = GetTickCount();
  EXPECT_EQ(r.client->RecvExact(buf, 4), -1);
  EXPECT_LT(TicksSince(start), 4000u);
  EXPECT_EQ(r.client->SendRaw(nullptr, 3), 0);
}

// The peer never replies, so Shutdown after 100 ms must end the blocked PtzCommand well before the
// peer's 3-second quiet limit.
TEST(ClientPasvRequests, ShutdownFromAnotherThreadEndsABlockedExchange) {
  Ready r([](PeerConnection& c) { c.ReadUntilQuiet(3000); });  // never answers
  std::thread stopper([&] {
    Sleep(100);
    r.client->Shutdown();
  });
  uint8_t allow = 0;
  uint16_t time = 0;
  const uint32_t start = GetTickCount();
  EXPECT_FALSE(r.client->PtzCommand(0, 0, 1, &allow, &time));
  EXPECT_LT(TicksSince(start), 2000u);
  stopper.join();
}

}  // namespace
}  // namespace pallux::test
