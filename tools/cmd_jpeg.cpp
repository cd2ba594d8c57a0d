// pallux-tool jpeg IN.ppm OUT.jpg: encodes a binary PPM picture with the
// snapshot encoder, as a snapshot of that picture would be saved.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/jpeg_encoder.h"
#include "tool_command.h"
#include "tool_files.h"

namespace {

// Skips blanks and '#' comments between PPM header fields.
void SkipSpace(const std::vector<uint8_t>& d, size_t* pos) {
  // Stops at the first byte that is neither a blank nor inside a comment; a '#' comment runs to
  // the end of its line, and that newline is then skipped as a blank.
  while (*pos < d.size()) {
    if (d[*pos] == '#') {
      while (*pos < d.size() && d[*pos] != '\n') ++*pos;
    } else if (d[*pos] == ' ' || d[*pos] == '\t' || d[*pos] == '\r' || d[*pos] == '\n') {
      ++*pos;
    } else {
      return;
    }
  }
}

bool ReadNumber(const std::vector<uint8_t>& d, size_t* pos, long* value) {
  SkipSpace(d, pos);
  long v = 0;
  size_t start = *pos;
  // At most nine digits are taken, so the value stays below 1,000,000,000 and fits any long; a
  // tenth digit is left in place and becomes the start of the next field read.
  while (*pos < d.size() && d[*pos] >= '0' && d[*pos] <= '9' && *pos - start < 9) {
    v = v * 10 + (d[*pos] - '0');
    ++*pos;
  }
  *value = v;
  // False when no digit follows the blanks, e.g. at the end of the data or on a sign.
  return *pos > start;
}

int RunJpeg(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pallux-tool jpeg IN.ppm OUT.jpg\n");
    return 2;
  }
  std::vector<uint8_t> ppm;
  if (!pallux::tool::ReadWholeFile(argv[1], &ppm)) {
    std::fprintf(stderr, "jpeg: cannot read %s\n", argv[1]);
    return 1;
  }
  // Header fields start after the two magic bytes; the test below also needs at least one byte
  // after maxval, the blank that separates the header from the samples.
  size_t pos = 2;
  long width = 0, height = 0, maxval = 0;
  if (ppm.size() < 2 || ppm[0] != 'P' || ppm[1] != '6' || !ReadNumber(ppm, &pos, &width) ||
      !ReadNumber(ppm, &pos, &height) || !ReadNumber(ppm, &pos, &maxval) || pos >= ppm.size()) {
    std::fprintf(stderr, "jpeg: %s is not a binary PPM (P6) picture\n", argv[1]);
    return 1;
  }
  ++pos;  // the single blank after maxval
  if (maxval != 255 || width < 1 || height < 1 || width > 65535 || height > 65535) {
    std::fprintf(stderr, "jpeg: need 8-bit samples and sizes 1..65535 (got %ldx%ld, maxval %ld)\n", width,
                 height, maxval);
    return 1;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  // Dividing instead of multiplying rowBytes by height avoids overflow; e.g. width 4 gives 12-byte
  // rows, so 100 remaining bytes hold 8 whole rows, enough for any height up to 8. Bytes after the
  // last row are ignored.
  if ((ppm.size() - pos) / rowBytes < static_cast<size_t>(height)) {
    std::fprintf(stderr, "jpeg: %s is shorter than %ldx%ld pixels\n", argv[1], width, height);
    return 1;
  }
  // PPM is top row first, RGB; the encoder takes a bottom-up BGR bitmap with
  // rows padded to 4 bytes.
  const size_t pitch = (rowBytes + 3) / 4 * 4;
  // Zero-filled, so the padding bytes at the end of each row are 0; e.g. width 5 gives 15 bytes of
  // pixels and a pitch of 16.
  std::vector<uint8_t> bitmap(pitch * static_cast<size_t>(height), 0);
  for (long y = 0; y < height; ++y) {
    const uint8_t* src = ppm.data() + pos + static_cast<size_t>(y) * rowBytes;
    // PPM row y goes to bitmap row height-1-y, so the first PPM row becomes the last bitmap row.
    uint8_t* dst = bitmap.data() + pitch * static_cast<size_t>(height - 1 - y);
    for (long x = 0; x < width; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  pallux::media::JpegEncoder encoder(100);
  // The output buffer is sized by MaxFileSize for these dimensions; Encode reports the bytes it
  // used in length, and the buffer is trimmed to that before writing.
  std::vector<uint8_t> out(pallux::media::JpegEncoder::MaxFileSize(static_cast<int>(width), static_cast<int>(height)));
  uint32_t length = 0;
  if (!encoder.Encode(bitmap.data(), out.data(), out.size(), static_cast<int>(width), static_cast<int>(height),
                      &length)) {
    std::fprintf(stderr, "jpeg: encoding failed\n");
    return 1;
  }
  out.resize(length);
  if (!pallux::tool::WriteWholeFile(argv[2], out)) {
    std::fprintf(stderr, "jpeg: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %ldx%ld, %u bytes\n", argv[2], width, height, length);
  return 0;
}

}  // namespace

PALLUX_TOOL_COMMAND(jpeg, "jpeg", "  jpeg IN.ppm OUT.jpg      encode a binary PPM picture with the snapshot encoder",
                    RunJpeg);
