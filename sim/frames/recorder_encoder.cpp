// The simulated recorder's MPEG-4 encoder over xvidcore.
#include "sim/frames/recorder_encoder.h"

#include <xvid.h>

#include "media/vol_header.h"
#include "media/yuv_to_bgr.h"

namespace pallux::sim {
namespace {

// Open refuses any side larger than this.
constexpr int kMaxSide = 4096;
// What the recorders write in the extra VOL fields.
constexpr uint32_t kVolExtraField32 = 0x51323634;
constexpr uint8_t kVolExtraField8 = 0x01;

}  // namespace

// The scan walks start codes from the front. Codes 0x20 to 0x2F are MPEG-4 video object layer
// headers, and each one in which FindVolExtensionBit finds a place gets the extra fields.
void AddVolExtensions(std::vector<uint8_t>& bitstream) {
  size_t at = media::NextStartCode(bitstream.data(), bitstream.size(), 0);
  while (at != media::kNoPosition) {
    const uint8_t code = bitstream[at + 3];
    if (code == 0xB6) return;  // the VOP: no headers after it
    if ((code & 0xF0) == 0x20) {
      const size_t bit = media::FindVolExtensionBit(bitstream.data() + at, bitstream.size() - at);
      if (bit != media::kNoPosition) {
        const size_t len = bitstream.size();
        // The vector grows first so the inserted bytes have room. The insert works on the header's
        // old extent (len - at), and the next search runs from at + 4 in the grown buffer, so
        // later headers are found at their shifted positions.
        bitstream.resize(len + media::kVolExtensionBytes);
        media::InsertVolExtension(bitstream.data() + at, len - at, bit, kVolExtraField32, kVolExtraField8);
      }
    }
    at = media::NextStartCode(bitstream.data(), bitstream.size(), at + 4);
  }
}

std::unique_ptr<RecorderEncoder> RecorderEncoder::Open(int width, int height, int fps, int quality, int keyInterval,
                                                       bool interlaced) {
  // The fps bound keeps fbase sane, and the quality range keeps the quantiser within 2..31.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || fps <= 0 || fps > 1000 ||
      quality < 1 || quality > 100 || keyInterval < 1)
    return nullptr;
  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  // Xvid requires global initialisation before an encoder is created; it is repeated on every
  // Open.
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);

  xvid_enc_create_t create{};
  create.version = XVID_VERSION;
  create.width = width;
  create.height = height;
  // The time base is fincr / fbase = 1 / fps seconds per frame.
  create.fincr = 1;
  create.fbase = fps;
  create.max_key_interval = keyInterval;
  // Without B-frames, each encoded picture comes back as its own frame in input order.
  create.max_bframes = 0;
  if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0 || create.handle == nullptr) return nullptr;

  std::unique_ptr<RecorderEncoder> encoder(new RecorderEncoder());
  encoder->handle_ = create.handle;
  encoder->width_ = width;
  encoder->height_ = height;
  // Quality 50 gives 2 + 1450 / 99 = 2 + 14 = 16.
  encoder->quant_ = 2 + (100 - quality) * 29 / 99;  // 100 -> 2, 1 -> 31
  encoder->interlaced_ = interlaced;
  return encoder;
}

RecorderEncoder::~RecorderEncoder() {
  // A handle is set only after a successful create, so a failed Open destroys nothing.
  if (handle_ != nullptr) xvid_encore(handle_, XVID_ENC_DESTROY, nullptr, nullptr);
}

std::vector<uint8_t> RecorderEncoder::EncodeBitstream(std::span<const uint8_t> picture, bool extendedVol) {
  const size_t pitch = static_cast<size_t>(width_) * 3;
  // A picture too short for width * 3 * height bytes returns empty rather than reading past its
  // end.
  if (picture.size() < pitch * static_cast<size_t>(height_)) return {};
  return EncodeInput(XVID_CSP_BGR, picture.data(), static_cast<int>(pitch), extendedVol);
}

std::vector<uint8_t> RecorderEncoder::EncodePlanesBitstream(std::span<const uint8_t> yuv, bool extendedVol) {
  // The library takes the chroma pitch as half the luma pitch.
  if (width_ % 2 != 0 || height_ % 2 != 0 || yuv.size() < media::ContiguousPlanesBytes(width_, height_)) return {};
  // For I420 the stride given is the luma width; the library takes half of it for U and V.
  return EncodeInput(XVID_CSP_I420, yuv.data(), width_, extendedVol);
}

std::vector<uint8_t> RecorderEncoder::EncodeInput(int colourSpace, const uint8_t* input, int stride,
                                                  bool extendedVol) {
  // The output room is twice the raw BGR size plus 4096, passed as the limit and shrunk to what
  // was written.
  std::vector<uint8_t> out(static_cast<size_t>(width_) * 3 * static_cast<size_t>(height_) * 2 + 4096);

  xvid_enc_frame_t frame{};
  frame.version = XVID_VERSION;
  frame.vol_flags = interlaced_ ? XVID_VOL_INTERLACING : 0;
  frame.vop_flags = XVID_VOP_HALFPEL;
  frame.motion = XVID_ME_HALFPELREFINE16;
  frame.input.csp = colourSpace;
  frame.input.plane[0] = const_cast<uint8_t*>(input);
  frame.input.stride[0] = stride;
  // Auto frame typing lets the library place key frames by max_key_interval.
  frame.type = XVID_TYPE_AUTO;
  frame.quant = quant_;
  frame.bitstream = out.data();
  frame.length = static_cast<int>(out.size());

  xvid_enc_stats_t stats{};
  stats.version = XVID_VERSION;
  const int written = xvid_encore(handle_, XVID_ENC_ENCODE, &frame, &stats);
  // A result of zero or less, meaning an error or no output, gives an empty bitstream.
  if (written <= 0) return {};
  out.resize(static_cast<size_t>(written));
  if (extendedVol) AddVolExtensions(out);
  return out;
}

std::vector<uint8_t> RecorderEncoder::Encode(std::span<const uint8_t> picture, const FrameOptions& options) {
  // The VOL headers are extended exactly when the frame form requires it.
  const std::vector<uint8_t> bitstream = EncodeBitstream(picture, FormHasExtendedVol(options));
  if (bitstream.empty()) return {};
  return WrapFrame(bitstream, options);
}

}  // namespace pallux::sim
