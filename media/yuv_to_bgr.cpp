#include "media/yuv_to_bgr.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PALLUX_HAVE_X86_PATHS 1
#endif

namespace pallux::media {
namespace {

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// The library's 6-bit coefficients (1.164, 2.018, 0.391, 0.813, 1.596 in
// 64ths). Sums are taken whole and shifted once.
void PixelFast(int y, int u, int v, uint8_t* out) {
  const int luma = 74 * (y - 16);
  out[0] = Clamp((luma + 129 * (u - 128)) >> 6);
  out[1] = Clamp((luma - 25 * (u - 128) - 52 * (v - 128)) >> 6);
  out[2] = Clamp((luma + 102 * (v - 128)) >> 6);
}

// The same coefficients in 8192ths, rounded to nearest.
void PixelPrecise(int y, int u, int v, uint8_t* out) {
  const int luma = 9535 * (y - 16);
  out[0] = Clamp((luma + 16531 * (u - 128)) >> 13);
  out[1] = Clamp((luma - 3203 * (u - 128) - 6660 * (v - 128)) >> 13);
  out[2] = Clamp((luma + 13074 * (v - 128)) >> 13);
}

// Two rows that share one row of chroma samples. A lone last row is given
// as both rows (its pixels are then written twice, the same both times).
struct RowPair {
  const uint8_t* y[2];
  uint8_t* out[2];
};

// Converts pixels offset .. offset + count * Kernel::width - 1 (offset even)
// of both rows with the 6-bit coefficients.
using BlockKernel = void (*)(const RowPair& rows, const uint8_t* u, const uint8_t* v, int offset, int count);
struct Kernel {
  BlockKernel run = nullptr;
  int width = 0;  // pixels a block
};

#ifdef PALLUX_HAVE_X86_PATHS
// The kernels work on even and odd pixels apart, so that one chroma word
// lines up with both pixels of its pair without any shuffling; packing
// leaves a channel's 16 bytes as pixels 0, 2, .., 14 then 1, 3, .., 15.
constexpr int PackedPosition(int pixel) { return pixel % 2 == 0 ? pixel / 2 : 8 + pixel / 2; }

// Byte shuffles that interleave 16 blue, 16 green and 16 red bytes (in that
// packed order) into 48 bytes of BGR: kInterleave[chunk][channel] picks,
// for each byte of output chunk `chunk`, the channel's byte of the pixel it
// belongs to (0x80: none).
constexpr auto MakeInterleave() {
  std::array<std::array<std::array<uint8_t, 16>, 3>, 3> masks{};
  for (int chunk = 0; chunk < 3; ++chunk)
    for (int channel = 0; channel < 3; ++channel)
      for (int j = 0; j < 16; ++j) {
        const int n = chunk * 16 + j;
        masks[chunk][channel][j] = n % 3 == channel ? static_cast<uint8_t>(PackedPosition(n / 3)) : 0x80;
      }
  return masks;
}
constexpr auto kInterleave = MakeInterleave();

const __m128i* InterleaveMask(int chunk, int channel) {
  return reinterpret_cast<const __m128i*>(kInterleave[chunk][channel].data());
}

// Blocks of 16 pixels. Products fit 16 bits; only blue's sum can pass
// 32767, and saturating it still ends at 255 once shifted and packed.
__attribute__((target("ssse3"))) void BlocksSsse3(const RowPair& rows, const uint8_t* u, const uint8_t* v, int offset,
                                                  int count) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i yOffset = _mm_set1_epi16(16), chromaOffset = _mm_set1_epi16(128);
  const __m128i yMul = _mm_set1_epi16(74), buMul = _mm_set1_epi16(129), guMul = _mm_set1_epi16(25);
  const __m128i gvMul = _mm_set1_epi16(52), rvMul = _mm_set1_epi16(102);
  __m128i shuffle[3][3];
  for (int chunk = 0; chunk < 3; ++chunk)
    for (int channel = 0; channel < 3; ++channel) shuffle[chunk][channel] = _mm_loadu_si128(InterleaveMask(chunk, channel));

