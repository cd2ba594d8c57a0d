/*
 * Encodes and decodes 4-bit IMA ADPCM. encodeSample and decodeSample each turn one sample into one
 * code, or one code into one sample, while advancing an AdpcmState that holds the predictor and
 * the step index. The block functions find a block at bitOffset / 8 and reset the state from its
 * 16-bit header sample. They then stream codes through that state, packing nibbles on encode and
 * reading them with NibbleReader on decode. decodeBlock8 has no header and carries the caller's
 * state from one call to the next.
 */
#include "media/adpcm.h"

#include <algorithm>
#include <vector>

namespace pallux::media::adpcm {

namespace {

// The published IMA ADPCM tables.
constexpr int16_t kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// ClampIndex keeps every index in 0..88, so the table has exactly 89 entries.
static_assert(kStepTable[88] == 32767);

// Index change per code, sign bit ignored: magnitudes 0-3 step down by one, 4-7 step up by 2, 4, 6
// or 8.
constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t ClampSample(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
uint8_t ClampIndex(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 88)); }

// Byte holding code number k of a block whose codes start at codes, with the
// first code in the high nibble when highFirst.
size_t CodeByte(size_t k, bool highFirst) { return (k + (highFirst ? 1 : 0)) / 2; }

// Reads codes in block order: the low nibble of a byte, then its high nibble
// and on to the next byte (starting with the high one when highFirst).
class NibbleReader {
 public:
  NibbleReader(const uint8_t* p, bool highFirst) : p_(p), high_(highFirst) {}
  uint8_t Next() {
    uint8_t code;
    if (high_) {
      // Only a high nibble moves to the next byte; a low nibble leaves the pointer where it is, so
      // the same byte's high half comes next.
      code = static_cast<uint8_t>(*p_++ >> 4);
    } else {
      code = static_cast<uint8_t>(*p_ & 0x0F);
    }
    high_ = !high_;
    return code;
  }

 private:
  const uint8_t* p_;
  bool high_;
};

}  // namespace

void reset(AdpcmState* state, int16_t sample) {
  state->predictor = sample;
  // Index 0 is the smallest step (7), which is where every block begins.
  state->index = 0;
}

uint8_t encodeSample(AdpcmState* state, int16_t sample) {
  // A state from outside may carry any index; keep the look-up in the table.
  const int index = std::min<int>(state->index, 88);
  const int32_t step = kStepTable[index];
  // Example from predictor 0, index 0 (step 7), sample 20: 20 > 7 sets bit 2 (13 left, vpdiff 7);
  // 13 > 3 sets bit 1 (10 left, vpdiff 10); 10 > 1 sets bit 0 (vpdiff 11). The result is code 7,
  // predictor 11 and index 8.
  int32_t diff = int32_t{sample} - state->predictor;
  const bool negative = diff < 0;
  int32_t magnitude = negative ? -diff : diff;

  // Strictly greater at every step: a difference equal to a step does not
  // set that bit.
  int32_t vpdiff = step >> 3;
  uint8_t code = 0;
  if (magnitude > step) {
    code = 4;
    magnitude -= step;
    vpdiff += step;
  }
  if (magnitude > (step >> 1)) {
    code |= 2;
    magnitude -= step >> 1;
    vpdiff += step >> 1;
  }
  if (magnitude > (step >> 2)) {
    code |= 1;
    vpdiff += step >> 2;
  }
  // The predictor tracks the decoder's reconstruction rather than the input, so encoder and
  // decoder stay in step.
  state->predictor = ClampSample(negative ? state->predictor - vpdiff : state->predictor + vpdiff);
  if (negative) code |= 8;
  state->index = ClampIndex(index + kIndexTable[code]);
  return code;
}

int16_t decodeSample(AdpcmState* state, uint8_t code) {
  code &= 0x0F;
  const int index = std::min<int>(state->index, 88);
  const int32_t step = kStepTable[index];
  const uint8_t newIndex = ClampIndex(index + kIndexTable[code]);
  // One shift of the whole sum (the encoder adds the shifted steps instead).
  const int32_t diff =
      ((step >> 1) + ((code & 4) ? 4 * step : 0) + ((code & 2) ? 2 * step : 0) + ((code & 1) ? step : 0)) >> 2;
  // Example: code 7 at step 16 gives (8 + 64 + 32 + 16) >> 2 = 30, the same as the encoder's 2 +
  // 16 + 8 + 4.
  state->predictor = ClampSample((code & 8) ? state->predictor - diff : state->predictor + diff);
  state->index = newIndex;
  return state->predictor;
}

