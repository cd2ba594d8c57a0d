/*
 * Runs DvrLogin against the FakeDvr handler and checks what the fake logged: each request's opcode
 * and the encrypted login payload. The cases cover the order of the exchange and the encryption of
 * the 64-byte name and password block one byte per 32-bit word. They also cover when the start
 * reply's multi-display count is kept, how module counts and names are read, the code each broken
 * step returns, and BuildLoginBlock's layout.
 */
#include "dvr/dvr_login.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "dvr/dvr_opcodes.h"
#include "tests/dvr/fake_dvr.h"
#include "tests/dvr/wire_test_util.h"

namespace pallux::test {
namespace {

// Multiplies e times, reducing after each step. With moduli this small, r * m stays far below
// 2^64, and e = 2753 takes only a few thousand steps.
uint32_t PowMod(uint64_t m, uint64_t e, uint64_t n) {
  uint64_t r = 1;
  for (uint64_t i = 0; i < e; ++i) r = (r * m) % n;
  return static_cast<uint32_t>(r);
}

struct LoginRun {
  int result = 0;
  DvrLoginResult login;
  std::vector<uint32_t> opcodes;
  Bytes encrypted;
};

// Shutting the client socket down lets the fake's read loop end and close, so WaitDone returns and
// the log can be copied under its mutex.
LoginRun RunLogin(const FakeDvrScript& script, const char* user, const char* password) {
  auto log = std::make_shared<FakeDvrLog>();
  FakePeer peer(FakeDvr(script, log));
  auto ch = std::make_unique<CmdChannel>();
  ch->socket = ConnectTo(peer);
  RsaHelper rsa;
  LoginRun run;
  run.result = DvrLogin(ch.get(), &rsa, user, password, &run.login);
  SocketShutdown(ch->socket);
  EXPECT_TRUE(peer.WaitDone(5000));
  SocketClose(ch->socket);
  std::lock_guard lock(log->mutex);
  run.opcodes = log->opcodes;
  run.encrypted = log->encryptedLogin;
  return run;
}

TEST(DvrLogin, SendsTheLoginBlockEncryptedBytePerWordAndCompletes) {
  FakeDvrScript script;
  const LoginRun run = RunLogin(script, "admin", "secret");
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(run.opcodes, (std::vector<uint32_t>{OP_CMD_START, OP_CMD_GET_KEY, OP_CMD_SEND_ENCRYPTED_KEY,
                                                OP_CMD_GET_MODULE_COUNT, OP_CMD_OSTVIEW_CONN}));
  ASSERT_EQ(run.encrypted.size(), 256u);
  // Name in bytes 0 to 31 and password from byte 32, with zeros elsewhere. Each byte's word must
  // equal the byte to the power 17 modulo 3233, and the power 2753 must bring the byte back.
  uint8_t block[64] = {};
  std::memcpy(block, "admin", 5);
  std::memcpy(block + 32, "secret", 6);
  for (size_t i = 0; i < 64; ++i) {
    uint32_t word = 0;
    std::memcpy(&word, run.encrypted.data() + 4 * i, 4);
    ASSERT_EQ(word, PowMod(block[i], 17, 3233)) << "byte " << i << "\n" << HexDump(run.encrypted);
    EXPECT_EQ(PowMod(word, 2753, 3233), block[i]);
  }
  EXPECT_EQ(run.login.LoginFlag, 1u);
  EXPECT_EQ(run.login.m_bConnected, 1u);
  EXPECT_EQ(run.login.m_SVRVersionNumber, 8330u);
}

struct VersionCase {
  const char* name;
  uint32_t version;
  uint32_t multich;
};

class DvrLoginVersion : public ::testing::TestWithParam<VersionCase> {};

// The start reply's count is kept for version 8200 exactly and for 8300 and above, so 8100, 8250
// and 8299 leave it 0.
TEST_P(DvrLoginVersion, MultiDisplayCountOnlyFrom8200Exactly8300AndAbove) {
  FakeDvrScript script;
  script.version = GetParam().version;
  script.multich = 9;
  const LoginRun run = RunLogin(script, "u", "p");
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(run.login.m_SVRVersionNumber, GetParam().version);
  EXPECT_EQ(run.login.m_multich, GetParam().multich);
}

INSTANTIATE_TEST_SUITE_P(Versions, DvrLoginVersion,
                         ::testing::Values(VersionCase{"v8100", 8100, 0}, VersionCase{"v8200", 8200, 9},
                                           VersionCase{"v8250", 8250, 0}, VersionCase{"v8299", 8299, 0},
                                           VersionCase{"v8300", 8300, 9}, VersionCase{"v8330", 8330, 9}),
                         CaseName());

TEST(DvrLogin, RefusedLoginStopsBeforeTheModules) {
  FakeDvrScript script;
  script.refuseLogin = true;
  const LoginRun run = RunLogin(script, "admin", "wrong");
  EXPECT_EQ(run.result, ID_LOGIN_REFUSED_ERR);
  EXPECT_EQ(run.opcodes, (std::vector<uint32_t>{OP_CMD_START, OP_CMD_GET_KEY, OP_CMD_SEND_ENCRYPTED_KEY}));
  EXPECT_EQ(run.login.LoginFlag, 0u);
}

TEST(DvrLogin, ReadsEachModulesCountsThenNames) {
  FakeDvrScript script;
  script.modules = 2;
  script.inputNames = std::string(400, 'i');  // longer than its field
  const LoginRun run = RunLogin(script, "u", "p");
  ASSERT_EQ(run.result, 0);
  // After the start, key and login requests (0, 13, 6) and the module count (15), 16 and 17 fetch
  // both modules' counts. Next 18 and 19 fetch both modules' names, and 37 ends the sequence.
  EXPECT_EQ(run.opcodes, (std::vector<uint32_t>{0, 13, 6, 15, 16, 17, 16, 17, 18, 19, 18, 19, 37}));
  ASSERT_EQ(run.login.modules.moduleCount, 2);
  for (int i = 0; i < 2; ++i) {
    const IoModule& m = run.login.modules.modules[i];
    EXPECT_EQ(m.inputPinCount, 3u);
    EXPECT_EQ(m.outputPinCount, 2u);
    // The 400-character names are cut to IO_PIN_NAMES_BYTES - 1 characters plus a terminator.
    EXPECT_EQ(std::string(m.inputPinNames), std::string(IO_PIN_NAMES_BYTES - 1, 'i'));
    EXPECT_STREQ(m.outputPinNames, "Out1,Out2");
  }
}

TEST(DvrLogin, NineModulesFailTheLogin) {
  FakeDvrScript script;
  script.modules = 9;
  const LoginRun run = RunLogin(script, "u", "p");
  EXPECT_EQ(run.result, ID_LOGIN_REFUSED_ERR);
  EXPECT_EQ(run.opcodes.back(), OP_CMD_GET_MODULE_COUNT);
  EXPECT_EQ(run.login.LoginFlag, 0u);
}

TEST(DvrLogin, BrokenExchangesGiveTheirStepsCodes) {
  struct Case {
    const char* name;
    int closeAfterRequests;  // the peer answers this many requests, then closes
    int result;
  } cases[] = {{"start", 0, DVR_LOGIN_START_FAILED}, {"key", 1, ID_GET_KEY_ERR}, {"login", 2, ID_LOGIN_REFUSED_ERR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int budget = c.closeAfterRequests;
    // Answers like the DVR for `budget` requests, then closes the connection.
    FakePeer peer([&](PeerConnection& conn) {
      for (int i = 0; i < budget; ++i) {
        const Bytes head = conn.Read(8);
        if (head.size() < 8) return;
        uint32_t op = 0;
        std::memcpy(&op, head.data(), 4);
        if (op == OP_CMD_START) conn.Send(Packet(8330, Le32(0)));
        if (op == OP_CMD_GET_KEY) conn.Send(Packet(13, Cat({Le32(3233), Le32(17)})));
      }
      // Waits up to 200 ms for the next request head, so the close comes after the client has sent
      // it.
      conn.Read(8, 200);
      conn.Close();
    });
    auto ch = std::make_unique<CmdChannel>();
    ch->socket = ConnectTo(peer);
    RsaHelper rsa;
    DvrLoginResult login;
    EXPECT_EQ(DvrLogin(ch.get(), &rsa, "u", "p", &login), c.result);
    SocketClose(ch->socket);
    EXPECT_TRUE(peer.WaitDone(5000));
  }
}

// A 32-character name fills its field without a terminator, and the longer password is cut to 32.
// Short values are zero-padded, so after "ab" and "" every byte from index 2 onward is zero.
TEST(BuildLoginBlock, ThirtyTwoCharacterNameFillsItsFieldWithoutTerminator) {
  const std::string name(32, 'N');
  const std::string longPassword(40, 'P');
  uint8_t block[LOGIN_BLOCK_BYTES];
  BuildLoginBlock(name.c_str(), longPassword.c_str(), block);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 32), name);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 32), 32), std::string(32, 'P'));

  BuildLoginBlock("ab", "", block);
  EXPECT_EQ(block[0], 'a');
  for (size_t i = 2; i < LOGIN_BLOCK_BYTES; ++i) EXPECT_EQ(block[i], 0) << i;
}

}  // namespace
}  // namespace pallux::test
