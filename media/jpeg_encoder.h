// The snapshot encoder: a 24-bit bottom-up bitmap in, a complete baseline
// JFIF file out (4:2:0, the T.81 Annex K tables scaled for one quality,
// fast integer AAN DCT, no restart markers, no options).
//
// One object per live session, used by one thread at a time (the thread that
// decodes the frame a snapshot was asked for). All tables are built by the
// constructor; Encode allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux::media {

class JpegEncoder {
 public:
  // quality is clamped to 1..100; the sessions use 100 (every quantiser
  // entry 1). Cannot fail.
  explicit JpegEncoder(int quality = 100);

  // Encodes a bottom-up bitmap (first row in memory = bottom row of the
  // picture; 3 bytes a pixel in the order blue, green, red; rows padded to a
  // multiple of 4 bytes) of width x height pixels into out, which holds
  // capacity bytes: the whole file from SOI to EOI.
  //
  // Returns 1 and sets *outLength to the file's length on success. Returns 0
  // and leaves *outLength alone when bits, out or outLength is null, width or
  // height is outside 1..65535 (a JPEG frame header holds 16-bit sizes), a
  // coefficient has no code in the tables, or the file would not fit in
  // capacity; nothing is ever written past out + capacity. The caller keeps
  // ownership of both buffers.
  int Encode(const uint8_t* bits, uint8_t* out, size_t capacity, int width, int height,
             uint32_t* outLength);

  int quality() const { return quality_; }

  // A capacity that always suffices for a width x height picture: the
  // headers plus, for each 16 x 16 MCU, six blocks of 63 longest AC codes with
  // every byte stuffed.
  static size_t MaxFileSize(int width, int height);

 private:
  struct HuffTable {
    uint8_t bits[17];  // BITS counts at 1..16
    uint8_t vals[256];
    int count;
    uint32_t code[256];
    uint8_t size[256];
  };

  void BuildColourTables();
  void BuildQuantTables();
  static void BuildHuffTable(HuffTable* table, const uint8_t* bits, const uint8_t* vals, int count);

  bool WriteHeaders();
  bool WriteByte(uint8_t b);
  bool WriteWord(uint16_t w);
  bool WriteHuffSegment(const HuffTable& table, uint8_t classId);
  bool DrainBytes();
  bool FlushBits();

  void GatherMcu(const uint8_t* bits, int pitch, int mcuX, int mcuY);
  // Quantises into zig-zag order; returns a mask with bit k set for each
  // non-zero zz[k], k >= 1.
  uint64_t Quantise(const int32_t* coef, int table, int32_t* zz) const;
  bool CodeBlock(const int32_t* zz, uint64_t nonZero, int32_t* predictor, const HuffTable& dc,
                 const HuffTable& ac);

  int quality_;
  int scale_;
  int32_t colour_[9][256];      // T0..T8, 16.16 fixed point
  uint8_t quant_[2][64];        // luminance, chrominance; natural order, as written
  uint16_t divisor_[2][64];     // quantiser value folded with the AAN scale (natural order)
  uint32_t half_[2][64];        // divisor / 2
  uint32_t reciprocal_[2][64];  // ceil(2^31 / divisor): exact division for our range
  HuffTable huff_[4];           // DC luma, AC luma, DC chroma, AC chroma

  // State of the picture being encoded.
  int32_t predictor_[3] = {};
  // Pending bits, right-aligned in the accumulator; whole 32-bit words leave
  // as soon as they are complete.
  uint32_t bitCount_ = 0;
  uint64_t accumulator_ = 0;
  uint8_t* out_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  int32_t block_[6][64];  // Y0 Y1 Y2 Y3 Cb Cr of the current MCU, each column-major
};

}  // namespace pallux::media
