/*
 * Parses the headers that open a video frame or an audio block and gathers a block's data packets
 * from the command channel into a caller's buffer.
 */
#include "dvr/frame_ring.h"

#include <algorithm>
#include <cstring>

namespace pallux {

VideoHeader ParseVideoHeader(const uint8_t* payload, size_t length) {
  uint8_t raw[VIDEO_HEADER_BYTES] = {};
  // Header bytes a short payload lacks stay zero; a 10-byte payload leaves recording and liveMask
  // at 0.
  if (payload) std::memcpy(raw, payload, std::min<size_t>(length, VIDEO_HEADER_BYTES));
  VideoHeader h;
  std::memcpy(&h.frameSize, raw, 4);
  std::memcpy(&h.time, raw + 4, sizeof h.time);
  std::memcpy(&h.recording, raw + 20, 4);
  std::memcpy(&h.liveMask, raw + 24, 4);
  return h;
}

uint32_t ParseAudioHeader(const uint8_t* payload, size_t length) {
  uint32_t size = 0;
  if (payload && length >= 4) std::memcpy(&size, payload, 4);
  return size;
}

BlockResult RecvBlock(CmdChannel* channel, uint32_t opcode, uint32_t size, uint8_t* dest, size_t capacity) {
  // Decided once per block, so an oversize block is still drained packet by packet and the stream
  // stays in step.
  const bool keep = dest != nullptr && size <= capacity;
  uint32_t received = 0;
  while (received < size) {
    if (!RecvCmdPkt(channel)) return BlockResult::RecvFailed;
    if (channel->RecvOpcode() != opcode) return BlockResult::WrongOpcode;
    // The clamp drops a last packet's extra bytes; a zero-length packet adds nothing and another
    // is read.
    const uint32_t n = std::min(channel->RecvLength(), size - received);
    if (keep) std::memcpy(dest + received, channel->RecvPayload(), n);
    received += n;
  }
  return keep ? BlockResult::Stored : BlockResult::Discarded;
}

}  // namespace pallux
