// pallux-tool decode: feeds recorder frame files, in order, to one
// VideoDecoder and writes the last picture the way a session shows it.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/video_decoder.h"
#include "tool_command.h"
#include "tool_files.h"

namespace {

// Limits on frame file size (16 MiB) and on each picture side.
constexpr size_t kMaxFrameBytes = 16 * 1024 * 1024;
constexpr int kMaxSide = 4096;

// The sessions show the picture as a bottom-up bitmap: the last row of the
// buffer is the top row on screen. Returns packed RGB, top row first.
std::vector<uint8_t> AsShown(const std::vector<uint8_t>& bgr, int width, int height) {
  // Output row y takes buffer row height-1-y, with blue and red swapped. For a height of 480, row
  // 0 comes from buffer row 479.
  std::vector<uint8_t> rgb(bgr.size());
  const size_t pitch = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &bgr[static_cast<size_t>(height - 1 - y) * pitch];
    uint8_t* dst = &rgb[static_cast<size_t>(y) * pitch];
    for (int x = 0; x < width; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return rgb;
}

// P6 header, then the packed RGB bytes. fclose runs even after a failed write, and both must
// succeed.
bool WritePpm(const char* path, const std::vector<uint8_t>& rgb, int width, int height) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fprintf(f, "P6\n%d %d\n255\n", width, height) > 0;
  ok = ok && std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  return std::fclose(f) == 0 && ok;
}

// libpng's simplified writer. The row stride is width*3, and no colour map is given for plain RGB.
bool WritePng(const char* path, const std::vector<uint8_t>& rgb, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr) != 0;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

int Usage() {
  std::fprintf(stderr, "usage: pallux-tool decode --width W --height H [--out FILE.ppm|.png] FRAME...\n");
  return 2;
}

// --width and --height must be whole numbers from 1 to 4096. A flag given as the last argument has
// no value and lands in the "--" branch, so it prints usage. Any other argument is a frame file.
int RunDecode(int argc, char** argv) {
  int width = 0, height = 0;
  std::string out;
  std::vector<const char*> frames;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--width" || arg == "--height" || arg == "--out") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "--out") {
        out = value;
      } else {
        char* end = nullptr;
        const long v = std::strtol(value, &end, 10);
        if (*end != '\0' || v <= 0 || v > kMaxSide) return Usage();
        (arg == "--width" ? width : height) = static_cast<int>(v);
      }
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      frames.push_back(argv[i]);
    }
  }
  if (width == 0 || height == 0 || frames.empty()) return Usage();
  // The suffix alone chooses the format written below.
  if (!out.empty() && !EndsWith(out, ".ppm") && !EndsWith(out, ".png")) {
    std::fprintf(stderr, "pallux-tool decode: --out must name a .ppm or .png file\n");
    return 2;
  }

  // The decoder works in this caller-owned block. Declaring it first means it is destroyed after
  // the decoder.
  std::unique_ptr<uint8_t[]> block(new uint8_t[pallux::media::kDecoderBlockBytes]);
  pallux::media::VideoDecoder decoder(block.get());
  pallux::media::BitmapInfoHeader input, output;
  input.biWidth = output.biWidth = width;
  input.biHeight = output.biHeight = height;
  input.biCompression = pallux::media::kQ264Tag;
  output.biSizeImage = pallux::media::kOutputSizeImage;
  // Any nonzero result means the decoder was not set up.
  if (decoder.Open(&input, &output) != 0) {
    std::fprintf(stderr, "pallux-tool decode: the MPEG-4 decoder cannot be created\n");
    return 1;
  }
  // One zeroed picture buffer shared by all frames. What it holds at the end is what the decoder
  // last wrote there, and it stays zero if no frame was taken.
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3, 0);
  std::vector<uint8_t> frame;
  for (size_t n = 0; n < frames.size(); ++n) {
    if (!pallux::tool::ReadWholeFile(frames[n], &frame, kMaxFrameBytes)) {
      std::fprintf(stderr, "pallux-tool decode: cannot read %s\n", frames[n]);
      return 1;
    }
    // Each frame's size goes into the input header before its Decompress call. A refused frame
    // does not stop the loop.
    input.biSizeImage = static_cast<uint32_t>(frame.size());
    pallux::media::DecompressParams params;
    params.lpbiInput = &input;
    params.lpInput = frame.data();
    params.lpbiOutput = &output;
    params.lpOutput = picture.data();
    const int result = decoder.Decompress(&params);
    std::printf("frame %zu: %s\n", n + 1, result == 0 ? "taken" : "refused");
  }
  // Without --out, only the per-frame lines are printed.
  if (out.empty()) return 0;
  const std::vector<uint8_t> rgb = AsShown(picture, width, height);
  const bool written = EndsWith(out, ".png") ? WritePng(out.c_str(), rgb, width, height)
                                             : WritePpm(out.c_str(), rgb, width, height);
  if (!written) {
    std::fprintf(stderr, "pallux-tool decode: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

PALLUX_TOOL_COMMAND(decode, "decode",
                    "  decode --width W --height H [--out FILE.ppm|.png] FRAME...\n"
                    "                           feed recorder frame files in order to one video decoder,\n"
                    "                           print \"frame N: taken|refused\", write the last picture\n"
                    "                           as the live view shows it (top row first)",
                    RunDecode);
