// The simulated recorder's video encoder: raw 24-bit pictures in, recorder
// frames out. MPEG-4 comes from xvidcore's own encoder; the recorder's extra
// 40 VOL header bits and the frame envelope are added here.
//
// One object per stream, used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sim/frames/recorder_frame.h"

namespace pallux::sim {

class RecorderEncoder {
 public:
  // width x height pictures at `fps` frames a second; quality 1 (coarse) to
  // 100 (finest), mapped to a fixed quantiser. A key frame (with its VOL
  // header) every `keyInterval` frames; `interlaced` codes the pictures as
  // fields, as recorders do for full-size analogue cameras. Returns nullptr
  // when the size or rate is out of range or the library refuses.
  static std::unique_ptr<RecorderEncoder> Open(int width, int height, int fps, int quality, int keyInterval = 25,
                                               bool interlaced = false);
  ~RecorderEncoder();
  RecorderEncoder(const RecorderEncoder&) = delete;
  RecorderEncoder& operator=(const RecorderEncoder&) = delete;

  // Encodes one picture: packed BGR, width * 3 bytes a row, coded row first
  // at the lowest address. With `extendedVol`, every VOL header gets the
  // recorder's 40 extra bits. Returns the bare MPEG-4 bitstream, empty on
  // failure.
  std::vector<uint8_t> EncodeBitstream(std::span<const uint8_t> picture, bool extendedVol);

  // The same from a 4:2:0 picture: contiguous Y, U and V planes
  // (ContiguousPlanes), for samples no BGR picture converts to.
  std::vector<uint8_t> EncodePlanesBitstream(std::span<const uint8_t> yuv, bool extendedVol);

  // Encodes one picture and wraps it as a recorder frame; the VOL headers
  // are extended exactly when the form says so (FormHasExtendedVol).
  std::vector<uint8_t> Encode(std::span<const uint8_t> picture, const FrameOptions& options);

  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  RecorderEncoder() = default;
  std::vector<uint8_t> EncodeInput(int colourSpace, const uint8_t* input, int stride, bool extendedVol);
  void* handle_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int quant_ = 4;
  bool interlaced_ = false;
};

// Gives every VOL header of `bitstream` that precedes its first VOP the 40
// extra bits of the recorder's encoder.
void AddVolExtensions(std::vector<uint8_t>& bitstream);

}  // namespace pallux::sim
