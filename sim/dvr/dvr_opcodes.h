// Opcodes of the DVR command protocol as the recorder serves them. Requests
// and replies are command packets (dvr/cmd_channel.h); a reply carries the
// request's opcode or RESPOND_ACK (255). The simulator refuses a request by
// echoing its opcode with no payload, which the client takes as a failure.
#pragma once

#include <cstdint>

namespace pallux::sim {

constexpr uint32_t OP_CMD_START = 0;
constexpr uint32_t OP_CMD_GET_CAMERA_LIST = 5;
constexpr uint32_t OP_CMD_SEND_ENCRYPTED_KEY = 6;
constexpr uint32_t OP_CMD_GET_KEY = 13;
constexpr uint32_t OP_CMD_SELECT_CAMERA = 14;
constexpr uint32_t OP_CMD_GET_MODULE_COUNT = 15;
constexpr uint32_t OP_CMD_GET_INPUT_COUNT = 16;
constexpr uint32_t OP_CMD_GET_OUTPUT_COUNT = 17;
constexpr uint32_t OP_CMD_GET_INPUT_NAME = 18;
constexpr uint32_t OP_CMD_GET_OUTPUT_NAME = 19;
constexpr uint32_t OP_CMD_SET_QUALITY = 22;
constexpr uint32_t OP_CMD_SET_IMAGE_SIZE = 26;
constexpr uint32_t OP_CMD_ROTATE = 27;
constexpr uint32_t OP_CMD_RECORD_START_ALL = 28;
constexpr uint32_t OP_CMD_RECORD_START = 29;
constexpr uint32_t OP_CMD_RECORD_STOP_ALL = 30;
constexpr uint32_t OP_CMD_RECORD_STOP = 31;
constexpr uint32_t OP_CMD_GET_CAMERA_STATUS = 32;
constexpr uint32_t OP_CMD_VIDEO_START = 36;
constexpr uint32_t OP_CMD_OSTVIEW_CONN = 37;
constexpr uint32_t OP_CMD_GET_WAV_REQ1 = 40;
constexpr uint32_t OP_CMD_VIDEO_REQ1 = 41;

// Greeting words (first word of the 16-byte identify block).
constexpr uint32_t DVR_SYNC = 0x11223344;
constexpr uint32_t DVR_SYNC_TOO_MANY_USERS = 0x44332211;

// The camera list layout changes at this version (32 -> 64 cameras), and so
// do the multi-view codes of OP_CMD_SELECT_CAMERA.
constexpr uint32_t DVR_VERSION_64_CAMERAS = 8300;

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
