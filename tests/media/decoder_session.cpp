/*
 * Sets up a VideoDecoder over a freshly allocated shared block, opened with width x height Q264
 * input and output formats. Decode hands the decoder a copy of the frame and the session's picture
 * as the output bitmap. It then checks that the decoder left the frame bytes as they came in.
 * Black reads one BGR pixel of the last picture.
 */
#include "tests/media/decoder_session.h"

#include <gtest/gtest.h>

namespace pallux::test {

DecoderSession::DecoderSession(int w, int h)
    : block(new uint8_t[media::kDecoderBlockBytes]), decoder(block.get()), width(w), height(h) {
  // The 0x55 fill lets tests tell untouched pixels from ones the decoder blacked out.
  picture.assign(static_cast<size_t>(w) * h * 3, 0x55);
  Open();
}

void DecoderSession::Open() {
  input.biWidth = output.biWidth = width;
  input.biHeight = output.biHeight = height;
  input.biCompression = media::kQ264Tag;
  output.biSizeImage = media::kOutputSizeImage;
  // A failed open is reported as a test failure but does not stop the session.
  EXPECT_EQ(decoder.Open(&input, &output), 0);
}

int DecoderSession::Decode(Bytes frame) {
  // The decoder may rewrite frame bytes in place during Decompress; this copy checks they are
  // restored.
  const Bytes before = frame;
  input.biSizeImage = static_cast<uint32_t>(frame.size());
  media::DecompressParams params;
  params.lpbiInput = &input;
  params.lpInput = frame.data();
  params.lpbiOutput = &output;
  params.lpOutput = picture.data();
  const int result = decoder.Decompress(&params);
  EXPECT_EQ(frame, before) << "the caller's frame changed";
  return result;
}

bool DecoderSession::Black(int x, int y) const {
  const uint8_t* p = &picture[(static_cast<size_t>(y) * width + x) * 3];
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

}  // namespace pallux::test