  for (int i = 0; i < count; ++i) {
    const int x = offset + 16 * i;
    const __m128i uWords = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2)), zero), chromaOffset);
    const __m128i vWords = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2)), zero), chromaOffset);
    const __m128i bu = _mm_mullo_epi16(uWords, buMul);
    const __m128i guv = _mm_add_epi16(_mm_mullo_epi16(uWords, guMul), _mm_mullo_epi16(vWords, gvMul));
    const __m128i rv = _mm_mullo_epi16(vWords, rvMul);
    for (int row = 0; row < 2; ++row) {
      const __m128i yBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.y[row] + x));
      const __m128i lumaEven = _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(yBytes, lowBytes), yOffset), yMul);
      const __m128i lumaOdd = _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(yBytes, 8), yOffset), yMul);
      const __m128i blue = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(lumaEven, bu), 6),
                                            _mm_srai_epi16(_mm_adds_epi16(lumaOdd, bu), 6));
      const __m128i green = _mm_packus_epi16(_mm_srai_epi16(_mm_sub_epi16(lumaEven, guv), 6),
                                             _mm_srai_epi16(_mm_sub_epi16(lumaOdd, guv), 6));
      const __m128i red = _mm_packus_epi16(_mm_srai_epi16(_mm_add_epi16(lumaEven, rv), 6),
                                           _mm_srai_epi16(_mm_add_epi16(lumaOdd, rv), 6));
      for (int chunk = 0; chunk < 3; ++chunk) {
        const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, shuffle[chunk][0]),
                                                        _mm_shuffle_epi8(green, shuffle[chunk][1])),
                                           _mm_shuffle_epi8(red, shuffle[chunk][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rows.out[row] + 3 * x + 16 * chunk), bytes);
      }
    }
  }
}

// Blocks of 32 pixels, the same arithmetic. AVX2 works in two 128-bit
// lanes: lane 0 holds pixels 0 to 15 and lane 1 pixels 16 to 31, and each
// lane is interleaved as above.
__attribute__((target("avx2"))) void BlocksAvx2(const RowPair& rows, const uint8_t* u, const uint8_t* v, int offset,
                                                int count) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i yOffset = _mm256_set1_epi16(16), chromaOffset = _mm256_set1_epi16(128);
  const __m256i yMul = _mm256_set1_epi16(74), buMul = _mm256_set1_epi16(129), guMul = _mm256_set1_epi16(25);
  const __m256i gvMul = _mm256_set1_epi16(52), rvMul = _mm256_set1_epi16(102);
  __m256i shuffle[3][3];
  for (int chunk = 0; chunk < 3; ++chunk)
    for (int channel = 0; channel < 3; ++channel)
      shuffle[chunk][channel] = _mm256_broadcastsi128_si256(_mm_loadu_si128(InterleaveMask(chunk, channel)));

  for (int i = 0; i < count; ++i) {
    const int x = offset + 32 * i;
    // Chroma words 0-7 in lane 0 (pixels 0-15), 8-15 in lane 1 (pixels 16-31).
    const __m256i uWords = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x / 2))), chromaOffset);
    const __m256i vWords = _mm256_sub_epi16(
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x / 2))), chromaOffset);
    const __m256i bu = _mm256_mullo_epi16(uWords, buMul);
    const __m256i guv = _mm256_add_epi16(_mm256_mullo_epi16(uWords, guMul), _mm256_mullo_epi16(vWords, gvMul));
    const __m256i rv = _mm256_mullo_epi16(vWords, rvMul);
    for (int row = 0; row < 2; ++row) {
      const __m256i yBytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.y[row] + x));
      const __m256i lumaEven =
          _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(yBytes, lowBytes), yOffset), yMul);
      const __m256i lumaOdd = _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(yBytes, 8), yOffset), yMul);
      const __m256i blue = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(lumaEven, bu), 6),
                                               _mm256_srai_epi16(_mm256_adds_epi16(lumaOdd, bu), 6));
      const __m256i green = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_sub_epi16(lumaEven, guv), 6),
                                                _mm256_srai_epi16(_mm256_sub_epi16(lumaOdd, guv), 6));
      const __m256i red = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_add_epi16(lumaEven, rv), 6),
                                              _mm256_srai_epi16(_mm256_add_epi16(lumaOdd, rv), 6));
      uint8_t* out = rows.out[row] + 3 * x;
      for (int chunk = 0; chunk < 3; ++chunk) {
        const __m256i bytes = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(blue, shuffle[chunk][0]),
                                                              _mm256_shuffle_epi8(green, shuffle[chunk][1])),
                                              _mm256_shuffle_epi8(red, shuffle[chunk][2]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), _mm256_castsi256_si128(bytes));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48 + 16 * chunk), _mm256_extracti128_si256(bytes, 1));
      }
    }
  }
}

