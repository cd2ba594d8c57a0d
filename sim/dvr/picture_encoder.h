// What the live stream needs of a video encoder: recorder frames, one per
// picture, of one stream. A new stream (a new video request) gets a new
// encoder, so its first frame carries the stream headers the client needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sim/frames/recorder_frame.h"

namespace pallux::sim {

struct EncoderSettings {
  int width = 176;
  int height = 144;
  int fps = 25;
  int quality = 50;  // 1..100, as the client's quality command gives it
  FrameForm form = FrameForm::D;
};

class PictureEncoder {
 public:
  virtual ~PictureEncoder() = default;
  // One 24-bit BGR picture of the settings' size, bottom row first, to the
  // bytes of one recorder frame. Empty when the picture could not be coded.
  virtual std::vector<uint8_t> Encode(const std::vector<uint8_t>& bgrBottomUp) = 0;
};

using PictureEncoderFactory = std::function<std::unique_ptr<PictureEncoder>(const EncoderSettings&)>;

// The recorder's own encoder: MPEG-4 in the recorder's frame forms. Null when
// the encoder cannot be opened for these settings.
std::unique_ptr<PictureEncoder> CreateRecorderEncoder(const EncoderSettings& settings);

}  // namespace pallux::sim
