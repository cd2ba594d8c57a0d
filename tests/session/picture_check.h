// Picture comparisons for the session tests: PSNR, and libjpeg as the
// independent reader of snapshot files.
#pragma once

#include <jpeglib.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pallux::test {

// Computes the mean squared error over all n bytes and returns 10 * log10(255² / MSE), with
// identical buffers giving 99 instead of a division by zero. If every byte is off by 5, MSE is 25
// and the result is 10 * log10(2601), about 34.2 dB.
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / n));
}

// libjpeg's reading of a file: top-down packed RGB.
inline bool ReadJpeg(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgb) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file reads as empty, so it and any file under 4 bytes are rejected before libjpeg
  // sees them.
  if (file.size() < 4) return false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // RGB output makes each row w * 3 packed bytes, whatever colour space the file holds.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *w = static_cast<int>(cinfo.output_width);
  *h = static_cast<int>(cinfo.output_height);
  rgb->assign(static_cast<size_t>(*w) * *h * 3, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Each scanline goes to its own offset, output_scanline * w * 3, and is read one row per call.
    JSAMPROW row = rgb->data() + static_cast<size_t>(cinfo.output_scanline) * *w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace pallux::test
