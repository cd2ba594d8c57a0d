// The recorder's side of its video frame format: wrapping an MPEG-4
// bitstream in one of the frame forms, with checksum, scrambled bytes and
// trailers (privacy mask, authenticity block, end marker, extension chain,
// flip tag). What media/decoder_frame.h reads, this writes.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/decoder_mask.h"

namespace pallux::sim {

enum class FrameForm { A, B, C, D, Plain };

// Extension chain block kinds, by their tags.
enum class ChainBlock {
  Mask,     // 123, 456, 789, 100: body of 1 to 3520 bytes
  Plain,    // 1000, 1001, 1002, 1003
  Padded,   // 111, 222, 333, 444: 70 more bytes before the body
};

struct ChainEntry {
  ChainBlock kind = ChainBlock::Plain;
  std::vector<uint8_t> body;
};

struct FrameOptions {
  FrameForm form = FrameForm::D;
  uint8_t fifthByte = 0;  // form A's fifth header byte (any value)
  // Forms A to D: a scrambled mask trailer carrying this block (when not empty).
  // Plain form: with `flipped`, the flip trailer's mask; with `chain`, a plain
  // mask trailer before the chain.
  std::vector<uint8_t> mask;
  std::vector<uint8_t> maskText;  // text carried beside the mask (not shown)
  bool endMarker = false;
  bool authBlock = false;  // forms A to D
  // Plain form only.
  bool checksum = true;  // plain checksum: tells the decoder the VOL headers are extended
  bool flipped = false;  // flipped plain form (the picture is coded bottom row first)
  std::vector<ChainEntry> chain;
};

// A privacy-mask block holding `rects` in the recorder's 360 x 240 grid.
std::vector<uint8_t> MakeMaskBlock(std::span<const media::MaskRect> rects);

// Wraps `bitstream` as a recorder frame.
std::vector<uint8_t> WrapFrame(std::span<const uint8_t> bitstream, const FrameOptions& options);

// The forms whose VOL headers carry the 40 extra bits: form D, and the
// plain form with its checksum.
bool FormHasExtendedVol(const FrameOptions& options);

}  // namespace pallux::sim
