/*
 * Tests the loopback socket helpers against a FakePeer. SendAll must deliver a large buffer in
 * full, and RecvAll must join pieces that arrive apart. A zero count returns 0 without a call,
 * while an invalid socket or early close gives -1. RecvAllChecked must refuse a null buffer
 * without reading.
 */
#include "dvr/socket_io.h"

#include <gtest/gtest.h>

#include "tests/dvr/wire_test_util.h"

namespace pallux::test {
namespace {

TEST(SocketIo, SendAllDeliversEveryByteOfALargeBuffer) {
  Bytes payload(3 * 1024 * 1024);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  FakePeer peer([&](PeerConnection& c) { c.Read(payload.size()); });
  ScopedSocket s{ConnectTo(peer)};
  EXPECT_EQ(SendAll(s.s, payload.data(), payload.size()), static_cast<long>(payload.size()));
  ASSERT_TRUE(peer.WaitDone(5000));
  EXPECT_EQ(peer.Received(), payload);
}

TEST(SocketIo, RecvAllJoinsPiecesSentApart) {
  FakePeer peer([](PeerConnection& c) {
    c.Send({1, 2, 3});
    // The 30 ms gap makes it likely that the bytes arrive in two reads, so RecvAll has to keep
    // reading until all 5 are in.
    Sleep(30);
    c.Send({4, 5});
  });
  ScopedSocket s{ConnectTo(peer)};
  uint8_t buf[5] = {};
  ASSERT_EQ(RecvAll(s.s, buf, 5), 5);
  EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{1, 2, 3, 4, 5}));
}

TEST(SocketIo, ZeroCountMakesNoCall) {
  // With an invalid handle, a count of 0 still returns 0 because no socket call is made, while a
  // count of 1 fails with -1.
  SocketHandle invalid = INVALID_SOCKET_HANDLE;
  uint8_t b = 0;
  EXPECT_EQ(SendAll(invalid, &b, 0), 0);
  EXPECT_EQ(RecvAll(invalid, &b, 0), 0);
  EXPECT_EQ(SendAll(invalid, &b, 1), -1);
  EXPECT_EQ(RecvAll(invalid, &b, 1), -1);
}

TEST(SocketIo, PeerClosingShortOfTheCountGivesMinusOneAtOnce) {
  FakePeer peer([](PeerConnection& c) {
    c.Send({9, 9});
    c.Close();
  });
  ScopedSocket s{ConnectTo(peer)};
  uint8_t buf[4];
  const uint32_t start = GetTickCount();
  EXPECT_EQ(RecvAll(s.s, buf, 4), -1);
  // The bound of 4000 ms is below the 5000 ms receive timeout that ConnectTo sets, so passing
  // shows RecvAll stopped on the close.
  EXPECT_LT(TicksSince(start), 4000u) << "returned only through the test's receive bound";
}

TEST(SocketIo, RecvAllCheckedRefusesANullBuffer) {
  FakePeer peer([](PeerConnection& c) { c.Send({1, 2, 3, 4}); });
  ScopedSocket s{ConnectTo(peer)};
  // The null buffer is refused before anything is read, so the next call still receives all 4
  // bytes.
  EXPECT_EQ(RecvAllChecked(s.s, nullptr, 4), -1);
  uint8_t buf[4];
  EXPECT_EQ(RecvAllChecked(s.s, buf, 4), 4) << "the refused call must not have consumed the data";
}

}  // namespace
}  // namespace pallux::test
