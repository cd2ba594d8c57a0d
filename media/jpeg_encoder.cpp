#include "media/jpeg_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "media/jpeg_tables.h"

namespace pallux::media {

namespace {

// Fast integer AAN DCT constants in 8-bit fixed point.
constexpr int32_t kFix0382683433 = 98;
constexpr int32_t kFix0541196100 = 139;
constexpr int32_t kFix0707106781 = 181;
constexpr int32_t kFix1306562965 = 334;

inline int32_t Mul(int32_t v, int32_t c) { return (v * c) >> 8; }

// One 8-point AAN pass over d[0], d[step], ..., d[7 * step]. The outputs are
// the DCT coefficients scaled by the AAN factors, which the divisors absorb.
inline void AanPass(int32_t* d, int step) {
  int32_t tmp0 = d[0] + d[7 * step];
  int32_t tmp7 = d[0] - d[7 * step];
  int32_t tmp1 = d[step] + d[6 * step];
  int32_t tmp6 = d[step] - d[6 * step];
  int32_t tmp2 = d[2 * step] + d[5 * step];
  int32_t tmp5 = d[2 * step] - d[5 * step];
  int32_t tmp3 = d[3 * step] + d[4 * step];
  int32_t tmp4 = d[3 * step] - d[4 * step];

  // Even part.
  int32_t tmp10 = tmp0 + tmp3;
  int32_t tmp13 = tmp0 - tmp3;
  int32_t tmp11 = tmp1 + tmp2;
  int32_t tmp12 = tmp1 - tmp2;
  d[0] = tmp10 + tmp11;
  d[4 * step] = tmp10 - tmp11;
  int32_t z1 = Mul(tmp12 + tmp13, kFix0707106781);
  d[2 * step] = tmp13 + z1;
  d[6 * step] = tmp13 - z1;

  // Odd part.
  tmp10 = tmp4 + tmp5;
  tmp11 = tmp5 + tmp6;
  tmp12 = tmp6 + tmp7;
  int32_t z5 = Mul(tmp10 - tmp12, kFix0382683433);
  int32_t z2 = Mul(tmp10, kFix0541196100) + z5;
  int32_t z4 = Mul(tmp12, kFix1306562965) + z5;
  int32_t z3 = Mul(tmp11, kFix0707106781);
  int32_t z11 = tmp7 + z3;
  int32_t z13 = tmp7 - z3;
  d[5 * step] = z13 + z2;
  d[3 * step] = z13 - z2;
  d[step] = z11 + z4;
  d[7 * step] = z11 - z4;
}

// The 8 passes of one direction side by side, one lane each: the compiler
// turns this into vector code.
inline void AanLanes(int32_t* d) {
  for (int lane = 0; lane < 8; ++lane) AanPass(d + lane, 8);
}

// Rows, then columns. The block arrives transposed (transposed[c * 8 + r] is
// pixel (r, c)) so that both passes run as lanes; out is in natural order.
void ForwardDct(int32_t* transposed, int32_t* out) {
  AanLanes(transposed);  // the row transforms
  for (int j = 0; j < 8; ++j) {
    for (int r = 0; r < 8; ++r) out[r * 8 + j] = transposed[j * 8 + r];
  }
  AanLanes(out);  // the column transforms
}

}  // namespace

JpegEncoder::JpegEncoder(int quality) {
  quality_ = std::clamp(quality, 1, 100);
  scale_ = quality_ < 50 ? 5000 / quality_ : 200 - quality_ * 2;
  BuildColourTables();
  BuildQuantTables();
  BuildHuffTable(&huff_[0], kJpegDcLuma.bits, kJpegDcLuma.vals, kJpegDcLuma.count);
  BuildHuffTable(&huff_[1], kJpegAcLuma.bits, kJpegAcLuma.vals, kJpegAcLuma.count);
  BuildHuffTable(&huff_[2], kJpegDcChroma.bits, kJpegDcChroma.vals, kJpegDcChroma.count);
  BuildHuffTable(&huff_[3], kJpegAcChroma.bits, kJpegAcChroma.vals, kJpegAcChroma.count);
  std::memset(block_, 0, sizeof(block_));
}

void JpegEncoder::BuildColourTables() {
  // The only floating point of the encoder: each coefficient becomes a 16.16
  // integer once, and every table entry is that integer times v.
  static const double kCoef[9] = {0.299, 0.587, 0.114, -0.16874, -0.33126, 0.5, 0.5, -0.41869, -0.08131};
  static const int32_t kOffset[9] = {0, 0, 32768, 0, 0, 0x807FFF, 0x807FFF, 0, 0};
  for (int t = 0; t < 9; ++t) {
    const auto c = static_cast<int32_t>(kCoef[t] * 65536.0 + 0.5);
    for (int v = 0; v < 256; ++v) colour_[t][v] = c * v + kOffset[t];
  }
}

void JpegEncoder::BuildQuantTables() {
  const uint8_t* base[2] = {kJpegLumaQuant, kJpegChromaQuant};
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < 64; ++i) {
      const int q = std::clamp((base[t][i] * scale_ + 50) / 100, 1, 255);
      quant_[t][i] = static_cast<uint8_t>(q);
      const auto d = static_cast<uint16_t>((q * kJpegAanScale[i] + 1024) >> 11);
      divisor_[t][i] = d;
      half_[t][i] = d / 2u;
      // DCT outputs stay below 2^16 in magnitude and divisors below 2^12, so
      // n * d < 2^31 and multiplying by ceil(2^31 / d), then shifting by 31,
      // gives exactly n / d.
      reciprocal_[t][i] = static_cast<uint32_t>(((uint64_t{1} << 31) + d - 1) / d);
    }
  }
}

