/*
 * Builds test pictures from a colour function, turns them into the encoder's bottom-up BGR input,
 * and runs the snapshot JpegEncoder over them. libjpeg then decodes the result to pixels or to
 * quantised coefficients, or writes its own reference files from RGB or from ready subsampled
 * planes. Both decoders install ErrorManager, so a libjpeg fatal error long-jumps back to a setjmp
 * in the calling function, which destroys the decompressor and returns false with the message.
 * ScanStart, Psnr and HexDiff compare outputs: where entropy-coded data begins, how close two
 * pictures are, and where two files first differ.
 */
#include "tests/media/jpeg_test_util.h"

#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "media/jpeg_encoder.h"

namespace pallux::media::test {

namespace {

// mgr must stay the first member: libjpeg keeps a pointer to it as info->err, and OnError casts
// that pointer back to the whole ErrorManager to reach jump and message.
struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's fatal-error exit: it formats the message into the ErrorManager, then longjmps
// to the setjmp in DecodeJpeg or ReadCoefficients, so it never returns to libjpeg.
void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Discards every warning and trace message instead of printing it.
void OnMessage(j_common_ptr, int) {}

}  // namespace

// Calls colour once per pixel, rows top to bottom, and stores at y * width + x so that Picture::At
// reads it back; with width 4, (x 1, y 2) lands at index 9.
Picture MakePicture(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  Picture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.pixels[static_cast<size_t>(y) * width + x] = colour(x, y);
  }
  return p;
}

std::vector<uint8_t> ToBitmap(const Picture& picture) {
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of BGR, rounded up to a pitch
  // of 16.
  const size_t pitch = (static_cast<size_t>(picture.width) * 3 + 3) / 4 * 4;
  // The pads are filled with a non-zero pattern, so an encoder that reads them changes its output.
  std::vector<uint8_t> bits(pitch * picture.height, 0xA5);
  for (int y = 0; y < picture.height; ++y) {
    // Bottom-up: picture row 0 is written to the last bitmap row, and row height - 1 to the first.
    uint8_t* row = bits.data() + pitch * (picture.height - 1 - y);
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = picture.At(x, y);
      row[3 * x] = c.b;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.r;
    }
  }
  return bits;
}

std::vector<uint8_t> EncodeSnapshot(const Picture& picture, int quality) {
  JpegEncoder encoder(quality);
  const std::vector<uint8_t> bits = ToBitmap(picture);
  // The buffer is sized to the encoder's worst case, and the length it reports trims it
  // afterwards.
  std::vector<uint8_t> out(JpegEncoder::MaxFileSize(picture.width, picture.height));
  uint32_t length = 0;
  if (!encoder.Encode(bits.data(), out.data(), out.size(), picture.width, picture.height, &length)) return {};
  out.resize(length);
  return out;
}

bool DecodeJpeg(const std::vector<uint8_t>& file, Picture* out, std::string* error) {
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  // Lives in this frame: a longjmp from inside libjpeg skips only C frames.
  std::vector<uint8_t> rgb;
  // setjmp returns 0 on the first pass and 1 only when OnError jumps back from any libjpeg call
  // below; the decompressor is then destroyed before the message is reported.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    *error = err.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  // Asking for RGB after the header and before starting makes libjpeg do the YCbCr conversion and
  // chroma upsampling itself, giving 3 bytes a pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  rgb.resize(static_cast<size_t>(info.output_width) * info.output_height * 3);
  // One scanline per call, each placed at output_scanline * width * 3 in the top-down buffer.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  const int warnings = static_cast<int>(err.mgr.num_warnings);
  out->width = static_cast<int>(info.output_width);
  out->height = static_cast<int>(info.output_height);
  jpeg_destroy_decompress(&info);
  out->pixels.resize(rgb.size() / 3);
  // Copies the interleaved RGB bytes straight into the Rgb array, relying on its r, g, b member
  // order.
  std::memcpy(out->pixels.data(), rgb.data(), rgb.size());
  if (warnings) {
    *error = "libjpeg warned " + std::to_string(warnings) + " times";
    return false;
  }
  return true;
}