// Where pixel p of a 64-pixel block sits in a packed channel vector: each
// 128-bit lane holds 16 pixels in the packed order above.
constexpr int PackedPosition64(int pixel) { return 16 * (pixel / 16) + PackedPosition(pixel % 16); }

// The interleave of 64 pixels into 192 bytes with byte permutes across the
// whole register: for output chunk c, blue and green bytes come from one
// two-source permute, red bytes are merged by a second.
struct Interleave64 {
  std::array<std::array<uint8_t, 64>, 3> blueGreen{};  // index into blue (0-63) or green (64-127)
  std::array<std::array<uint8_t, 64>, 3> red{};
  std::array<uint64_t, 3> blueGreenBytes{};  // mask bits: bytes taken from blue or green
};
constexpr Interleave64 MakeInterleave64() {
  Interleave64 t;
  for (int chunk = 0; chunk < 3; ++chunk)
    for (int j = 0; j < 64; ++j) {
      const int n = chunk * 64 + j, pixel = n / 3, channel = n % 3;
      const auto position = static_cast<uint8_t>(PackedPosition64(pixel));
      if (channel == 2) {
        t.red[chunk][j] = position;
      } else {
        t.blueGreen[chunk][j] = static_cast<uint8_t>(position + 64 * channel);
        t.blueGreenBytes[chunk] |= uint64_t{1} << j;
      }
    }
  return t;
}
constexpr Interleave64 kInterleave64 = MakeInterleave64();

// Blocks of 64 pixels, the same arithmetic, with AVX-512 (byte and word
// instructions, and byte permutes).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void BlocksAvx512(const RowPair& rows, const uint8_t* u,
                                                                          const uint8_t* v, int offset, int count) {
  const __m512i lowBytes = _mm512_set1_epi16(0x00FF);
  const __m512i yOffset = _mm512_set1_epi16(16), chromaOffset = _mm512_set1_epi16(128);
  const __m512i yMul = _mm512_set1_epi16(74), buMul = _mm512_set1_epi16(129), guMul = _mm512_set1_epi16(25);
  const __m512i gvMul = _mm512_set1_epi16(52), rvMul = _mm512_set1_epi16(102);
  __m512i blueGreen[3], red[3];
  __mmask64 blueGreenBytes[3];
  for (int chunk = 0; chunk < 3; ++chunk) {
    blueGreen[chunk] = _mm512_loadu_si512(kInterleave64.blueGreen[chunk].data());
    red[chunk] = _mm512_loadu_si512(kInterleave64.red[chunk].data());
    blueGreenBytes[chunk] = kInterleave64.blueGreenBytes[chunk];
  }

  for (int i = 0; i < count; ++i) {
    const int x = offset + 64 * i;
    // Chroma words 8k to 8k + 7 in lane k, the lane of pixels 16k to 16k + 15.
    const __m512i uWords = _mm512_sub_epi16(
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + x / 2))), chromaOffset);
    const __m512i vWords = _mm512_sub_epi16(
        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + x / 2))), chromaOffset);
    const __m512i bu = _mm512_mullo_epi16(uWords, buMul);
    const __m512i guv = _mm512_add_epi16(_mm512_mullo_epi16(uWords, guMul), _mm512_mullo_epi16(vWords, gvMul));
    const __m512i rv = _mm512_mullo_epi16(vWords, rvMul);
    for (int row = 0; row < 2; ++row) {
      const __m512i yBytes = _mm512_loadu_si512(rows.y[row] + x);
      const __m512i lumaEven =
          _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_and_si512(yBytes, lowBytes), yOffset), yMul);
      const __m512i lumaOdd = _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_srli_epi16(yBytes, 8), yOffset), yMul);
      const __m512i blue = _mm512_packus_epi16(_mm512_srai_epi16(_mm512_adds_epi16(lumaEven, bu), 6),
                                               _mm512_srai_epi16(_mm512_adds_epi16(lumaOdd, bu), 6));
      const __m512i green = _mm512_packus_epi16(_mm512_srai_epi16(_mm512_sub_epi16(lumaEven, guv), 6),
                                                _mm512_srai_epi16(_mm512_sub_epi16(lumaOdd, guv), 6));
      const __m512i reds = _mm512_packus_epi16(_mm512_srai_epi16(_mm512_add_epi16(lumaEven, rv), 6),
                                               _mm512_srai_epi16(_mm512_add_epi16(lumaOdd, rv), 6));
      uint8_t* out = rows.out[row] + 3 * x;
      for (int chunk = 0; chunk < 3; ++chunk) {
        const __m512i bg = _mm512_maskz_permutex2var_epi8(blueGreenBytes[chunk], blue, blueGreen[chunk], green);
        const __m512i bytes = _mm512_mask_permutexvar_epi8(bg, ~blueGreenBytes[chunk], red[chunk], reds);
        _mm512_storeu_si512(out + 64 * chunk, bytes);
      }
    }
  }
}
#endif

