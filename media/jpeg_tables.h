// The fixed tables of the snapshot encoder: the ITU T.81 Annex K example
// quantisation tables (K.1, K.2) and typical Huffman tables (K.3 to K.6), the
// zig-zag order and the AAN scale factors of the fast integer DCT.
#pragma once

#include <cstdint>

namespace pallux::media {

// Natural (row-major) index of zig-zag position k. Visible here so that
// unrolled loops index with constants.
inline constexpr uint8_t kJpegZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// T.81 K.1 (luminance) and K.2 (chrominance), natural order.
extern const uint8_t kJpegLumaQuant[64];
extern const uint8_t kJpegChromaQuant[64];

// AAN scale factors in 1.14 fixed point, natural order:
// round(16384 * s(u) * s(v)), s(0) = 1, s(k) = sqrt(2) * cos(k * pi / 16).
extern const uint16_t kJpegAanScale[64];

// A Huffman table as written in a DHT segment: bits[1..16] hold the number of
// codes of each length (bits[0] is unused), vals the symbols in code order.
struct JpegHuffSpec {
  uint8_t bits[17];
  const uint8_t* vals;
  int count;  // number of symbols, the sum of bits[1..16]
};

extern const JpegHuffSpec kJpegDcLuma;    // K.3
extern const JpegHuffSpec kJpegAcLuma;    // K.5
extern const JpegHuffSpec kJpegDcChroma;  // K.4
extern const JpegHuffSpec kJpegAcChroma;  // K.6

}  // namespace pallux::media
