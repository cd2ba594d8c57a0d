// The decoder as a session holds it, for the front end's tests.
#pragma once

#include <cstdint>
#include <memory>

#include "media/video_decoder.h"
#include "tests/media/decoder_fixture.h"

namespace pallux::test {

// One session's decoder as a session sets it up: the shared block, the two
// formats (width x height, Q264) and a bitmap of width x height x 3 bytes.
struct DecoderSession {
  DecoderSession(int w, int h);
  // Open again with the session's size.
  void Open();
  // Decompress as the sessions call it; also checks (EXPECT) that the frame
  // comes back byte for byte as it went in.
  int Decode(Bytes frame);
  bool Black(int x, int y) const;

  std::unique_ptr<uint8_t[]> block;
  media::VideoDecoder decoder;
  int width, height;
  media::BitmapInfoHeader input, output;
  Bytes picture;
};

}  // namespace pallux::test
