// The live stream's frame ring and the receiving of one announced block
// (a video frame or an audio block) from the main connection.
//
// The ring is written only by the session's client thread and read only by
// the window thread: writeCount is advanced (release) after a slot is
// complete and readCount after a slot was decoded, so each side touches only
// slots the other has finished with.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "dvr/cmd_channel.h"
#include "platform/time.h"

namespace pallux {

constexpr uint32_t FRAME_SLOTS = 32;
constexpr uint32_t FRAME_SLOT_BYTES = 16384;
constexpr uint32_t AUDIO_BLOCK_BYTES = 16000;
constexpr uint32_t VIDEO_HEADER_BYTES = 28;

struct FrameRing {
  uint8_t slots[FRAME_SLOTS][FRAME_SLOT_BYTES];
  uint16_t sizes[FRAME_SLOTS] = {};
  SYSTEMTIME times[FRAME_SLOTS] = {};
  std::atomic<uint32_t> writeCount{0};  // frames stored since the stream started
  std::atomic<uint32_t> readCount{0};   // frames taken
  std::atomic<uint32_t> streaming{0};   // 1 while a video request is active

  // Counts are compared modulo 2^32.
  bool Full() const { return writeCount.load() - readCount.load() >= FRAME_SLOTS; }
  bool Empty() const { return writeCount.load() == readCount.load(); }
  void Clear() {
    writeCount = 0;
    readCount = 0;
    streaming = 0;
  }
};

// The first packet of a video frame.
struct VideoHeader {
  uint32_t frameSize = 0;
  SYSTEMTIME time = {};
  uint32_t recording = 0;
  uint32_t liveMask = 0;
};
// Words a short header lacks read as 0.
VideoHeader ParseVideoHeader(const uint8_t* payload, size_t length);
// The block size of an audio header; 0 when the payload is shorter than 4.
uint32_t ParseAudioHeader(const uint8_t* payload, size_t length);

enum class BlockResult {
  Stored,       // all `size` bytes are in dest
  Discarded,    // the block did not fit dest: received and dropped, dest untouched
  RecvFailed,   // a receive failed (the connection broke)
  WrongOpcode,  // a packet of another opcode came in the middle of the block
};

// Receives the data packets (opcode `opcode`) that carry a block of `size`
// bytes, in order, appending their payloads to dest. A block larger than
// `capacity` is received to its end and discarded. Bytes a last packet
// carries beyond `size` are dropped. Client thread only.
BlockResult RecvBlock(CmdChannel* channel, uint32_t opcode, uint32_t size, uint8_t* dest, size_t capacity);

}  // namespace pallux
