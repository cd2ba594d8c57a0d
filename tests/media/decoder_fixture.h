// Fixtures for the decoder front end tests: synthetic camera pictures, the
// simulator's recorder encoder, and a reference decode of the same streams
// straight through xvidcore, without any recorder extras.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <xvid.h>

#include "sim/frames/recorder_encoder.h"

namespace pallux::test {

using Bytes = std::vector<uint8_t>;

// A moving test card: gradients plus a bright square that moves with `t`.
Bytes MakePicture(int width, int height, int t);

// `count` pictures encoded as bare MPEG-4 (stock VOL headers): a key frame
// first, then predicted frames.
std::vector<Bytes> EncodeBare(int width, int height, int count, int keyInterval = 25);

// Wraps a bare bitstream the way a recorder sends it in the given form
// (VOL headers extended when the form says so).
Bytes ToRecorderFrame(const Bytes& bare, const sim::FrameOptions& options);

// xvidcore alone on bare bitstreams: one picture of width x height at pitch
// width * 3 per frame, as the library writes it.
class ReferenceDecoder {
 public:
  ReferenceDecoder(int width, int height, bool flipped = false);
  ~ReferenceDecoder();
  // Decodes one frame into the picture; returns the picture.
  const Bytes& Decode(const Bytes& bitstream);
  const Bytes& Picture() const { return picture_; }

 private:
  void* handle_ = nullptr;
  int width_, height_;
  bool flipped_;
  Bytes picture_;
};

// Feeds `bitstream` to an xvidcore decoder until it gives a picture (or
// nothing more can be decoded), writing pictures as `output` says.
void DecodeUntilPicture(void* handle, const Bytes& bitstream, const xvid_image_t& output);

// The library's output description for planes kept as media::ContiguousPlanes
// lays them out in `planes`.
xvid_image_t PlanarOutput(uint8_t* planes, int width, int height);

// The library's planes (laid out as media::ContiguousPlanes) of a bare key
// frame, decoded by a decoder of its own.
Bytes DecodePlanes(const Bytes& bitstream, int width, int height);

// "row 12 col 40: 01 02 03 vs 04 05 06" for the first differing pixel, or "".
std::string FirstPixelDifference(const Bytes& a, const Bytes& b, int width);

}  // namespace pallux::test
