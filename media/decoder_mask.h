// The privacy mask of a video stream: rectangles that the decoder front end
// blacks out in every decoded picture.
//
// The recorder sends a mask block of up to 10240 bytes: its 32-bit word at
// byte 8 is the rectangle count, and the rectangles start at byte 32, 16
// bytes each (left, top, right, bottom, signed 32-bit, in a 360 x 240 grid).
// Loading scales them to pixels of the picture, right and bottom exclusive.
// Owned by one VideoDecoder; used on its decoding thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pallux::media {

struct MaskRect {
  int32_t left, top, right, bottom;
  bool operator==(const MaskRect&) const = default;
};

class PrivacyMask {
 public:
  // Copies `length` bytes (at most 10240) of a mask block and scales its
  // rectangles to a width x height picture. Rectangles beyond what the
  // copied bytes hold are ignored.
  void Load(const uint8_t* block, size_t length, int width, int height);

  // Mirrors the rectangles vertically in a picture of `height` rows.
  void Flip(int height);

  // Sets to 0 the pixels of every rectangle in a packed 24-bit picture of
  // width x height (pitch width * 3), clipped to the picture.
  void BlackOut(uint8_t* picture, int width, int height) const;

  const std::vector<MaskRect>& Rects() const { return rects_; }

 private:
  std::vector<MaskRect> rects_;
};

// The scale factors from the recorder's 360 x 240 grid to a picture; the
// 625-line sizes use a 288-row grid.
float MaskScaleX(int width);
float MaskScaleY(int width, int height);

}  // namespace pallux::media
