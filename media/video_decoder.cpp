// The decoder front end over xvidcore.
//
// A stock xvidcore neither reads the recorders' extended VOL header nor lives
// in a caller's memory block, so this front end rewrites VOL headers itself
// (media/vol_header.h) and lets the library allocate its own memory.
#include "media/video_decoder.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>

#include "media/vol_header.h"
#include "media/yuv_to_bgr.h"

namespace pallux::media {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr int kMaxMaskLoads = 3;
// The library keeps going through a frame while this much is left and it has
// not produced a picture yet (a VOL header or nothing was decoded).
constexpr size_t kMinRemaining = 12;
// Frames whose VOL header codes a picture larger than this (per side) are
// refused before the library sees them.
constexpr int kMaxSide = 4096;

}  // namespace

VideoDecoder::VideoDecoder(void* sharedBlock) : sharedBlock_(sharedBlock), colourMode_(XVID_CSP_BGR) {}

VideoDecoder::~VideoDecoder() { Destroy(); }

void VideoDecoder::Destroy() {
  if (handle_ != nullptr) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
  handle_ = nullptr;
}

int VideoDecoder::Open(const BitmapInfoHeader* input, const BitmapInfoHeader* /*output*/) {
  Destroy();
  width_ = height_ = 0;
  colourMode_ = XVID_CSP_BGR;
  extendedVol_ = false;
  lastType_ = XVID_TYPE_NOTHING;
  codedWidth_ = codedHeight_ = 0;
  interlaced_ = false;
  if (input == nullptr || input->biWidth <= 0 || input->biHeight <= 0 || input->biWidth > kMaxSide ||
      input->biHeight > kMaxSide)
    return -1;

  xvid_gbl_init_t init{};
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);

  // Width and height 0: the library takes the size from the stream's VOL header.
  xvid_dec_create_t create{};
  create.version = XVID_VERSION;
  if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0 || create.handle == nullptr) return -1;
  handle_ = create.handle;
  width_ = input->biWidth;
  height_ = input->biHeight;
  return 0;
}

void VideoDecoder::TakeMask(const FrameLayout& layout) {
  switch (layout.maskSource) {
    case MaskSource::None:
      return;
    case MaskSource::Flipped:
      if (layout.mask != nullptr) {
        mask_.Load(layout.mask, layout.maskLength, width_, height_);
        mask_.Flip(height_);
      }
      return;
    case MaskSource::Scrambled:
    case MaskSource::Plain:
      // Only the first three mask trailers of the object's life are loaded;
      // the last mask loaded stays in force.
      if (maskLoads_ >= kMaxMaskLoads) return;
      ++maskLoads_;
      if (layout.mask != nullptr) mask_.Load(layout.mask, layout.maskLength, width_, height_);
      return;
  }
}

int VideoDecoder::Decompress(DecompressParams* params) {
  if (params == nullptr || params->lpbiInput == nullptr || params->lpInput == nullptr ||
      params->lpOutput == nullptr || handle_ == nullptr)
    return -1;
  auto* frame = static_cast<uint8_t*>(params->lpInput);
  auto* output = static_cast<uint8_t*>(params->lpOutput);

  FrameLayout layout = ParseFrame(frame, params->lpbiInput->biSizeImage);
  params->lpbiInput->biSizeImage = static_cast<uint32_t>(layout.length);
  if (layout.form != FrameForm::C) {
    sumComputed_ = layout.sumComputed;
    sumFound_ = layout.sumFound;
  }
  if (layout.extendedVol) extendedVol_ = true;
  if (layout.flipped) colourMode_ |= XVID_CSP_VFLIP;
  if (layout.refused) return -1;

  TakeMask(layout);
  const bool taken = DecodeBitstream(frame + layout.bitstreamOffset, layout.BitstreamLength(), output);
  RestoreFrame(frame, layout);
  if (!taken) return -1;
  mask_.BlackOut(output, width_, height_);
  return 0;
}

