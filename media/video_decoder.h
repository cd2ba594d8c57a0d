// The decoder front end: every video frame that a session receives, live or
// recorded, passes through one VideoDecoder. It checks and strips the
// recorders' frame envelope (media/decoder_frame.h), feeds the clean MPEG-4
// bitstream to xvidcore, restores the caller's buffer, and blacks out the
// privacy mask in the decoded 24-bit picture.
//
// Threads: an object is used by one thread at a time (the thread that shows
// its frames). The decoder memory block is shared by every VideoDecoder of
// the program, so only one session decodes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/decoder_frame.h"
#include "media/decoder_mask.h"

namespace pallux::media {

// The codec tag of the recorders' streams, first letter in the lowest byte.
inline constexpr uint32_t kQ264Tag = 'Q' | ('2' << 8) | ('6' << 16) | ('4' << 24);
// The decoder memory block the shell allocates at start-up.
inline constexpr size_t kDecoderBlockBytes = 0x400000;
// The output format's image size field as sessions fill it (not used here).
inline constexpr uint32_t kOutputSizeImage = 230400;

// A 40-byte device-independent bitmap header.
struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 24;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// The decompression request a session hands over for every frame.
struct DecompressParams {
  uint32_t dwFlags = 0;                     // always 0
  BitmapInfoHeader* lpbiInput = nullptr;    // biSizeImage = frame length, set before every call
  void* lpInput = nullptr;                  // the frame; changed during the call, restored before return
  BitmapInfoHeader* lpbiOutput = nullptr;   // 24-bit, same size as the input
  void* lpOutput = nullptr;                 // width * height * 3 bytes of packed BGR
  uint32_t ckid = 0;                        // always 0
};

class VideoDecoder {
 public:
  // `sharedBlock` is the program's decoder memory block (kDecoderBlockBytes);
  // it stays the caller's. The MPEG-4 library keeps its own memory.
  explicit VideoDecoder(void* sharedBlock);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Starts a new stream of input->biWidth x input->biHeight pictures: a new
  // MPEG-4 decoder, plain BGR output, the extended VOL setting off. The
  // privacy mask and its load counter stay. Returns 0, or -1 when the size
  // is not positive or the library cannot create a decoder (Decompress then
  // refuses every frame).
  int Open(const BitmapInfoHeader* input, const BitmapInfoHeader* output);

  // Decodes one frame: params->lpInput holds params->lpbiInput->biSizeImage
  // bytes; the picture goes to params->lpOutput, which must hold width *
  // height * 3 bytes of the size given to Open (top row of the coded
  // picture at the lowest address, or the bottom row once the stream turned
  // out to be flipped). Writes never pass that size, whatever size the
  // stream codes: of a larger coded picture only the first rows and columns
  // are written. biSizeImage is reduced to the stripped frame length; the
  // frame bytes are as they came.
  // Returns 0 when the frame was taken (even when the library made no
  // picture of it) and -1 when it was refused (envelope faults, and a VOL
  // header coding more than 4096 pixels a side); a refused frame leaves the
  // output as it was.
  int Decompress(DecompressParams* params);

  // Current state, for the sessions' traces and for tests.
  int ColourMode() const { return colourMode_; }
  bool ExtendedVol() const { return extendedVol_; }
  int LastOutputType() const { return lastType_; }
  int MaskLoads() const { return maskLoads_; }
  const PrivacyMask& Mask() const { return mask_; }
  uint32_t SumComputed() const { return sumComputed_; }
  uint32_t SumFound() const { return sumFound_; }
  int CodedWidth() const { return codedWidth_; }
  int CodedHeight() const { return codedHeight_; }
  void* SharedBlock() const { return sharedBlock_; }

 private:
  void Destroy();
  void TakeMask(const FrameLayout& layout);
  // False when the bitstream's VOL header codes an unreasonably large picture.
  bool DecodeBitstream(const uint8_t* data, size_t length, uint8_t* output);
  int DecodeOnce(const uint8_t* data, size_t length, uint8_t* output);
  // True when this stream's pictures are converted to BGR here rather than
  // by the library (media/yuv_to_bgr.h): even sizes, progressive.
  bool ConvertsItself() const;

  void* sharedBlock_;
  void* handle_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int colourMode_ = 0;
  bool extendedVol_ = false;
  int lastType_ = 0;
  int codedWidth_ = 0;   // from the last VOL header the library read
  int codedHeight_ = 0;
  bool interlaced_ = false;  // from the last VOL header: the library converts interlaced pictures itself
  PrivacyMask mask_;
  int maskLoads_ = 0;
  uint32_t sumComputed_ = 0;
  uint32_t sumFound_ = 0;
  std::vector<uint8_t> bitstream_;  // scratch copy for VOL header rewriting
  std::vector<uint8_t> picture_;    // scratch picture for oversized coded pictures the library converts
  std::vector<uint8_t> planes_;     // the library's decoded planes, for the conversion done here
};

}  // namespace pallux::media