void JpegEncoder::BuildHuffTable(HuffTable* table, const uint8_t* bits, const uint8_t* vals, int count) {
  std::memcpy(table->bits, bits, 17);
  std::memset(table->vals, 0, sizeof(table->vals));
  std::memcpy(table->vals, vals, static_cast<size_t>(count));
  table->count = count;
  std::memset(table->code, 0, sizeof(table->code));
  std::memset(table->size, 0, sizeof(table->size));
  // Canonical codes (T.81 C.2): codes of one length are consecutive; moving to
  // the next length doubles the code.
  uint32_t code = 0;
  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < bits[length]; ++i, ++k) {
      table->code[vals[k]] = code++;
      table->size[vals[k]] = static_cast<uint8_t>(length);
    }
    code <<= 1;
  }
}

bool JpegEncoder::WriteByte(uint8_t b) {
  if (length_ >= capacity_) return false;
  out_[length_++] = b;
  return true;
}

bool JpegEncoder::WriteWord(uint16_t w) {
  return WriteByte(static_cast<uint8_t>(w >> 8)) && WriteByte(static_cast<uint8_t>(w & 0xFF));
}

bool JpegEncoder::WriteHuffSegment(const HuffTable& table, uint8_t classId) {
  // T.81 B.2.4.2: DHT with one table.
  if (!WriteWord(0xFFC4) || !WriteWord(static_cast<uint16_t>(19 + table.count)) || !WriteByte(classId)) {
    return false;
  }
  for (int i = 1; i <= 16; ++i) {
    if (!WriteByte(table.bits[i])) return false;
  }
  for (int i = 0; i < table.count; ++i) {
    if (!WriteByte(table.vals[i])) return false;
  }
  return true;
}

