// libFuzzer target over VideoDecoder::Decompress, xvidcore included: one
// decoder opened at 176 x 144 takes every input as a frame. Whatever the
// stream codes (any VOL size), writes stay inside the bitmap and the
// caller's frame comes back as it went in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pallux::media;
  static std::unique_ptr<uint8_t[]> block(new uint8_t[kDecoderBlockBytes]);
  static VideoDecoder decoder(block.get());
  static BitmapInfoHeader input, output;
  static std::vector<uint8_t> picture(176 * 144 * 3);  // exactly the bitmap: the sanitizer sees its end
  static int frames = 0;
  if (frames++ % 64 == 0) {  // a new stream now and then, as sessions do
    input.biWidth = output.biWidth = 176;
    input.biHeight = output.biHeight = 144;
    input.biCompression = kQ264Tag;
    if (decoder.Open(&input, &output) != 0) std::abort();
  }
  std::vector<uint8_t> frame(data, data + size);
  input.biSizeImage = static_cast<uint32_t>(size);
  DecompressParams params;
  params.lpbiInput = &input;
  params.lpInput = frame.data();
  params.lpbiOutput = &output;
  params.lpOutput = picture.data();
  decoder.Decompress(&params);
  if (size > 0 && std::memcmp(frame.data(), data, size) != 0) std::abort();
  return 0;
}
