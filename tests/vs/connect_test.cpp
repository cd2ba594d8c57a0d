/*
 * Tests password encoding and the first step of VsConnect against a FakePeer: reading the 16-byte
 * greeting, filling the connect record, keeping the socket open, and the error codes for a refused
 * connect, a port out of range and a greeting cut short.
 */
#include "vs/connect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/socket.h"
#include "platform/text.h"
#include "tests/support/case_name.h"
#include "tests/support/fake_peer.h"
#include "vs/encode_password.h"

namespace pallux::test {
namespace {

struct PasswordCase {
  const char* name;
  const char* text;
  const char* encoded;
};

class EncodePasswordCase : public ::testing::TestWithParam<PasswordCase> {};

// For "abc", 'a' is 0x61, plus 3 for its distance from the end gives 0x64, written as "64". The
// return value is the number of characters encoded.
TEST_P(EncodePasswordCase, EachCharacterPlusItsDistanceFromTheEndInHex) {
  char out[64];
  const std::string text = GetParam().text;
  ASSERT_EQ(EncodePassword(text.c_str(), out, sizeof out), text.size());
  EXPECT_STREQ(out, GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Texts, EncodePasswordCase,
                         ::testing::Values(PasswordCase{"abc", "abc", "646464"},
                                           PasswordCase{"one_char", "A", "42"},
                                           // 0xFF + 2 wraps to 0x01; 0xFE + 1 is 0xFF
                                           PasswordCase{"wraps", "\xFF\xFE", "01ff"},
                                           PasswordCase{"digits", "1234", "35353535"}),
                         CaseName());

// out holds 8 bytes, enough for three pairs and a terminator. In the six-character form 'a'+6,
// 'b'+5 and 'c'+4 are each 0x67.
TEST(EncodePassword, EmptyTextLeavesTheOutputAndLongTextIsCutToWholePairs) {
  char out[8] = "keep";
  EXPECT_EQ(EncodePassword("", out, sizeof out), 0u);
  EXPECT_STREQ(out, "keep");
  // Room for three pairs and the terminator: the leading pairs of the full form.
  EXPECT_EQ(EncodePassword("abcdef", out, sizeof out), 3u);
  EXPECT_STREQ(out, "676767");
}

// The password "abc" is what shows up encoded as "646464" in the connect record.
LoginTexts Login(uint16_t port) {
  return LoginTexts{u"127.0.0.1", Utf8ToWide(std::to_string(port)), u"admin", u"abc"};
}

struct GreetingCase {
  const char* name;
  uint32_t sync;
};

class GreetingKind : public ::testing::TestWithParam<GreetingCase> {};

// The greeting is four little-endian words: sync, 16, device id and version. Every listed sync
// value gives return 0 with no error code set. The tests take closing the socket on themselves.
TEST_P(GreetingKind, NotAVideoServerFailsWithCodeZeroAfterExactlySixteenBytes) {
  const uint32_t sync = GetParam().sync;
  FakePeer peer([&](PeerConnection& conn) {
    // The greeting and more: the step must take only the 16 bytes.
    conn.Send(Cat({Le32(sync), Le32(16), Le32(5001), Le32(5002), Text("MORE")}));
    // Keeps the connection open until the test closes its socket, bounded at 3 s.
    conn.Read(1, 3000);
  });
  VsConnectState state;
  EXPECT_EQ(VsConnect(&state, ConnectRecord{}, Login(peer.Port())), 0);
  EXPECT_EQ(state.errorCode, VS_ERR_NONE);
  EXPECT_EQ(state.identify.sync, sync);
  EXPECT_EQ(state.identify.dev_id, 5001u);
  EXPECT_EQ(state.identify.version, 5002u);
  EXPECT_STREQ(state.connectRecord.host, "127.0.0.1");
  EXPECT_EQ(state.connectRecord.port, peer.Port());
  EXPECT_STREQ(state.connectRecord.user, "admin");
  EXPECT_STREQ(state.connectRecord.password, "646464");
  const SocketHandle s = state.mainSocket.load();
  ASSERT_NE(s, INVALID_SOCKET_HANDLE);
  char more[4];
  SocketHandle h = s;
  SocketSetRecvTimeout(h, 2000);
  EXPECT_EQ(SocketRecv(h, more, 4), 4);
  EXPECT_EQ(std::string(more, 4), "MORE");
  // A second call on the open socket is refused.
  EXPECT_EQ(VsConnect(&state, ConnectRecord{}, Login(peer.Port())), 0);
  EXPECT_EQ(state.mainSocket.load(), s);
  SocketShutdown(s);
  SocketClose(s);
  EXPECT_TRUE(peer.WaitDone(5000));
}

INSTANTIATE_TEST_SUITE_P(Syncs, GreetingKind,
                         ::testing::Values(GreetingCase{"dvr", 0x11223344}, GreetingCase{"too_many_users", 0x44332211},
                                           GreetingCase{"unknown", 0x01020304}, GreetingCase{"video_server", VS_SYNC}),
                         CaseName());

// Port 0 lets the system choose a free port, which is released at once.
TEST(VsConnect, RefusedConnectGivesCodeTwoAndNoSocket) {
  uint16_t port = 0;
  // A port that was free a moment ago: nothing listens there.
  const SocketHandle l = SocketListen(LoopbackAddress(), 0, &port);
  SocketClose(l);
  VsConnectState state;
  EXPECT_EQ(VsConnect(&state, ConnectRecord{}, Login(port)), 0);
  EXPECT_EQ(state.errorCode, VS_ERR_CONNECT);
  EXPECT_EQ(state.mainSocket.load(), INVALID_SOCKET_HANDLE);
}

// 70000 is above the largest 16-bit port, so it fails before any connect.
TEST(VsConnect, BadPortTextGivesCodeTwo) {
  VsConnectState state;
  LoginTexts login = Login(1);
  login.port = u"70000";
  EXPECT_EQ(VsConnect(&state, ConnectRecord{}, login), 0);
  EXPECT_EQ(state.errorCode, VS_ERR_CONNECT);
}

// Only the sync and the 16 arrive before the close. The words read are stored, dev_id stays 0, and
// the socket is still left in state for the test to close.
TEST(VsConnect, GreetingCutShortFailsWithCodeZero) {
  FakePeer peer([](PeerConnection& conn) {
    conn.Send(Cat({Le32(0x11223344), Le32(16)}));
    conn.Close();
  });
  VsConnectState state;
  EXPECT_EQ(VsConnect(&state, ConnectRecord{}, Login(peer.Port())), 0);
  EXPECT_EQ(state.errorCode, VS_ERR_NONE);
  EXPECT_EQ(state.identify.sync, 0x11223344u);
  EXPECT_EQ(state.identify.dev_id, 0u);
  SocketClose(state.mainSocket.exchange(INVALID_SOCKET_HANDLE));
  EXPECT_TRUE(peer.WaitDone(5000));
}

}  // namespace
}  // namespace pallux::test
