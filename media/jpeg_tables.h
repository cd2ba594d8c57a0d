// The fixed tables of the snapshot encoder: the ITU T.81 Annex K example
// quantisation tables (K.1, K.2) and typical Huffman tables (K.3 to K.6), the
// zig-zag order and the AAN scale factors of the fast integer DCT.
#pragma once

#include <cstdint>

namespace pallux::media {

// Natural (row-major) index of zig-zag position k.
extern const uint8_t kJpegZigzag[64];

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
