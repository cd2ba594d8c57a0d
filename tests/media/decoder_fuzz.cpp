// libFuzzer target over the recorder frame envelope: parsing, the mask load
// and blackout, and the VOL header rewrite. Any frame must leave the caller's
// bytes as they came and keep every read and write inside its buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/decoder_frame.h"
#include "media/decoder_mask.h"
#include "media/vol_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pallux::media;
  std::vector<uint8_t> frame(data, data + size);
  FrameLayout layout = ParseFrame(frame.data(), frame.size());
  if (layout.length > size || layout.bitstreamOffset > size) std::abort();
  if (!layout.refused) {
    if (layout.mask != nullptr) {
      if (layout.mask < frame.data() || layout.mask + layout.maskLength > frame.data() + size) std::abort();
      PrivacyMask mask;
      mask.Load(layout.mask, layout.maskLength, 176, 144);
      if (layout.maskSource == MaskSource::Flipped) mask.Flip(144);
      std::vector<uint8_t> picture(176 * 144 * 3);
      mask.BlackOut(picture.data(), 176, 144);
    }
    std::vector<uint8_t> bits(frame.begin() + static_cast<long>(layout.bitstreamOffset),
                              frame.begin() + static_cast<long>(std::max(layout.length, layout.bitstreamOffset)));
    size_t end = 0;
    const size_t vol = FindVolBeforeVop(bits.data(), bits.size(), 0, &end);
    if (end > bits.size()) std::abort();
    if (vol != kNoPosition) {
      const size_t len = StripVolExtensions(bits.data(), bits.size(), vol);
      if (len > bits.size()) std::abort();
    }
    RestoreFrame(frame.data(), layout);
  }
  if (size > 0 && std::memcmp(frame.data(), data, size) != 0) std::abort();
  return 0;
}
