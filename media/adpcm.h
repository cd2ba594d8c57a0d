// 4-bit IMA (DVI) ADPCM as the DVR's audio blocks carry it.
//
// A block: bytes 0-1 the block's first sample (signed 16-bit little-endian,
// raw), then 4-bit codes two a byte, low nibble first. Every block starts
// from step index 0. A code: bit 3 the sign (1 = negative difference), bits
// 2, 1, 0 weigh step, step/2 and step/4.
//
// Pure functions over the caller's buffers and state; no allocation except a
// temporary in encodeBlock8. Any thread; one state belongs to one stream
// direction and is not shared between threads.
//
// Bit offsets: bitOffset / 8 is the byte where a block starts; bit 2 of
// bitOffset (value 4) says that the first code sits in the high nibble.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux::media {

struct AdpcmState {
  int16_t predictor = 0;  // the last reconstructed sample
  uint8_t index = 0;      // position in the step table, kept in 0..88
};

// Bytes of a 16-bit block of count samples (count rounded down to even).
constexpr size_t AdpcmBlockBytes(size_t count) { return 2 + (count & ~size_t{1}) / 2; }

namespace adpcm {

// predictor = sample, index = 0.
void reset(AdpcmState* state, int16_t sample);

// Encodes one sample to a 4-bit code and updates the state. Differences are
// compared strictly (a difference equal to the step does not set bit 2).
uint8_t encodeSample(AdpcmState* state, int16_t sample);

// Decodes one 4-bit code (upper bits ignored) and returns the reconstructed
// sample. A state index above 88 is clamped before the step look-up.
int16_t decodeSample(AdpcmState* state, uint8_t code);

// Writes one block of samples[0..count) (count rounded down to even; the
// header is samples[0]) at out + bitOffset / 8. Returns the number of bytes
// from the block start to the write position, or 0 (nothing written) when a
// pointer is null or the block would not fit in outSize bytes of out.
size_t encodeBlock16(AdpcmState* state, uint8_t* out, size_t outSize, uint32_t bitOffset, const int16_t* samples,
                     size_t count);

// As encodeBlock16 for unsigned 8-bit samples, each taken as (s - 128) * 256.
size_t encodeBlock8(AdpcmState* state, uint8_t* out, size_t outSize, uint32_t bitOffset, const uint8_t* samples8,
                    size_t count);

// Decodes count samples of the block at in + bitOffset / 8 into out16.
// Returns the bytes written to out16 (2 * count), or 0 (nothing written)
// when a pointer is null, count is 0, out16 has fewer than count samples or
// the block is shorter than inSize allows.
size_t decodeBlock16(AdpcmState* state, int16_t* out16, size_t outCount, const uint8_t* in, size_t inSize,
                     uint32_t bitOffset, size_t count);

// Headerless: decodes countBits / 4 codes from in + bitOffset / 8, carrying
// the state in, and writes each sample's upper byte (sample >> 8) to out8.
// Returns the bytes written, or 0 as decodeBlock16 does.
size_t decodeBlock8(AdpcmState* state, int8_t* out8, size_t outSize, const uint8_t* in, size_t inSize,
                    uint32_t bitOffset, size_t countBits);

}  // namespace adpcm
}  // namespace pallux::media
