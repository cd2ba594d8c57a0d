/*
 * Runs the DVR login as a fixed chain of request and reply exchanges on one CmdChannel: start, key
 * request, encrypted login block, module counts and names, then the client-type announcement. Each
 * step sends with PackSendCmd and reads the reply into the channel's receive area, so a reply must
 * be read out before the next exchange overwrites it. The first failing step returns its code at
 * once, and *result keeps what earlier steps stored.
 */
#include "dvr/dvr_login.h"

#include <algorithm>
#include <cstring>

#include "dvr/dvr_opcodes.h"
#include "platform/trace.h"

namespace pallux {
namespace {

// Reads the index-th 32-bit payload word as stored (host order) by memcpy, so alignment does not
// matter; callers first check RecvLength covers it (index 1 needs 8 bytes).
uint32_t PayloadWord(const CmdChannel& ch, uint32_t index) {
  uint32_t v = 0;
  std::memcpy(&v, ch.RecvPayload() + 4 * index, 4);
  return v;
}

// The reply's opcode is not checked here; callers that need RESPOND_ACK test it themselves.
bool Exchange(CmdChannel* ch, uint32_t opcode, uint32_t length, const void* payload) {
  return PackSendCmd(ch, opcode, length, payload) && RecvCmdPkt(ch);
}

// One per-module request with the 2-byte module number; the reply's payload
// must hold at least `minReply` bytes.
bool ModuleRequest(CmdChannel* ch, uint32_t opcode, uint16_t module, uint32_t minReply) {
  // Low byte first: module 3 goes out as bytes 3, 0.
  const uint8_t number[2] = {static_cast<uint8_t>(module & 0xFF), static_cast<uint8_t>(module >> 8)};
  // A minReply of 0 accepts an empty reply, as the name requests do.
  return Exchange(ch, opcode, 2, number) && ch->RecvLength() >= minReply;
}

// At most 271 bytes are copied and then terminated, so a longer text is cut and an empty reply
// gives an empty string.
void CopyNames(const CmdChannel& ch, char* field) {
  const size_t n = std::min<size_t>(ch.RecvLength(), IO_PIN_NAMES_BYTES - 1);
  std::memcpy(field, ch.RecvPayload(), n);
  field[n] = '\0';
}

bool ReadModules(CmdChannel* ch, IoModuleTable* table) {
  if (!Exchange(ch, OP_CMD_GET_MODULE_COUNT, 0, nullptr) || ch->RecvLength() < 2) return false;
  uint16_t count = 0;
  std::memcpy(&count, ch->RecvPayload(), 2);
  // A count of 0 passes and leaves both loops empty; above 8 the module table could not hold the
  // modules.
  if (count > IO_MAX_MODULES) {
    Trace("Module count %u above %u\n", count, IO_MAX_MODULES);
    return false;
  }
  table->moduleCount = count;
  // Modules are numbered from 1 on the wire and stored from index 0.
  for (uint16_t m = 1; m <= count; ++m) {
    IoModule& mod = table->modules[m - 1];
    if (!ModuleRequest(ch, OP_CMD_GET_INPUT_COUNT, m, 4)) return false;
    mod.inputPinCount = PayloadWord(*ch, 0);
    Trace("[OK]GetInOutCnt: iInputPinCnt = %d\n", static_cast<int>(mod.inputPinCount));
    if (!ModuleRequest(ch, OP_CMD_GET_OUTPUT_COUNT, m, 4)) return false;
    mod.outputPinCount = PayloadWord(*ch, 0);
    Trace("[OK]GetInOutCnt: iOutputPinCnt = %d\n", static_cast<int>(mod.outputPinCount));
  }
  // The names are asked for in a second pass, only after every module's counts arrived.
  for (uint16_t m = 1; m <= count; ++m) {
    IoModule& mod = table->modules[m - 1];
    if (!ModuleRequest(ch, OP_CMD_GET_INPUT_NAME, m, 0)) return false;
    CopyNames(*ch, mod.inputPinNames);
    Trace("[OK]GetInOutName: strInputPinName = %s\n", mod.inputPinNames);
    if (!ModuleRequest(ch, OP_CMD_GET_OUTPUT_NAME, m, 0)) return false;
    CopyNames(*ch, mod.outputPinNames);
    Trace("[OK]GetInOutName: strOutputPinName = %s\n", mod.outputPinNames);
  }
  return true;
}

}  // namespace

// strnlen caps each copy at 32 bytes, and a null text leaves its field all zero.
void BuildLoginBlock(const char* user, const char* password, uint8_t block[LOGIN_BLOCK_BYTES]) {
  std::memset(block, 0, LOGIN_BLOCK_BYTES);
  if (user) std::memcpy(block, user, strnlen(user, LOGIN_FIELD_BYTES));
  if (password) std::memcpy(block + LOGIN_FIELD_BYTES, password, strnlen(password, LOGIN_FIELD_BYTES));
}

int DvrLogin(CmdChannel* ch, RsaHelper* rsa, const char* user, const char* password, DvrLoginResult* result) {
  if (!ch || !rsa || !result) return DVR_LOGIN_START_FAILED;
  // The start reply carries the server version in its opcode word, not in its payload.
  if (!Exchange(ch, OP_CMD_START, 0, nullptr)) return DVR_LOGIN_START_FAILED;

  result->m_multich = 0;
  result->m_SVRVersionNumber = ch->RecvOpcode();
  Trace("( m_SVRVersionNumber) =%d\n", static_cast<int>(result->m_SVRVersionNumber));
  const uint32_t version = result->m_SVRVersionNumber;
  // Only 8200 among the older versions reports a multi-display count; a reply
  // too short to hold the count leaves 0.
  if ((version >= DVR_VERSION_8300 || version == DVR_VERSION_MULTI_8200) && ch->RecvLength() >= 4) {
    result->m_multich = PayloadWord(*ch, 0);
    Trace("( m_MultiDisplay) m_multich = %d\n", static_cast<int>(result->m_multich));
  }

  // Send and receive failures of the key step give different codes.
  if (!PackSendCmd(ch, OP_CMD_GET_KEY, 0, nullptr)) return ID_SEND_KEY_ERROR;
  if (!RecvCmdPkt(ch) || ch->RecvLength() < 8) return ID_GET_KEY_ERR;
  rsa->n = static_cast<int32_t>(PayloadWord(*ch, 0));
  rsa->e = static_cast<int32_t>(PayloadWord(*ch, 1));
  Trace("RSA: n = %ld e = %ld d = %ld\n", static_cast<long>(rsa->n), static_cast<long>(rsa->e), 0L);

  uint8_t block[LOGIN_BLOCK_BYTES];
  BuildLoginBlock(user, password, block);
  // RsaEncrypt leaves its result in rsa->output; the 256 bytes copied next are the 64 words the
  // encrypted-key opcode carries.
  RsaEncrypt(rsa, block, LOGIN_BLOCK_BYTES);
  Trace("RSA: Result = %ld %ld %ld\n", static_cast<long>(rsa->output[0]), static_cast<long>(rsa->output[1]),
        static_cast<long>(rsa->output[2]));
  uint8_t encrypted[4 * LOGIN_BLOCK_BYTES];
  std::memcpy(encrypted, rsa->output, sizeof encrypted);
  if (!PackSendCmd(ch, OP_CMD_SEND_ENCRYPTED_KEY, sizeof encrypted, encrypted)) {
    Trace("Send Encrypted Key to Server ERROR\n");
    return ID_SEND_PASSWORD_ERR;
  }
  // Only RESPOND_ACK means the login block was accepted; any other reply counts as refused.
  if (!RecvCmdPkt(ch) || ch->RecvOpcode() != RESPOND_ACK) return ID_LOGIN_REFUSED_ERR;

  // A failed module read is also reported as refused, after the login itself was acknowledged.
  if (!ReadModules(ch, &result->modules)) return ID_LOGIN_REFUSED_ERR;
  result->LoginFlag = 1;
  Trace("Get IO Count:%d = 0 (LoginFlag == 1 Login SUCCESS)\n", result->modules.moduleCount);

  // m_bConnected is set only once this last announcement is acknowledged.
  if (!PackSendCmd(ch, OP_CMD_OSTVIEW_CONN, 0, nullptr)) {
    Trace("Send client Type Connection (OP_CMD_OSTVIEW_CONN) ERROR\n");
    return ID_LOGIN_REFUSED_ERR;
  }
  if (!RecvCmdPkt(ch) || ch->RecvOpcode() != RESPOND_ACK) {
    Trace("Receive client Type Connection (=RESPOND_ACK) ERROR\n");
    return ID_LOGIN_REFUSED_ERR;
  }
  result->m_bConnected = 1;
  return 0;
}

}  // namespace pallux