bool JpegEncoder::WriteHeaders() {
  static const uint8_t kApp0[] = {0xFF, 0xD8,                                  // SOI
                                  0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0,  // APP0
                                  0x01, 0x01,                                  // version 1.1
                                  0x01,                                        // dots per inch
                                  0x01, 0x2C, 0x01, 0x2C,                      // 300 x 300
                                  0x00, 0x00};                                 // no thumbnail
  for (uint8_t b : kApp0) {
    if (!WriteByte(b)) return false;
  }
  // T.81 B.2.4.1: one DQT segment a table, entries in zig-zag order.
  for (int t = 0; t < 2; ++t) {
    if (!WriteWord(0xFFDB) || !WriteWord(67) || !WriteByte(static_cast<uint8_t>(t))) return false;
    for (int k = 0; k < 64; ++k) {
      if (!WriteByte(quant_[t][kJpegZigzag[k]])) return false;
    }
  }
  // T.81 B.2.2: baseline frame header, Y sampled 2x2, Cb and Cr 1x1.
  static const uint8_t kComponents[] = {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  if (!WriteWord(0xFFC0) || !WriteWord(17) || !WriteByte(8) || !WriteWord(height_) || !WriteWord(width_)) {
    return false;
  }
  for (uint8_t b : kComponents) {
    if (!WriteByte(b)) return false;
  }
  if (!WriteHuffSegment(huff_[0], 0x00) || !WriteHuffSegment(huff_[1], 0x10) ||
      !WriteHuffSegment(huff_[2], 0x01) || !WriteHuffSegment(huff_[3], 0x11)) {
    return false;
  }
  // T.81 B.2.3: scan header, all three components, full spectrum.
  static const uint8_t kScan[] = {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  for (uint8_t b : kScan) {
    if (!WriteByte(b)) return false;
  }
  return true;
}

bool JpegEncoder::DrainBytes() {
  // Near the end of the output buffer: byte by byte, checking each.
  while (bitCount_ >= 8) {
    bitCount_ -= 8;
    const auto c = static_cast<uint8_t>(accumulator_ >> bitCount_);
    if (!WriteByte(c)) return false;
    if (c == 0xFF && !WriteByte(0)) return false;
  }
  return true;
}

bool JpegEncoder::FlushBits() {
  // Pending bits are completed to a whole byte with 1-bits (the 7-bit value
  // 127); what is left of it is dropped.
  if (!DrainBytes()) return false;
  if (bitCount_ > 0) {
    accumulator_ = (accumulator_ << 7) | 0x7F;  // 1-bits
    bitCount_ += 7;
    if (!DrainBytes()) return false;
  }
  accumulator_ = 0;
  bitCount_ = 0;
  return true;
}

namespace {

// One row of an MCU into the transposed blocks: luma for every pixel,
// chrominance from the pixels at even row and column (no averaging) when
// withChroma. xOffset gives each column's byte offset in the row; inside the
// picture it is 3 * column, and the compiler sees the constant offsets.
template <typename Offset>
inline void GatherRow(const uint8_t* row, Offset xOffset, const int32_t (*t)[256], int32_t* luma, int32_t* cb,
                      int32_t* cr, bool withChroma) {
  for (int c = 0; c < 16; c += 2) {
    const uint8_t* p = row + xOffset(c);
    const uint8_t* q = row + xOffset(c + 1);
    const int b = p[0], g = p[1], r = p[2];
    luma[(c >> 3) * 64 + (c & 7) * 8] = ((t[0][r] + t[1][g] + t[2][b]) >> 16) - 128;
    luma[(c >> 3) * 64 + (c & 7) * 8 + 8] = ((t[0][q[2]] + t[1][q[1]] + t[2][q[0]]) >> 16) - 128;
    if (!withChroma) continue;
    cb[(c >> 1) * 8] = ((t[3][r] + t[4][g] + t[5][b]) >> 16) - 128;
    cr[(c >> 1) * 8] = ((t[6][r] + t[7][g] + t[8][b]) >> 16) - 128;
  }
}

}  // namespace

void JpegEncoder::GatherMcu(const uint8_t* bits, int pitch, int mcuX, int mcuY) {
  // Pixels beyond the right edge repeat the row's last pixel; rows beyond the
  // bottom repeat the last row.
  const bool inside = mcuX * 16 + 16 <= width_;
  int xOffset[16];
  for (int c = 0; c < 16; ++c) xOffset[c] = 3 * std::min(mcuX * 16 + c, width_ - 1);
  for (int r = 0; r < 16; ++r) {
    const int y = std::min(mcuY * 16 + r, height_ - 1);
    const uint8_t* row = bits + static_cast<ptrdiff_t>(pitch) * (height_ - 1 - y);
    // Blocks are filled transposed (column-major), as ForwardDct takes them.
    int32_t* luma = block_[(r >> 3) * 2] + (r & 7);
    int32_t* cb = block_[4] + (r >> 1);
    int32_t* cr = block_[5] + (r >> 1);
    const bool withChroma = (r & 1) == 0;
    if (inside) {
      GatherRow(row + mcuX * 48, [](int c) { return 3 * c; }, colour_, luma, cb, cr, withChroma);
    } else {
      GatherRow(row, [&](int c) { return xOffset[c]; }, colour_, luma, cb, cr, withChroma);
    }
  }
}

uint64_t JpegEncoder::Quantise(const int32_t* coef, int table, int32_t* zz) const {
  // c >= 0: (c + d/2) / d; c < 0: -((d/2 - c) / d). The division is a
  // multiplication by the exact reciprocal; natural order, so that it runs
  // as vector code.
  const uint32_t* half = half_[table];
  const uint32_t* reciprocal = reciprocal_[table];
  int32_t q[64];
  for (int i = 0; i < 64; ++i) {
    const int32_t c = coef[i];
    const int32_t sign = c >> 31;
    const auto magnitude = static_cast<uint32_t>((c ^ sign) - sign);
    const auto v = static_cast<int32_t>((uint64_t{magnitude + half[i]} * reciprocal[i]) >> 31);
    q[i] = (v ^ sign) - sign;
  }
  uint64_t nonZero = 0;
#pragma GCC unroll 64
  for (int k = 0; k < 64; ++k) {
    const int32_t v = q[kJpegZigzag[k]];
    zz[k] = v;
    nonZero |= static_cast<uint64_t>(v != 0) << k;
  }
  return nonZero & ~uint64_t{1};
}

bool JpegEncoder::CodeBlock(const int32_t* zz, uint64_t nonZero, int32_t* predictor, const HuffTable& dc,
                            const HuffTable& ac) {
  // The bit writer's state lives in locals for the block, so that it stays
  // in registers.
  uint64_t acc = accumulator_;
  uint32_t count = bitCount_;
  uint8_t* out = out_ + length_;
  uint8_t* const end = out_ + capacity_;
  bool ok = true;
  auto put = [&](uint32_t bits, int size) {
    acc = (acc << size) | bits;
    count += static_cast<uint32_t>(size);
    if (count < 32) return;
    if (end - out < 8) {
      // Near the end of the output buffer: the checked path.
      accumulator_ = acc;
      bitCount_ = count;
      length_ = static_cast<size_t>(out - out_);
      ok = ok && DrainBytes();
      count = bitCount_;
      out = out_ + length_;
      return;
    }
    // One complete word out; a 0xFF byte is followed by a stuffed 0x00.
    count -= 32;
    const auto word = static_cast<uint32_t>(acc >> count);
    const uint32_t inverted = ~word;
    if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
      out[0] = static_cast<uint8_t>(word >> 24);
      out[1] = static_cast<uint8_t>(word >> 16);
      out[2] = static_cast<uint8_t>(word >> 8);
      out[3] = static_cast<uint8_t>(word);
      out += 4;
      return;
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
      const auto c = static_cast<uint8_t>(word >> shift);
      *out++ = c;
      if (c == 0xFF) *out++ = 0;
    }
  };
  // Value bits: the low size bits of v, or of v - 1 when v is negative.
  auto low = [](int32_t v, int size) {
    return static_cast<uint32_t>(v + (v >> 31)) & ((uint32_t{1} << size) - 1);
  };

  // T.81 F.1.2.1: DC difference as category plus low bits.
  const int32_t diff = zz[0] - *predictor;
  *predictor = zz[0];
  int size = std::bit_width(static_cast<uint32_t>(diff < 0 ? -diff : diff));
  // No DC category beyond 11 in baseline; a symbol without a code fails.
  if (size > 11 || dc.size[size] == 0) return false;
  put((dc.code[size] << size) | low(diff, size), dc.size[size] + size);

  // T.81 F.1.2.2: AC run/size symbols in zig-zag order, ZRL per 16 zeros,
  // EOB when the block ends in zeros.
  int last = 0;
  while (nonZero && ok) {
    const int k = std::countr_zero(nonZero);
    nonZero &= nonZero - 1;
    int run = k - last - 1;
    last = k;
    while (run > 15) {
      put(ac.code[0xF0], ac.size[0xF0]);
      run -= 16;
    }
    const int32_t v = zz[k];
    const int32_t sign = v >> 31;
    size = std::bit_width(static_cast<uint32_t>((v ^ sign) - sign));
    if (size > 10) return false;  // no AC category beyond 10 in baseline
    const int symbol = (run << 4) + size;
    if (ac.size[symbol] == 0) return false;
    put((ac.code[symbol] << size) | low(v, size), ac.size[symbol] + size);
  }
  if (ok && last != 63) put(ac.code[0x00], ac.size[0x00]);
  accumulator_ = acc;
  bitCount_ = count;
  length_ = static_cast<size_t>(out - out_);
  return ok;
}

size_t JpegEncoder::MaxFileSize(int width, int height) {
  if (width < 1 || height < 1) return 1024;
  const size_t mcus = static_cast<size_t>((width + 15) / 16) * static_cast<size_t>((height + 15) / 16);
  return 1024 + mcus * 6 * 2 * ((16 + 11) + 63 * (16 + 10) + 7) / 8;
}

int JpegEncoder::Encode(const uint8_t* bits, uint8_t* out, size_t capacity, int width, int height,
                        uint32_t* outLength) {
  if (!bits || !out || !outLength) return 0;
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return 0;
  width_ = static_cast<uint16_t>(width);
  height_ = static_cast<uint16_t>(height);
  out_ = out;
  capacity_ = capacity;
  length_ = 0;
  if (!WriteHeaders()) return 0;

  predictor_[0] = predictor_[1] = predictor_[2] = 0;
  bitCount_ = 0;
  accumulator_ = 0;
  const int pitch = ((width * 3 + 3) / 4) * 4;
  const int mcuColumns = (width + 15) / 16;
  const int mcuRows = (height + 15) / 16;
  int32_t dct[64];
  int32_t coef[64];
  for (int my = 0; my < mcuRows; ++my) {
    for (int mx = 0; mx < mcuColumns; ++mx) {
      GatherMcu(bits, pitch, mx, my);
      for (int b = 0; b < 6; ++b) {
        const int table = b < 4 ? 0 : 1;
        ForwardDct(block_[b], dct);
        const uint64_t nonZero = Quantise(dct, table, coef);
        int32_t* predictor = &predictor_[b < 4 ? 0 : b - 3];
        if (!CodeBlock(coef, nonZero, predictor, huff_[table * 2], huff_[table * 2 + 1])) return 0;
      }
    }
  }
  if (!FlushBits() || !WriteWord(0xFFD9)) return 0;
  *outLength = static_cast<uint32_t>(length_);
  return 1;
}

}  // namespace pallux::media
