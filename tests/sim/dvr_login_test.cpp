// The greeting and the login on the simulator's main port.
#include <gtest/gtest.h>

#include "platform/time.h"
#include "tests/sim/sim_client.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

// The greeting is four 32-bit words: a sync word, one word not checked here, then the cmd and data
// side ports, which must differ.
TEST(SimDvrGreeting, NamesTheSidePorts) {
  SimDvr dvr;
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  EXPECT_EQ(identify[0], DVR_SYNC);
  EXPECT_EQ(identify[2], dvr.Ports().cmd);
  EXPECT_EQ(identify[3], dvr.Ports().data);
  EXPECT_NE(dvr.Ports().cmd, dvr.Ports().data);
}

// With -1, `multiDisplay` is derived from the version and the camera count. Any other value is the
// mask the simulator reports unchanged.
struct StartCase {
  const char* name;
  uint32_t version;
  int cameras;
  int32_t multiDisplay;  // -1: derived
  uint32_t expectedMulti;
};

class SimDvrStart : public ::testing::TestWithParam<StartCase> {};

// The start reply's opcode word is the version and its payload the views offered.
TEST_P(SimDvrStart, ReportsVersionAndViews) {
  DvrConfig config;
  config.version = GetParam().version;
  config.cameraCount = GetParam().cameras;
  config.multiDisplay = GetParam().multiDisplay;
  config.audioCameras = {};
  SimDvr dvr(config);
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  ASSERT_TRUE(client.Request(OP_CMD_START));
  EXPECT_EQ(client.Opcode(), GetParam().version);
  ASSERT_EQ(client.Length(), 4u);
  EXPECT_EQ(client.Word(0), GetParam().expectedMulti);
}

// The derived masks are 0x3 for 8200 with 9 cameras, 0x7 for 8250 even with 32 cameras, 0xF for
// 8330 with 32 cameras, and 0 for a single camera. The chosen mask 0x2 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Versions, SimDvrStart,
                         ::testing::Values(StartCase{"v8200_9_cameras", 8200, 9, -1, 0x3},
                                           StartCase{"v8250_32_cameras_no_17_32_view", 8250, 32, -1, 0x7},
                                           StartCase{"v8330_32_cameras", 8330, 32, -1, 0xF},
                                           StartCase{"v8330_1_camera", 8330, 1, -1, 0x0},
                                           StartCase{"chosen_mask", 8330, 4, 0x2, 0x2}),
                         CaseName());

// An empty `users` list means the simulator has no accounts and takes any name and password.
struct LoginCase {
  const char* name;
  std::vector<DvrUser> users;
  std::string user;
  std::string password;
  bool accepted;
};

class SimDvrLogin : public ::testing::TestWithParam<LoginCase> {};

// Login runs through the greeting, the key and the encrypted block. A refused login answers 6
// instead of RESPOND_ACK, and neither answer has a payload. The camera-list request that follows
// shows that a refused client stays logged out.
TEST_P(SimDvrLogin, DecryptsAndChecksTheBlock) {
  DvrConfig config;
  config.users = GetParam().users;
  SimDvr dvr(config);
  SimClient client(dvr.Ports().main);
  EXPECT_EQ(client.Login(GetParam().user, GetParam().password), GetParam().accepted ? RESPOND_ACK : 6u);
  EXPECT_EQ(client.Length(), 0u);
  // Only a logged-in client gets the camera list.
  ASSERT_TRUE(client.Request(OP_CMD_GET_CAMERA_LIST));
  EXPECT_EQ(client.Opcode() == RESPOND_ACK, GetParam().accepted);
}

// guard has an empty password, so an empty field must match exactly, and the case where guard
// sends 1234 must fail.
const std::vector<DvrUser> kUsers = {{"admin", "1234"}, {"guard", ""}};
// k32 fills a 32-byte login field completely.
const std::string k32(32, 'x');

INSTANTIATE_TEST_SUITE_P(
    Accounts, SimDvrLogin,
    ::testing::Values(LoginCase{"right_password", kUsers, "admin", "1234", true},
                      LoginCase{"wrong_password", kUsers, "admin", "4321", false},
                      LoginCase{"unknown_user", kUsers, "root", "1234", false},
                      LoginCase{"password_of_another_user", kUsers, "guard", "1234", false},
                      LoginCase{"empty_password", kUsers, "guard", "", true},
                      LoginCase{"any_login_without_accounts", {}, "whoever", "whatever", true},
                      // Full 32-byte fields carry no terminator.
                      LoginCase{"full_fields", {{k32, k32}}, k32, k32, true},
                      LoginCase{"name_cut_to_its_field", {{k32, "p"}}, k32 + "yz", "p", true}),
    CaseName());