bool VideoDecoder::DecodeBitstream(const uint8_t* data, size_t length, uint8_t* output) {
  const uint8_t* buf = data;
  size_t len = length;
  size_t pos = 0;
  size_t checkedUntil = 0;  // VOL headers before this offset are dealt with
  while (pos < len) {
    if (pos >= checkedUntil) {
      size_t scanEnd = len;
      size_t vol = FindVolBeforeVop(buf, len, pos, &scanEnd);
      if (vol != kNoPosition && extendedVol_) {
        // The rewrite happens in a copy: the caller's frame stays as it came.
        if (buf != bitstream_.data()) {
          bitstream_.assign(buf + pos, buf + len);
          buf = bitstream_.data();
          len -= pos;
          scanEnd -= pos;
          vol -= pos;
          pos = 0;
        }
        const size_t stripped = StripVolExtensions(bitstream_.data(), len, vol);
        scanEnd -= len - stripped;
        len = stripped;
      }
      checkedUntil = scanEnd;
      // Before the first VOL header there is nothing the library can decode.
      if (vol == kNoPosition && codedWidth_ == 0) return true;
      // The library would allocate whatever size a header claims.
      if (vol != kNoPosition && !VolSizesWithin(buf, len, vol, kMaxSide)) return false;
    }
    const int used = DecodeOnce(buf + pos, len - pos, output);
    if (used < 1) return true;
    pos += static_cast<size_t>(used);
    if (pos > len || len - pos < kMinRemaining || lastType_ >= XVID_TYPE_IVOP) return true;
  }
  return true;
}

bool VideoDecoder::ConvertsItself() const {
  return !interlaced_ && codedWidth_ % 2 == 0 && codedHeight_ % 2 == 0;
}

int VideoDecoder::DecodeOnce(const uint8_t* data, size_t length, uint8_t* output) {
  xvid_dec_frame_t frame{};
  frame.version = XVID_VERSION;
  frame.general = 0;
  frame.bitstream = const_cast<uint8_t*>(data);
  frame.length = static_cast<int>(std::min<size_t>(length, INT32_MAX));

  // The library writes codedWidth x codedHeight pixels: its planes, which
  // are converted here, or (for the forms converted the library's own way)
  // BGR at the given pitch.
  const bool known = codedWidth_ > 0 && codedHeight_ > 0 && codedWidth_ <= kMaxSide && codedHeight_ <= kMaxSide;
  const bool planar = known && ConvertsItself();
  const bool fits = known && codedWidth_ <= width_ && codedHeight_ <= height_;
  const size_t scratchPitch = static_cast<size_t>(codedWidth_) * kBytesPerPixel;
  PlanarPicture planes;
  if (planar) {
    planes_.resize(ContiguousPlanesBytes(codedWidth_, codedHeight_));
    planes = ContiguousPlanes(planes_.data(), codedWidth_, codedHeight_);
    frame.output.csp = XVID_CSP_PLANAR;
    frame.output.plane[0] = const_cast<uint8_t*>(planes.y);
    frame.output.plane[1] = const_cast<uint8_t*>(planes.u);
    frame.output.plane[2] = const_cast<uint8_t*>(planes.v);
    frame.output.stride[0] = planes.yPitch;
    frame.output.stride[1] = frame.output.stride[2] = planes.chromaPitch;
  } else if (fits) {
    frame.output.csp = colourMode_;
    frame.output.plane[0] = output;
    frame.output.stride[0] = width_ * kBytesPerPixel;
  } else if (known) {
    picture_.resize(scratchPitch * static_cast<size_t>(codedHeight_));
    frame.output.csp = colourMode_;
    frame.output.plane[0] = picture_.data();
    frame.output.stride[0] = static_cast<int>(scratchPitch);
  } else {
    frame.output.csp = XVID_CSP_NULL;
  }

  xvid_dec_stats_t stats{};
  stats.version = XVID_VERSION;
  const int used = xvid_decore(handle_, XVID_DEC_DECODE, &frame, &stats);
  lastType_ = stats.type;
  if (stats.type == XVID_TYPE_VOL) {
    codedWidth_ = stats.data.vol.width;
    codedHeight_ = stats.data.vol.height;
    interlaced_ = (stats.data.vol.general & XVID_VOL_INTERLACING) != 0;
  } else if (stats.type >= XVID_TYPE_IVOP) {
    // The first rows and columns of a larger picture, in buffer order.
    const int rows = std::min(codedHeight_, height_);
    const int columns = std::min(codedWidth_, width_);
    const size_t pitch = static_cast<size_t>(width_) * kBytesPerPixel;
    if (planar) {
      ConvertToBgr(planes, rows, columns, (colourMode_ & XVID_CSP_VFLIP) != 0, output, static_cast<int>(pitch));
    } else if (known && !fits) {
      const size_t bytes = static_cast<size_t>(columns) * kBytesPerPixel;
      for (size_t y = 0; y < static_cast<size_t>(rows); ++y)
        std::memcpy(output + y * pitch, picture_.data() + y * scratchPitch, bytes);
    }
  }
  return used;
}

}  // namespace pallux::media
