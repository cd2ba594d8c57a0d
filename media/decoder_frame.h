// The recorders' frame envelope around the MPEG-4 bitstream: the frame form,
// its checksum, the scrambled bytes and the trailers at the end of the frame
// (privacy mask, authenticity block, end marker, extension chain, flip tag).
//
// ParseFrame reads a frame and says where its bitstream is and what the
// decoder must do with it; it never reads or writes outside the frame.
// Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux::media {

// Frame forms, told apart by the first five bytes.
enum class FrameForm { A, B, C, D, Plain };

// Where the privacy mask of a frame came from.
enum class MaskSource {
  None,       // no mask trailer in this frame
  Scrambled,  // a scrambled mask trailer (forms A to D): loaded by the load rules
  Plain,      // a plain mask trailer after the extension chain: loaded by the load rules
  Flipped,    // the flipped plain form's trailer: always loaded, then flipped
};

inline constexpr uint32_t kScrambleWord = 0x5B3C19E4;
inline constexpr uint8_t kScrambleByte = kScrambleWord & 0xFF;
// F[5..20] is scrambled in frames longer than 24 bytes.
inline constexpr size_t kScrambledOffset = 5;
inline constexpr size_t kScrambledBytes = 16;
inline constexpr size_t kScrambleMinLength = 25;
inline constexpr size_t kHeaderBytes = 5;
inline constexpr size_t kMinChecksummedLength = 13;
inline constexpr size_t kMaskBlockBytes = 10240;
inline constexpr size_t kMaxMaskText = 40960;
inline constexpr size_t kAuthBlockBytes = 1168;

// The tags of the envelope: four 32-bit little-endian words each.
inline constexpr uint32_t kMaskTag[4] = {101, 202, 303, 404};
inline constexpr uint32_t kEndMarker[4] = {243, 254, 265, 276};
inline constexpr uint32_t kAuthTag[4] = {220, 211, 111, 220};
inline constexpr uint32_t kChainTag[4] = {142, 153, 164, 175};
inline constexpr uint32_t kFlipTagLowBytes[4] = {21, 32, 43, 54};

struct FrameLayout {
  FrameForm form = FrameForm::Plain;
  bool refused = false;        // the frame must not be decoded
  size_t length = 0;           // frame length once checksum and trailers are stripped
  size_t bitstreamOffset = 0;  // the MPEG-4 bitstream is frame[offset, length)
  bool unscrambled = false;    // frame[5..20] was XORed in place; RestoreFrame undoes it
  bool extendedVol = false;    // the stream's VOL headers carry the 40 extra bits
  bool flipped = false;        // flipped plain form: the picture is stored bottom row first
  MaskSource maskSource = MaskSource::None;
  const uint8_t* mask = nullptr;  // the mask block inside the frame, when one can be loaded
  size_t maskLength = 0;
  uint32_t sumComputed = 0;  // checksum pair, when the form has one
  uint32_t sumFound = 0;

  size_t BitstreamLength() const { return length > bitstreamOffset ? length - bitstreamOffset : 0; }
};

// Sum of frame[0], frame[8], frame[16], ... over the offsets below length - 8.
uint32_t FrameChecksum(const uint8_t* frame, size_t length);

// Reads the frame envelope. When the result says `unscrambled`, the 16
// scrambled bytes have been unscrambled in place and the caller must call
// RestoreFrame once it has decoded the bitstream. A refused frame is
// returned already restored. `mask` points into `frame`.
FrameLayout ParseFrame(uint8_t* frame, size_t length);

// Scrambles again the bytes that ParseFrame unscrambled, so that the frame
// is byte for byte what the caller passed.
void RestoreFrame(uint8_t* frame, FrameLayout& layout);

// XOR of frame[5..20] with the scrambling byte (its own inverse).
void ToggleScramble(uint8_t* frame);

}  // namespace pallux::media