bool ReadCoefficients(const std::vector<uint8_t>& file, Coefficients* out, std::string* error) {
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    *error = err.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&info, TRUE);
  // Reads the quantised DCT coefficients without any inverse DCT, as one virtual block array per
  // component.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
  // Only the first three components are kept, matching Coefficients' three slots; a greyscale file
  // fills slot 0 alone.
  for (int c = 0; c < 3 && c < info.num_components; ++c) {
    const jpeg_component_info& comp = info.comp_info[c];
    out->blocksWide[c] = static_cast<int>(comp.width_in_blocks);
    out->blocksHigh[c] = static_cast<int>(comp.height_in_blocks);
    out->blocks[c].assign(static_cast<size_t>(comp.width_in_blocks) * comp.height_in_blocks * 64, 0);
    for (JDIMENSION by = 0; by < comp.height_in_blocks; ++by) {
      // Requests one block row, read-only; rows[0][bx] is then the 64-coefficient block at (bx,
      // by).
      JBLOCKARRAY rows = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info), arrays[c], by, 1,
                                                          FALSE);
      for (JDIMENSION bx = 0; bx < comp.width_in_blocks; ++bx) {
        // Blocks are packed row by row, so block (bx, by) starts at (by * width_in_blocks + bx) *
        // 64, as Coefficients::Block computes.
        std::memcpy(out->blocks[c].data() + (static_cast<size_t>(by) * comp.width_in_blocks + bx) * 64,
                    rows[0][bx], 64 * sizeof(int16_t));
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

namespace {

// in_color_space must be set before jpeg_set_defaults, which derives the component setup from it.
// The quality call forces baseline tables, density_unit 1 means dots per inch, and optimize_coding
// FALSE keeps the standard Huffman tables.
void SetCommon(jpeg_compress_struct* info, int width, int height, int quality, J_COLOR_SPACE input) {
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = input;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  info->density_unit = 1;
  info->X_density = 300;
  info->Y_density = 300;
  info->optimize_coding = FALSE;
  // 4:2:0 is the default for YCbCr; say it anyway.
  info->comp_info[0].h_samp_factor = 2;
  info->comp_info[0].v_samp_factor = 2;
  // Y sampled 2 x 2 against Cb and Cr at 1 x 1 makes each MCU 16 x 16 pixels, which
  // LibjpegEncodeRaw's 16-row batches depend on.
  for (int c = 1; c < 3; ++c) info->comp_info[c].h_samp_factor = info->comp_info[c].v_samp_factor = 1;
}

}  // namespace

std::vector<uint8_t> LibjpegEncode(const Picture& picture, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer as it writes; the bytes are copied into a vector and the
  // buffer is freed after the compressor is destroyed.
  jpeg_mem_dest(&info, &mem, &size);
  SetCommon(&info, picture.width, picture.height, quality, JCS_RGB);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  while (info.next_scanline < info.image_height) {
    // Each row goes through a scratch buffer because jpeg_write_scanlines takes a non-const row;
    // width Rgb values are copied as width * 3 bytes.
    std::memcpy(row.data(), &picture.pixels[static_cast<size_t>(info.next_scanline) * picture.width], row.size());
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> file(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return file;
}

std::vector<uint8_t> LibjpegEncodeRaw(int width, int height, const std::vector<uint8_t>& y,
                                      const std::vector<uint8_t>& cb, const std::vector<uint8_t>& cr) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  SetCommon(&info, width, height, 100, JCS_YCbCr);
  // With raw data in, libjpeg skips colour conversion and downsampling and takes the caller's
  // planes as they are.
  info.raw_data_in = TRUE;
  info.dct_method = JDCT_IFAST;
  jpeg_start_compress(&info, TRUE);
  // Each jpeg_write_raw_data call must carry exactly one MCU row: 16 luma rows and 8 chroma rows.
  // For 180 x 90 this gives mcuRows 6, yStride 192 and cStride 96, so Y must hold 96 rows of 192
  // bytes.
  const int mcuRows = (height + 15) / 16;
  const size_t yStride = static_cast<size_t>((width + 15) / 16) * 16;
  const size_t cStride = yStride / 2;
  for (int m = 0; m < mcuRows; ++m) {
    JSAMPROW yRows[16], cbRows[8], crRows[8];
    // const_cast is needed only because JSAMPROW is non-const; libjpeg reads these rows.
    for (int r = 0; r < 16; ++r) yRows[r] = const_cast<uint8_t*>(y.data()) + (m * 16 + r) * yStride;
    for (int r = 0; r < 8; ++r) {
      cbRows[r] = const_cast<uint8_t*>(cb.data()) + (m * 8 + r) * cStride;
      crRows[r] = const_cast<uint8_t*>(cr.data()) + (m * 8 + r) * cStride;
    }
    JSAMPARRAY planes[3] = {yRows, cbRows, crRows};
    jpeg_write_raw_data(&info, planes, 16);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> file(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return file;
}

size_t ScanStart(const std::vector<uint8_t>& file) {
  // Starts after the 2-byte SOI marker. Each segment's length counts its own two length bytes, so
  // a segment at 2 with length 16 moves pos to 20.
  size_t pos = 2;
  while (pos + 4 <= file.size() && file[pos] == 0xFF) {
    const uint8_t marker = file[pos + 1];
    const size_t length = (static_cast<size_t>(file[pos + 2]) << 8) | file[pos + 3];
    pos += 2 + length;
    // 0xDA is SOS: entropy-coded data starts right after its header, unless that header runs past
    // the end of the file.
    if (marker == 0xDA) return pos <= file.size() ? pos : 0;
  }
  // Reached when a segment boundary holds no 0xFF or fewer than 4 bytes remain.
  return 0;
}

double Psnr(const Picture& a, const Picture& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int d[3] = {a.pixels[i].r - b.pixels[i].r, a.pixels[i].g - b.pixels[i].g, a.pixels[i].b - b.pixels[i].b};
    for (int v : d) sum += v * v;
  }
  // Mean squared error per channel sample; identical pictures would put a zero inside the log, so
  // they get the fixed 99 dB instead.
  const double mse = sum / (3.0 * a.pixels.size());
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::string HexDiff(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& actual) {
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  std::string text = "sizes " + std::to_string(expected.size()) + " / " + std::to_string(actual.size()) +
                     ", first difference at " + std::to_string(i) + "\n";
  // Shows up to 24 bytes starting 8 before the difference; a difference at 100 prints offsets 92
  // to 115 of both files.
  const size_t from = i > 8 ? i - 8 : 0;
  for (const auto* v : {&expected, &actual}) {
    text += v == &expected ? "expected:" : "actual:  ";
    for (size_t k = from; k < from + 24 && k < v->size(); ++k) {
      char hex[4];
      // Three characters plus the terminator fill hex exactly.
      std::snprintf(hex, sizeof(hex), " %02X", (*v)[k]);
      text += hex;
    }
    text += "\n";
  }
  return text;
}

}  // namespace pallux::media::test