// The default simulator's modulus equals the key generated from seed 12345, so it is the same on
// every run. Keeping n above 255 means every byte value is below the modulus.
TEST(SimDvrLogin, KeyIsSmallAndTheSameForTheSameSeed) {
  SimDvr dvr;
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  ASSERT_TRUE(client.Request(OP_CMD_GET_KEY));
  // The 8 bytes are two 32-bit words: n is read from Word(0), and e is read from Word(1) by the
  // tests that encrypt.
  ASSERT_EQ(client.Length(), 8u);
  const uint32_t n = client.Word(0);
  EXPECT_LT(n, 1u << 26);
  EXPECT_GT(n, 255u);
  EXPECT_EQ(n, RsaKey::Generate(12345).n());
}

// With refuseLogin, even the right password is refused, and the reply echoes
// OP_CMD_SEND_ENCRYPTED_KEY.
TEST(SimDvrLogin, RefuseLoginSwitchRefusesTheRightPassword) {
  DvrConfig config;
  config.users = {{"admin", "1234"}};
  config.refuseLogin = true;
  SimDvr dvr(config);
  SimClient client(dvr.Ports().main);
  EXPECT_EQ(client.Login("admin", "1234"), OP_CMD_SEND_ENCRYPTED_KEY);
}

TEST(SimDvrLogin, MalformedBlocksAreRefusedAndTheConnectionStays) {
  SimDvr dvr;
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  ASSERT_TRUE(client.Request(OP_CMD_GET_KEY));
  const uint32_t n = client.Word(0), e = client.Word(1);
  // Too short; a word not below n; a word that decrypts to more than a byte.
  const Bytes blocks[] = {Bytes(255, 0), Cat({Le32(n), Bytes(252, 0)}),
                          Cat({Le32(RsaKey::PowMod(300, e, n)), Bytes(252, 0)})};
  // A full block is 256 bytes. The first bad block is one byte short, and the other two are 256
  // bytes with a bad first word followed by zeros.
  for (const Bytes& block : blocks) {
    ASSERT_TRUE(client.Request(OP_CMD_SEND_ENCRYPTED_KEY, block));
    EXPECT_EQ(client.Opcode(), OP_CMD_SEND_ENCRYPTED_KEY);
  }
  // The same connection still logs in, which shows that none of the bad blocks closed it.
  ASSERT_TRUE(client.Request(OP_CMD_SEND_ENCRYPTED_KEY, EncryptLoginBlock("a", "b", n, e)));
  EXPECT_EQ(client.Opcode(), RESPOND_ACK);
}

// With tooManyUsers, the sync word carries the refusal and the server then closes, so a one-byte
// read returns -1.
TEST(SimDvrLogin, TooManyUsersSwitchGreetsWithTheRefusal) {
  DvrConfig config;
  config.tooManyUsers = true;
  SimDvr dvr(config);
  SimClient client(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(client.ReadIdentify(identify));
  EXPECT_EQ(identify[0], DVR_SYNC_TOO_MANY_USERS);
  uint8_t byte;
  EXPECT_EQ(RecvAll(client.Socket(), &byte, 1), -1);  // and closes
}

// With maxUsers at 1, the first client is greeted normally and a second one, while the first stays
// connected, gets DVR_SYNC_TOO_MANY_USERS.
TEST(SimDvrLogin, ClientsBeyondTheLimitAreRefusedUntilOneLeaves) {
  DvrConfig config;
  config.maxUsers = 1;
  SimDvr dvr(config);
  auto first = std::make_unique<SimClient>(dvr.Ports().main);
  uint32_t identify[4];
  ASSERT_TRUE(first->ReadIdentify(identify));
  EXPECT_EQ(identify[0], DVR_SYNC);
  {
    SimClient second(dvr.Ports().main);
    ASSERT_TRUE(second.ReadIdentify(identify));
    EXPECT_EQ(identify[0], DVR_SYNC_TOO_MANY_USERS);
  }
  // Dropping the first client frees its place, but the server sees this only on a later poll. New
  // clients are therefore tried up to 50 times, 50 ms apart, which is about 2.5 s in all.
  first.reset();
  // The server notices the leave within its poll interval.
  bool admitted = false;
  for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
    SimClient third(dvr.Ports().main);
    ASSERT_TRUE(third.ReadIdentify(identify));
    admitted = identify[0] == DVR_SYNC;
    if (!admitted) Sleep(50);
  }
  EXPECT_TRUE(admitted);
}

}  // namespace
}  // namespace pallux::test
