/*
 * Adapts the recorder's own encoder to PictureEncoder. CreateRecorderEncoder opens a
 * RecorderEncoder with the settings and wraps it. The wrapper checks the picture size and passes
 * the configured frame form with every Encode call.
 */
#include "sim/dvr/picture_encoder.h"

#include "sim/frames/recorder_encoder.h"

namespace pallux::sim {
namespace {

class RecorderPictureEncoder : public PictureEncoder {
 public:
  RecorderPictureEncoder(std::unique_ptr<RecorderEncoder> encoder, FrameForm form)
      : encoder_(std::move(encoder)) {
    options_.form = form;
  }

  std::vector<uint8_t> Encode(const std::vector<uint8_t>& bgrBottomUp) override {
    const size_t expected = static_cast<size_t>(encoder_->Width()) * encoder_->Height() * 3;
    // The picture must be exactly width × height × 3 bytes, for example 76032 bytes at 176x144.
    // Any other size gives an empty result, which the stream treats as a failed frame.
    if (bgrBottomUp.size() != expected) return {};
    return encoder_->Encode(bgrBottomUp, options_);
  }

 private:
  std::unique_ptr<RecorderEncoder> encoder_;
  FrameOptions options_;
};

}  // namespace

std::unique_ptr<PictureEncoder> CreateRecorderEncoder(const EncoderSettings& settings) {
  // A key frame every second, so that a client joining late sees a picture soon.
  auto encoder = RecorderEncoder::Open(settings.width, settings.height, settings.fps, settings.quality, settings.fps);
  // Open can fail for some settings; the null result reaches LiveStream::OpenEncoder, which logs
  // it.
  if (!encoder) return nullptr;
  return std::make_unique<RecorderPictureEncoder>(std::move(encoder), settings.form);
}

}  // namespace pallux::sim
