// Turns a decoded 4:2:0 picture into the packed 24-bit BGR picture that
// sessions show, with the same arithmetic as xvidcore's own output stage on
// x86: the columns before FastColumns(width) use its 6-bit fixed-point
// coefficients, the rest its 13-bit ones, each 2 x 2 block sharing one
// chroma sample. Doing it here, with AVX-512, AVX2 or SSSE3 when the
// processor has them, is much faster than the library's conversion, and the
// pictures stay byte for byte the library's (the decoder tests check it).
//
// Pure functions, safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux::media {

// A progressive 4:2:0 picture of even width and height: chroma planes of
// width/2 x height/2 samples.
struct PlanarPicture {
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  int yPitch = 0;
  int chromaPitch = 0;
  int width = 0;
  int height = 0;
};

// A width x height picture kept in one block, as the decoder asks the
// library for it: Y, then U, then V, each plane without padding.
inline size_t ContiguousPlanesBytes(int width, int height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}
inline PlanarPicture ContiguousPlanes(const uint8_t* bytes, int width, int height) {
  const size_t luma = static_cast<size_t>(width) * static_cast<size_t>(height);
  return {bytes, bytes + luma, bytes + luma + luma / 4, width, width / 2, width, height};
}

// The library converts blocks of 16 columns with its 6-bit coefficients and
// the remaining columns with its 13-bit ones; a width that is a multiple of
// 16 still has its last two columns converted the second way.
inline int FastColumns(int width) { return width % 16 != 0 ? width - width % 16 : width - 2; }

// The instruction sets the conversion can use; every path gives the same
// bytes. Sessions take the fastest the processor has; tests try each one.
enum class ConversionPath { Fastest, Avx2, Ssse3, Portable };
bool PathAvailable(ConversionPath path);

// Writes the first `rows` x `columns` pixels of `picture` (both within its
// size) to `out`, `outPitch` bytes a row: top row first, or with `flipped`
// the bottom row of the picture first, as the library's VFLIP output does.
// An unavailable path falls back to the portable one.
void ConvertToBgr(const PlanarPicture& picture, int rows, int columns, bool flipped, uint8_t* out, int outPitch,
                  ConversionPath path = ConversionPath::Fastest);

}  // namespace pallux::media
