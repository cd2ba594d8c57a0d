// The live session's error codes and the texts the user sees for them.
#pragma once

#include <string>

namespace pallux {

constexpr int ID_MEMORY_NOT_ENOUGH_ERR = 40342;
constexpr int ID_HOST_ERR = 40343;
constexpr int ID_NETWORK_INIT_ERR = 40344;
constexpr int ID_NETWORK_OPEN_ERR = 40345;
// 40346 to 40349 are the login's (dvr/dvr_login.h).
constexpr int ID_SEND_CMD_ERR = 40350;      // a user command failed
constexpr int ID_RECV_STREAM_ERR = 40352;   // the stream's receive failed
constexpr int ID_GET_REQ_DATA_ERR = 40354;  // a frame or audio block broke off
constexpr int ID_DISCONNECT_TEXT = 40363;

// The string of resource `id` (40342 to 40349 and 40363), or "" when there
// is none.
std::u16string LoadSessionString(int id);
// The text shown for an error code: its own string for 40342 to 40349,
// "Disconnect" for every other code, "Unknown Error Type" when no text exists.
std::u16string SessionErrorText(int code);

}  // namespace pallux
