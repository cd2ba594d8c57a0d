// Reads the simulator's live stream as a client would: frames (a header
// packet, then data packets) and audio blocks, and decodes the frames with
// the client's decoder front end.
#pragma once

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/time.h"
#include "tests/media/decoder_session.h"
#include "tests/sim/sim_client.h"

namespace pallux::test {

struct StreamFrame {
  uint32_t size = 0;
  SYSTEMTIME time{};
  uint32_t recording = 0;
  uint32_t liveMask = 0;
  Bytes data;  // what arrived; shorter than size when the frame broke off
};

// Takes packets until a whole frame arrived; audio blocks seen on the way
// are appended to *audio. False when the connection ended or a packet of
// another kind came (then *otherOpcode holds it).
inline bool ReadFrame(SimClient& c, StreamFrame* frame, std::vector<Bytes>* audio = nullptr,
                      uint32_t* otherOpcode = nullptr) {
  *frame = StreamFrame();
  for (;;) {
    if (!c.Recv()) return false;
    if (c.Opcode() == OP_CMD_GET_WAV_REQ1) {
      if (c.Length() < 4) return false;
      const uint32_t blockSize = c.Word(0);
      Bytes block;
      while (block.size() < blockSize) {
        if (!c.Recv() || c.Opcode() != OP_CMD_GET_WAV_REQ1) return false;
        const Bytes p = c.Payload();
        block.insert(block.end(), p.begin(), p.end());
      }
      if (audio) audio->push_back(block);
      continue;
    }
    if (c.Opcode() != OP_CMD_VIDEO_REQ1) {
      if (otherOpcode) *otherOpcode = c.Opcode();
      return false;
    }
    if (c.Length() < 28) return false;
    const Bytes header = c.Payload();
    frame->size = ReadLe32(header.data());
    std::memcpy(&frame->time, header.data() + 4, sizeof frame->time);
    frame->recording = ReadLe32(header.data() + 20);
    frame->liveMask = ReadLe32(header.data() + 24);
    while (frame->data.size() < frame->size) {
      if (!c.Recv() || c.Opcode() != OP_CMD_VIDEO_REQ1) return false;
      const Bytes p = c.Payload();
      frame->data.insert(frame->data.end(), p.begin(), p.end());
    }
    return frame->data.size() == frame->size;
  }
}

// Decodes as a session does; the picture (coded row first: bottom row
// first for recorder streams), or empty when the decoder refused the frame.
inline Bytes DecodeFrame(DecoderSession& session, const Bytes& frame) {
  return session.Decode(frame) == 0 ? session.picture : Bytes();
}

inline double Psnr(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.size());
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace pallux::test
