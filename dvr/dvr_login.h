// The DVR login on the main connection, run by the session's client thread
// once the channel has the main socket: start exchange (version and
// multi-display count), key request, RSA-encrypted user name and password,
// input/output modules, client-type announcement.
#pragma once

#include <cstdint>

#include "dvr/cmd_channel.h"
#include "dvr/io_modules.h"
#include "dvr/rsa_helper.h"

namespace pallux {

// Error codes the login leaves for the session (texts in session/error_texts.h).
constexpr int ID_SEND_KEY_ERROR = 40346;
constexpr int ID_GET_KEY_ERR = 40347;
constexpr int ID_SEND_PASSWORD_ERR = 40348;
constexpr int ID_LOGIN_REFUSED_ERR = 40349;
// The start exchange failed: the connection broke before any login step.
constexpr int DVR_LOGIN_START_FAILED = -1;

constexpr uint32_t LOGIN_FIELD_BYTES = 32;
constexpr uint32_t LOGIN_BLOCK_BYTES = 2 * LOGIN_FIELD_BYTES;

struct DvrLoginResult {
  uint32_t m_SVRVersionNumber = 0;
  uint32_t m_multich = 0;
  IoModuleTable modules;
  uint32_t LoginFlag = 0;    // 1 once the module lists were read
  uint32_t m_bConnected = 0; // 1 once the client type was accepted
};

// The 64-byte login block: user name in bytes 0..31, password in 32..63, each
// cut to its field (a 32-byte name has no terminator), the rest zero.
void BuildLoginBlock(const char* user, const char* password, uint8_t block[LOGIN_BLOCK_BYTES]);

// Runs the whole login on channel->socket (client thread only). `user` and
// `password` are narrow texts (ANSI code page). Returns 0 on success, with
// every field of *result filled; DVR_LOGIN_START_FAILED when the start
// exchange failed; otherwise ID_SEND_KEY_ERROR, ID_GET_KEY_ERR,
// ID_SEND_PASSWORD_ERR or ID_LOGIN_REFUSED_ERR (also for a module count above
// 8 or a failed module request, so that the user sees the login failed).
// *result holds whatever was learnt before a failure.
int DvrLogin(CmdChannel* channel, RsaHelper* rsa, const char* user, const char* password,
             DvrLoginResult* result);

}  // namespace pallux
