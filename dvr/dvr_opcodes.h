// Opcodes of the DVR command protocol (packets of dvr/cmd_channel.h) and the
// words of the recorder's greeting. A reply carries the request's opcode or
// RESPOND_ACK; replies other than those a step waits for fail that step.
#pragma once

#include <cstdint>

namespace pallux {

constexpr uint32_t OP_CMD_START = 0;               // reply: opcode = version, u32 multi-display count
constexpr uint32_t OP_CMD_GET_CAMERA_LIST = 5;     // RESPOND_ACK + camera list
constexpr uint32_t OP_CMD_SEND_ENCRYPTED_KEY = 6;  // 64 u32: the encrypted login block
constexpr uint32_t OP_CMD_GET_KEY = 13;            // reply: u32 n, u32 e
constexpr uint32_t OP_CMD_SELECT_CAMERA = 14;      // u32 camera; RESPOND_ACK + camera record
constexpr uint32_t OP_CMD_GET_MODULE_COUNT = 15;   // reply: u16 count
constexpr uint32_t OP_CMD_GET_INPUT_COUNT = 16;    // u16 module (from 1); reply u32
constexpr uint32_t OP_CMD_GET_OUTPUT_COUNT = 17;   // u16 module; reply u32
constexpr uint32_t OP_CMD_GET_INPUT_NAME = 18;     // u16 module; reply names text
constexpr uint32_t OP_CMD_GET_OUTPUT_NAME = 19;    // u16 module; reply names text
constexpr uint32_t OP_CMD_SET_QUALITY = 22;        // two u32
constexpr uint32_t OP_CMD_SET_IMAGE_SIZE = 26;     // u32 size index
constexpr uint32_t OP_CMD_ROTATE = 27;             // u32 rotate flag
constexpr uint32_t OP_CMD_RECORD_START_ALL = 28;
constexpr uint32_t OP_CMD_RECORD_START = 29;
constexpr uint32_t OP_CMD_RECORD_STOP_ALL = 30;
constexpr uint32_t OP_CMD_RECORD_STOP = 31;
constexpr uint32_t OP_CMD_GET_CAMERA_STATUS = 32;  // RESPOND_ACK + 64 status bytes
constexpr uint32_t OP_CMD_VIDEO_START = 36;        // starts the stream of 40 and 41
constexpr uint32_t OP_CMD_OSTVIEW_CONN = 37;       // client type announcement
constexpr uint32_t OP_CMD_GET_WAV_REQ1 = 40;       // server to client: audio
constexpr uint32_t OP_CMD_VIDEO_REQ1 = 41;         // server to client: video
// RESPOND_ACK (255) is in dvr/cmd_channel.h.

// First word of the 16-byte greeting on the main connection.
constexpr uint32_t DVR_SYNC = 0x11223344;
constexpr uint32_t DVR_SYNC_TOO_MANY_USERS = 0x44332211;

// Versions that change the protocol.
constexpr uint32_t DVR_VERSION_MULTI_8200 = 8200;  // the only pre-8300 version with a multi-display count
constexpr uint32_t DVR_VERSION_8300 = 8300;        // 64-camera list, live mask from camera status

}  // namespace pallux
