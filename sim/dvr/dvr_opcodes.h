// The recorder's side of the DVR protocol: the opcodes and greeting words are
// the client's (dvr/dvr_opcodes.h); here are the values only a recorder
// produces. The simulator refuses a request by echoing its opcode with no
// payload, which the client takes as a failure.
#pragma once

#include <cstdint>

#include "dvr/dvr_opcodes.h"

namespace pallux::sim {

// Camera status bytes.
constexpr uint8_t CAMERA_NORMAL = 0;
constexpr uint8_t CAMERA_INACTIVE = 1;
constexpr uint8_t CAMERA_LOST = 2;
constexpr uint8_t CAMERA_RECORDING = 3;

// Side-channel command bytes.
constexpr uint8_t PASV_CMD_CLOSE = 3;
constexpr uint8_t PASV_CMD_PASSWORD = 7;
constexpr uint8_t PASV_CMD_PTZ = 0x35;
constexpr uint8_t PASV_CMD_PTZ_LONG = 0x36;
constexpr uint8_t PASV_CMD_OUTPUT = 100;

// Name of an opcode for the request log ("OP_CMD_SELECT_CAMERA"), or null.
const char* DvrOpcodeName(uint32_t opcode);

}  // namespace pallux::sim
