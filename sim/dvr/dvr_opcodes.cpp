/*
 * Maps the client protocol's opcodes to their names for the request log.
 */
#include "sim/dvr/dvr_opcodes.h"

namespace pallux::sim {

// Returns null for any opcode without a case here, and ServePacket then logs the number instead.
// GET_WAV_REQ1 and VIDEO_REQ1 have names here, although ServePacket's switch has no case for them,
// so they are logged by name and then refused as unknown.
const char* DvrOpcodeName(uint32_t opcode) {
  switch (opcode) {
    case OP_CMD_START: return "OP_CMD_START";
    case OP_CMD_GET_CAMERA_LIST: return "OP_CMD_GET_CAMERA_LIST";
    case OP_CMD_SEND_ENCRYPTED_KEY: return "OP_CMD_SEND_ENCRYPTED_KEY";
    case OP_CMD_GET_KEY: return "OP_CMD_GET_KEY";
    case OP_CMD_SELECT_CAMERA: return "OP_CMD_SELECT_CAMERA";
    case OP_CMD_GET_MODULE_COUNT: return "OP_CMD_GET_MODULE_COUNT";
    case OP_CMD_GET_INPUT_COUNT: return "OP_CMD_GET_INPUT_COUNT";
    case OP_CMD_GET_OUTPUT_COUNT: return "OP_CMD_GET_OUTPUT_COUNT";
    case OP_CMD_GET_INPUT_NAME: return "OP_CMD_GET_INPUT_NAME";
    case OP_CMD_GET_OUTPUT_NAME: return "OP_CMD_GET_OUTPUT_NAME";
    case OP_CMD_SET_QUALITY: return "OP_CMD_SET_QUALITY";
    case OP_CMD_SET_IMAGE_SIZE: return "OP_CMD_SET_IMAGE_SIZE";
    case OP_CMD_ROTATE: return "OP_CMD_ROTATE";
    case OP_CMD_RECORD_START_ALL: return "OP_CMD_RECORD_START_ALL";
    case OP_CMD_RECORD_START: return "OP_CMD_RECORD_START";
    case OP_CMD_RECORD_STOP_ALL: return "OP_CMD_RECORD_STOP_ALL";
    case OP_CMD_RECORD_STOP: return "OP_CMD_RECORD_STOP";
    case OP_CMD_GET_CAMERA_STATUS: return "OP_CMD_GET_CAMERA_STATUS";
    case OP_CMD_VIDEO_START: return "OP_CMD_VIDEO_START";
    case OP_CMD_OSTVIEW_CONN: return "OP_CMD_OSTVIEW_CONN";
    case OP_CMD_GET_WAV_REQ1: return "OP_CMD_GET_WAV_REQ1";
    case OP_CMD_VIDEO_REQ1: return "OP_CMD_VIDEO_REQ1";
    default: return nullptr;
  }
}

}  // namespace pallux::sim