Kernel SelectKernel(ConversionPath path) {
#ifdef PALLUX_HAVE_X86_PATHS
  if (path == ConversionPath::Fastest && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
    return {BlocksAvx512, 64};
  if ((path == ConversionPath::Fastest || path == ConversionPath::Avx2) && __builtin_cpu_supports("avx2"))
    return {BlocksAvx2, 32};
  if (path != ConversionPath::Portable && __builtin_cpu_supports("ssse3")) return {BlocksSsse3, 16};
#else
  (void)path;
#endif
  return {};
}

void ConvertRowPair(const RowPair& rows, const uint8_t* u, const uint8_t* v, int columns, int fastColumns,
                    const Kernel& kernel) {
  const int fastEnd = std::min(columns, fastColumns);
  int done = 0;
  if (kernel.run != nullptr && fastEnd >= kernel.width) {
    const int blocks = fastEnd / kernel.width;
    kernel.run(rows, u, v, 0, blocks);
    done = blocks * kernel.width;
    if (done < fastEnd) {
      // One more block ending at the fast columns' end: it overlaps pixels
      // already done (writing the same bytes again) and starts on an even
      // column, so that pixel pairs keep their chroma sample.
      const int start = (fastEnd - kernel.width) & ~1;
      kernel.run(rows, u, v, start, 1);
      done = start + kernel.width;
    }
  }
  for (int row = 0; row < 2; ++row) {
    int x = done;
    for (; x < fastEnd; ++x) PixelFast(rows.y[row][x], u[x / 2], v[x / 2], rows.out[row] + 3 * x);
    for (; x < columns; ++x) PixelPrecise(rows.y[row][x], u[x / 2], v[x / 2], rows.out[row] + 3 * x);
  }
}

}  // namespace

bool PathAvailable(ConversionPath path) {
  return path == ConversionPath::Portable || SelectKernel(path).run != nullptr;
}

void ConvertToBgr(const PlanarPicture& picture, int rows, int columns, bool flipped, uint8_t* out, int outPitch,
                  ConversionPath path) {
  static const Kernel fastest = SelectKernel(ConversionPath::Fastest);
  const Kernel kernel = path == ConversionPath::Fastest ? fastest : SelectKernel(path);
  const int fastColumns = FastColumns(picture.width);
  auto sourceRow = [&](int row) { return flipped ? picture.height - 1 - row : row; };
  // Rows 2k and 2k + 1 come from one pair of source rows (the height is
  // even), whichever way up the picture is written.
  for (int row = 0; row < rows; row += 2) {
    const int last = std::min(row + 1, rows - 1);
    const int chromaRow = sourceRow(row) / 2;
    const RowPair pair{{picture.y + static_cast<size_t>(sourceRow(row)) * static_cast<size_t>(picture.yPitch),
                        picture.y + static_cast<size_t>(sourceRow(last)) * static_cast<size_t>(picture.yPitch)},
                       {out + static_cast<size_t>(row) * static_cast<size_t>(outPitch),
                        out + static_cast<size_t>(last) * static_cast<size_t>(outPitch)}};
    const size_t chromaOffset = static_cast<size_t>(chromaRow) * static_cast<size_t>(picture.chromaPitch);
    ConvertRowPair(pair, picture.u + chromaOffset, picture.v + chromaOffset, columns, fastColumns, kernel);
  }
}

}  // namespace pallux::media
