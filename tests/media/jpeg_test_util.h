// Helpers of the snapshot encoder tests: pictures made by code, and libjpeg
// as the independent reader (and, for comparisons, writer) of JFIF files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pallux::media::test {

struct Rgb {
  uint8_t r, g, b;
};

// A top-down RGB picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture MakePicture(int width, int height, const std::function<Rgb(int x, int y)>& colour);

// The encoder's input: bottom-up BGR rows padded to 4 bytes; the pad bytes
// hold garbage so that reading them would show.
std::vector<uint8_t> ToBitmap(const Picture& picture);

// Encodes with a JpegEncoder of the given quality into a buffer of
// MaxFileSize; empty on failure.
std::vector<uint8_t> EncodeSnapshot(const Picture& picture, int quality = 100);

// Decodes a JFIF file to RGB with libjpeg; false (and a message in *error)
// when libjpeg refuses it.
bool DecodeJpeg(const std::vector<uint8_t>& file, Picture* out, std::string* error);

// The quantised coefficients of each component, block by block in natural
// order, as libjpeg reads them from the file.
struct Coefficients {
  int blocksWide[3];
  int blocksHigh[3];
  std::vector<int16_t> blocks[3];  // 64 values a block, blocks row by row
  const int16_t* Block(int c, int bx, int by) const {
    return blocks[c].data() + (static_cast<size_t>(by) * blocksWide[c] + bx) * 64;
  }
};
bool ReadCoefficients(const std::vector<uint8_t>& file, Coefficients* out, std::string* error);

// libjpeg's own file for the picture: quality, 4:2:0, 300 dpi, standard
// Huffman tables. Used to compare the header segments.
std::vector<uint8_t> LibjpegEncode(const Picture& picture, int quality);

// libjpeg's file for already converted and subsampled planes (raw data in,
// fast integer DCT): Y is yStride x 16*mcuRows, Cb and Cr half of it each way.
std::vector<uint8_t> LibjpegEncodeRaw(int width, int height, const std::vector<uint8_t>& y,
                                      const std::vector<uint8_t>& cb, const std::vector<uint8_t>& cr);

// Offset of the first byte after the SOS segment (start of entropy-coded
// data); 0 when there is none.
size_t ScanStart(const std::vector<uint8_t>& file);

double Psnr(const Picture& a, const Picture& b);

std::string HexDiff(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual);

}  // namespace pallux::media::test
