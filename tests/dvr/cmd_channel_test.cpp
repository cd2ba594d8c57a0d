/*
 * Tests command-packet framing: a little-endian opcode word, a length word, then the payload.
 * PackSendCmd and RecvCmdPkt each drive an opcode, length and payload step machine kept in
 * CmdChannel. The tests therefore check both the wire bytes and the step left after success,
 * refusal or a peer closing. Payloads up to 40951 bytes pass, and 40952 is refused in both
 * directions.
 */
#include "dvr/cmd_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dvr/socket_io.h"
#include "tests/dvr/wire_test_util.h"

namespace pallux::test {
namespace {

Bytes Packet(uint32_t opcode, const Bytes& payload) {
  return Cat({Le32(opcode), Le32(static_cast<uint32_t>(payload.size())), payload});
}

Bytes Filled(size_t n) {
  Bytes b(n);
  // Counting modulo 251 keeps the pattern out of step with 256-byte boundaries, so a dropped or
  // shifted byte changes the comparison.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 251);
  return b;
}

// A channel connected to a peer; the channel is large, so it lives on the heap.
struct Connected {
  explicit Connected(FakePeer::Handler h) : peer(std::move(h)) { channel->socket = ConnectTo(peer); }
  ~Connected() { SocketClose(channel->socket); }
  FakePeer peer;
  std::unique_ptr<CmdChannel> channel = std::make_unique<CmdChannel>();
};

struct SendCase {
  const char* name;
  uint32_t opcode;
  size_t length;
  int result;
};

class PackSendCmdCase : public ::testing::TestWithParam<SendCase> {};

TEST_P(PackSendCmdCase, PutsExactlyTheFramedPacketOnTheWire) {
  const SendCase& c = GetParam();
  const Bytes payload = Filled(c.length);
  Connected link([](PeerConnection& conn) { conn.ReadUntilQuiet(300); });
  EXPECT_EQ(PackSendCmd(link.channel.get(), c.opcode, static_cast<uint32_t>(c.length), payload.data()), c.result);
  SocketShutdown(link.channel->socket);
  ASSERT_TRUE(link.peer.WaitDone(5000));
  // A refused send writes nothing and leaves the send machine at its opcode step, while a
  // successful one ends at CMD_STEP_COMPLETE.
  const Bytes expected = c.result ? Packet(c.opcode, payload) : Bytes{};
  const Bytes got = link.peer.Received();
  EXPECT_EQ(got, expected) << "got:\n" << HexDump(got, 64) << "expected:\n" << HexDump(expected, 64);
  EXPECT_EQ(link.channel->send.step, static_cast<uint32_t>(c.result ? CMD_STEP_COMPLETE : CMD_STEP_OPCODE));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PackSendCmdCase,
                         ::testing::Values(SendCase{"empty", 5, 0, 1}, SendCase{"text", 14, 3, 1},
                                           SendCase{"largest", 0x1234, 40951, 1},
                                           SendCase{"first_refused", 7, 40952, 0},
                                           SendCase{"far_too_long", 7, 100000, 0}),
                         CaseName());

TEST(PackSendCmd, RefusesMissingChannelAndNullPayload) {
  auto channel = std::make_unique<CmdChannel>();
  EXPECT_EQ(PackSendCmd(nullptr, 1, 0, nullptr), 0);
  EXPECT_EQ(PackSendCmd(channel.get(), 1, 4, nullptr), 0);
}

// The payload pointer lies inside the channel's own send area, and the packet must still come out
// intact.
TEST(PackSendCmd, SendsAPayloadThatAlreadyLiesInTheSendArea) {
  Connected link([](PeerConnection& conn) { conn.Read(8 + 4); });
  std::memcpy(link.channel->SendPayload(), "ping", 4);
  ASSERT_EQ(PackSendCmd(link.channel.get(), 9, 4, link.channel->SendPayload()), 1);
  ASSERT_TRUE(link.peer.WaitDone(5000));
  EXPECT_EQ(link.peer.Received(), Packet(9, Text("ping")));
}

TEST(PackSendCmd, FailsOnABrokenSocketAndStartsOverNextTime) {
  Connected link([](PeerConnection& conn) { conn.ReadUntilQuiet(200); });
  SocketShutdown(link.channel->socket);
  // Each attempt on the shut socket returns 0, including the second.
  EXPECT_EQ(PackSendCmd(link.channel.get(), 1, 2, "hi"), 0);
  EXPECT_EQ(PackSendCmd(link.channel.get(), 1, 2, "hi"), 0);
}

TEST(RecvCmdPkt, ReadsBackToBackPacketsAndTerminatesThePayload) {
  const Bytes big = Filled(40951);
  Connected link([&](PeerConnection& conn) {
    conn.Send(Cat({Packet(0xFF, {}), Packet(5, Text("cam")), Packet(6, big)}));
  });
  CmdChannel& ch = *link.channel;
  // The payload starts at offset 8 of recvArea. A planted 0x55 must therefore be zeroed at offset
  // 8 for an empty payload, and at 8 + 3 = 11 for "cam".
  ch.recvArea[8] = 0x55;
  ASSERT_EQ(RecvCmdPkt(&ch), 1);
  EXPECT_EQ(ch.RecvOpcode(), RESPOND_ACK);
  EXPECT_EQ(ch.RecvLength(), 0u);
  EXPECT_EQ(ch.recvArea[8], 0) << "the byte behind an empty payload is cleared";

  ch.recvArea[11] = 0x55;
  ASSERT_EQ(RecvCmdPkt(&ch), 1);
  EXPECT_EQ(ch.RecvOpcode(), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(ch.RecvPayload()), "cam");

  ASSERT_EQ(RecvCmdPkt(&ch), 1);
  EXPECT_EQ(ch.RecvLength(), 40951u);
  EXPECT_EQ(Bytes(ch.RecvPayload(), ch.RecvPayload() + 40951), big);
  // 8 header bytes plus 40951 payload bytes put the terminator at offset 40959, the area's last
  // byte. That is why 40951 is the largest payload.
  EXPECT_EQ(ch.recvArea[CMD_AREA_SIZE - 1], 0);
}

// Only the 8-byte header is consumed. The length 40952 is refused, the machine returns to its
// opcode step, and "rest" stays unread on the socket.
TEST(RecvCmdPkt, RefusesAnOversizeLengthWithoutReadingTheBody) {
  Connected link([](PeerConnection& conn) {
    conn.Send(Cat({Le32(5), Le32(40952), Text("rest")}));
    conn.ReadUntilQuiet(500);
  });
  CmdChannel& ch = *link.channel;
  EXPECT_EQ(RecvCmdPkt(&ch), 0);
  EXPECT_EQ(ch.recv.step, static_cast<uint32_t>(CMD_STEP_OPCODE)) << "the refusal resets the machine";
  char rest[5] = {};
  ASSERT_EQ(RecvAll(ch.socket, rest, 4), 4) << "the bytes behind the header must still be unread";
  EXPECT_STREQ(rest, "rest");
}

// Unlike the oversize refusal, a close leaves the step where reading stopped. The opcode shows as
// 0xFFFFFFFF until a whole opcode word has arrived.
struct CloseCase {
  const char* name;
  Bytes sent;           // what the peer sends before closing
  uint32_t opcodeSeen;  // opcode word after the failure
  uint32_t stepLeft;
};

class RecvCmdPktClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(RecvCmdPktClose, PeerClosingReturnsZeroAtOnce) {
  const CloseCase& c = GetParam();
  Connected link([&](PeerConnection& conn) {
    conn.Send(c.sent);
    conn.Close();
  });
  const uint32_t start = GetTickCount();
  EXPECT_EQ(RecvCmdPkt(link.channel.get()), 0);
  EXPECT_LT(TicksSince(start), 4000u) << "returned only through the test's receive bound";
  EXPECT_EQ(link.channel->RecvOpcode(), c.opcodeSeen);
  EXPECT_EQ(link.channel->recv.step, c.stepLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Points, RecvCmdPktClose,
    ::testing::Values(CloseCase{"before_opcode", {}, 0xFFFFFFFFu, CMD_STEP_OPCODE},
                      CloseCase{"inside_opcode", {7, 0}, 0xFFFFFFFFu, CMD_STEP_OPCODE},
                      CloseCase{"before_length", Le32(7), 7, CMD_STEP_LENGTH},
                      CloseCase{"inside_payload", Cat({Le32(7), Le32(100), Filled(60)}), 7, CMD_STEP_PAYLOAD}),
    CaseName());

}  // namespace
}  // namespace pallux::test