size_t encodeBlock16(AdpcmState* state, uint8_t* out, size_t outSize, uint32_t bitOffset, const int16_t* samples,
                     size_t count) {
  if (!state || !out || !samples || count == 0) return 0;
  const size_t start = bitOffset / 8;
  const bool highFirst = (bitOffset & 4) != 0;
  const size_t codes = count & ~size_t{1};
  // needed counts the 2 header bytes plus bytes up to the one holding the last code. For example,
  // count 5 encodes 4 codes and needs start + 4 bytes, or start + 5 when highFirst shifts the
  // codes half a byte.
  const size_t needed = start + 2 + (codes ? CodeByte(codes - 1, highFirst) + 1 : 0);
  if (needed > outSize) return 0;

  uint8_t* block = out + start;
  const auto header = static_cast<uint16_t>(samples[0]);
  block[0] = static_cast<uint8_t>(header & 0xFF);
  block[1] = static_cast<uint8_t>(header >> 8);
  reset(state, samples[0]);

  uint8_t* p = block + 2;
  bool high = highFirst;
  for (size_t i = 0; i < codes; ++i) {
    // samples[0] is encoded too, against a predictor reset to itself. At index 0 its difference
    // gives code 0, which decodes back to the header value.
    const uint8_t code = encodeSample(state, samples[i]);
    if (high) {
      *p = static_cast<uint8_t>((*p & 0x0F) | (code << 4));
      ++p;
    } else {
      *p = code;
    }
    high = !high;
  }
  return static_cast<size_t>(p - block);
}

size_t encodeBlock8(AdpcmState* state, uint8_t* out, size_t outSize, uint32_t bitOffset, const uint8_t* samples8,
                    size_t count) {
  if (!samples8 || count == 0) return 0;
  std::vector<int16_t> samples(count);
  // 0 maps to -32768, 128 to 0 and 255 to 32512.
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((samples8[i] - 128) * 256);
  return encodeBlock16(state, out, outSize, bitOffset, samples.data(), count);
}

size_t decodeBlock16(AdpcmState* state, int16_t* out16, size_t outCount, const uint8_t* in, size_t inSize,
                     uint32_t bitOffset, size_t count) {
  if (!state || !out16 || !in || count == 0 || count > outCount) return 0;
  const size_t start = bitOffset / 8;
  const bool highFirst = (bitOffset & 4) != 0;
  if (start + 2 + CodeByte(count - 1, highFirst) + 1 > inSize) return 0;

  const uint8_t* block = in + start;
  // The header only seeds the state; the loop's first code then rewrites out16[0].
  const auto header = static_cast<int16_t>(static_cast<uint16_t>(block[0] | (block[1] << 8)));
  out16[0] = header;
  reset(state, header);
  NibbleReader codes(block + 2, highFirst);
  for (size_t i = 0; i < count; ++i) out16[i] = decodeSample(state, codes.Next());
  return 2 * count;
}

size_t decodeBlock8(AdpcmState* state, int8_t* out8, size_t outSize, const uint8_t* in, size_t inSize,
                    uint32_t bitOffset, size_t countBits) {
  // Each code is 4 bits, so countBits 10 gives 2 codes and leftover bits are dropped.
  const size_t count = countBits / 4;
  if (!state || !out8 || !in || count == 0 || count > outSize) return 0;
  const size_t start = bitOffset / 8;
  const bool highFirst = (bitOffset & 4) != 0;
  if (start + CodeByte(count - 1, highFirst) + 1 > inSize) return 0;

  NibbleReader codes(in + start, highFirst);
  for (size_t i = 0; i < count; ++i) out8[i] = static_cast<int8_t>(decodeSample(state, codes.Next()) >> 8);
  return count;
}

}  // namespace pallux::media::adpcm
