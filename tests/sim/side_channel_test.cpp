// The simulator's side channel, driven by the client's own ClientPasv.
#include <gtest/gtest.h>

#include "dvr/client_pasv.h"
#include "sim/dvr/dvr_state.h"
#include "tests/sim/sim_client.h"

namespace pallux::test {
namespace {

std::unique_ptr<ClientPasv> Connect(const SimDvr& dvr) {
  auto pasv = std::make_unique<ClientPasv>("127.0.0.1", dvr.Ports().cmd, dvr.Ports().data);
  EXPECT_EQ(pasv->Init(), 1);
  return pasv;
}

TEST(SimSideChannel, GreetsWithVersionSessionIdAndReady) {
  DvrConfig config;
  config.version = 8250;
  SimDvr dvr(config);
  auto first = Connect(dvr);
  auto second = Connect(dvr);
  EXPECT_EQ(first->ServerVersion(), 8250u);
  EXPECT_TRUE(first->DataConnected());
  EXPECT_GT(first->SessionId(), 0);
  EXPECT_NE(first->SessionId(), second->SessionId());
}

TEST(SimSideChannel, PasswordMessageIsCheckedInItsScrambledForm) {
  DvrConfig config;
  config.users = {{"admin", "1234"}};
  SimDvr dvr(config);
  auto pasv = Connect(dvr);
  uint16_t value = 0;
  EXPECT_FALSE(pasv->Pwd("1234", "admin", &value));  // the plain password is not the message
  EXPECT_FALSE(pasv->Pwd(EncodePassword("4321").c_str(), "admin", &value));
  EXPECT_TRUE(pasv->Pwd(EncodePassword("1234").c_str(), "admin", &value));
  EXPECT_EQ(value, 1);
}

// A password message whose texts are not both terminated within its length
// is refused, and the connection keeps its framing.
TEST(SimSideChannel, MalformedPasswordMessagesAreRefused) {
  SimDvr dvr;
  auto pasv = Connect(dvr);
  const Bytes messages[] = {Bytes{7, 0}, Bytes{7, 3, 'a', 'b', 'c'}, Bytes{7, 3, 'a', 0, 'b'}};
  for (const Bytes& m : messages) {
    ASSERT_EQ(pasv->SendRaw(m.data(), m.size()), static_cast<long>(m.size()));
    uint8_t status = 9;
    ASSERT_EQ(pasv->RecvExact(&status, 1), 1) << HexDump(m);
    EXPECT_EQ(status, 0) << HexDump(m);
  }
  uint16_t value = 0;
  EXPECT_TRUE(pasv->Pwd("", "", &value));  // no accounts: any well-formed message passes
  EXPECT_TRUE(dvr.Served("PASSWORD user= malformed"));
}

TEST(SimSideChannel, EncodePasswordShiftsByTheRemainingLength) {
  // "ab": 'a' + 2 = 0x63, 'b' + 1 = 0x63; bytes wrap modulo 256.
  EXPECT_EQ(EncodePassword("ab"), "6363");
  EXPECT_EQ(EncodePassword(std::string("\xFF", 1)), "00");
  EXPECT_EQ(EncodePassword(""), "");
}

TEST(SimSideChannel, PtzRightsFollowTheCamerasDomes) {
  DvrConfig config;
  config.ptzCameras = {2};
  SimDvr dvr(config);
  auto pasv = Connect(dvr);
  uint8_t allow = 9;
  uint16_t time = 0;
  ASSERT_TRUE(pasv->PtzCommand(0, 0, 1, &allow, &time));  // camera index 1 = camera 2
  EXPECT_EQ(allow, 1);
  ASSERT_TRUE(pasv->PtzCommand(0, 0, 0, &allow, &time));
  EXPECT_EQ(allow, 0);
  // The long form from version 6100 on: up, speed 3.
  ASSERT_TRUE(pasv->PtzCommandEx(3, 0, 1, 3, &allow, &time));
  EXPECT_EQ(allow, 1);
  EXPECT_TRUE(dvr.Served("PTZ UP param=0 camera=1 speed=3"));
}

TEST(SimSideChannel, OutputTriggersReachTheirOutput) {
  DvrConfig config;
  config.moduleCount = 2;
  config.outputsPerModule = 2;
  SimDvr dvr(config);
  auto pasv = Connect(dvr);
  uint8_t allow = 0;
  uint16_t time = 0;
  ASSERT_TRUE(pasv->IoRequest(0, 0, &allow, &time));  // the rights question
  EXPECT_EQ(allow, 1);
  // Module 2, output 1, as the client names it: module - 1, output + 30.
  ASSERT_TRUE(pasv->IoRequest(1, 31, &allow, &time));
  EXPECT_EQ(dvr.server->State().OutputTriggers(1, 0), 1u);
  EXPECT_EQ(dvr.server->State().OutputTriggers(0, 0), 0u);
  // No third module and no third output.
  EXPECT_FALSE(pasv->IoRequest(2, 31, &allow, &time));
  EXPECT_FALSE(pasv->IoRequest(0, 33, &allow, &time));
}

TEST(SimSideChannel, UnknownRequestClosesOnlyThatClient) {
  SimDvr dvr;
  auto bad = Connect(dvr);
  const uint8_t junk[2] = {0x99, 0};
  ASSERT_EQ(bad->SendRaw(junk, 2), 2);
  uint8_t reply;
  EXPECT_EQ(bad->RecvExact(&reply, 1), -1);
  auto good = Connect(dvr);
  uint8_t allow = 0;
  uint16_t time = 0;
  EXPECT_TRUE(good->PtzCommand(0, 0, 0, &allow, &time));
}

TEST(SimSideChannel, ClientThatNeverConnectsItsDataSideIsNotReady) {
  SimDvr dvr;
  SimClient raw(dvr.Ports().cmd);
  uint8_t version[4];
  ASSERT_EQ(RecvAll(raw.Socket(), version, 4), 4);
  ASSERT_EQ(SendAll(raw.Socket(), Le32(2).data(), 4), 4);
  uint8_t session[4];
  ASSERT_EQ(RecvAll(raw.Socket(), session, 4), 4);
  // No data connection: after its bounded wait the server closes, without "RDY".
  SocketSetRecvTimeout(raw.Socket(), SIDE_STEP_TIMEOUT_MS + 3000);
  uint8_t ready[4];
  EXPECT_EQ(RecvAll(raw.Socket(), ready, 4), -1);
  EXPECT_TRUE(dvr.Served("no data connection"));
}

}  // namespace
}  // namespace pallux::test
