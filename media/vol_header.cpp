// Finding, deleting and inserting the 40 extra bits of the recorders' VOL
// header. The walk over the header fields follows ISO/IEC 14496-2 6.2.3
// (VideoObjectLayer) field for field, the way the MPEG-4 library reads it,
// so that both agree on where video_object_layer_height ends.
#include "media/vol_header.h"

#include <cstring>

namespace pallux::media {
namespace {

constexpr uint8_t kVopStartCode = 0xB6;
constexpr unsigned kShapeRectangular = 0;
constexpr unsigned kExtendedPar = 15;

// MSB-first bit reader that reports running past the end instead of reading it.
class BitReader {
 public:
  BitReader(const uint8_t* buf, size_t len) : buf_(buf), bits_(len * 8) {}

  unsigned Read(unsigned count) {
    unsigned value = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (pos_ >= bits_) {
        overrun_ = true;
        return 0;
      }
      value = (value << 1) | ((buf_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
      ++pos_;
    }
    return value;
  }
  void Skip(unsigned count) { (void)Read(count); }
  size_t Position() const { return pos_; }
  bool Overrun() const { return overrun_; }

 private:
  const uint8_t* buf_;
  size_t bits_;
  size_t pos_ = 0;
  bool overrun_ = false;
};

bool IsVolCode(uint8_t code) { return (code & 0xF0) == 0x20; }

// Bits the library gives fixed_vop_time_increment: enough for resolution - 1,
// at least one (also for a resolution of 0).
unsigned TimeIncrementBits(unsigned resolution) {
  if (resolution == 0) return 1;
  unsigned bits = 0;
  for (unsigned v = resolution - 1; v != 0; v >>= 1) ++bits;
  return bits < 1 ? 1 : bits;
}

}  // namespace

size_t NextStartCode(const uint8_t* buf, size_t len, size_t from) {
  if (len < 4) return kNoPosition;
  // Jump from one 0x01 byte to the next: far fewer stops than zero bytes.
  size_t i = from + 2;
  while (i + 1 < len) {
    const void* hit = std::memchr(buf + i, 0x01, len - 1 - i);
    if (hit == nullptr) return kNoPosition;
    i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buf);
    if (buf[i - 1] == 0 && buf[i - 2] == 0) return i - 2;
    ++i;
  }
  return kNoPosition;
}

size_t FindVolExtensionBit(const uint8_t* buf, size_t len, unsigned* width, unsigned* height) {
  BitReader bits(buf, len);
  bits.Skip(32);  // start code
  bits.Skip(1);   // random_accessible_vol
  bits.Skip(8);   // video_object_type_indication
  if (bits.Read(1)) bits.Skip(4 + 3);  // is_object_layer_identifier: verid, priority
  if (bits.Read(4) == kExtendedPar) bits.Skip(16);  // par_width, par_height
  if (bits.Read(1)) {                               // vol_control_parameters
    bits.Skip(2);                                   // chroma_format
    bits.Skip(1);                                   // low_delay
    if (bits.Read(1)) bits.Skip(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);  // vbv_parameters
  }
  // Other shapes carry no width and height here (and no extra bits).
  if (bits.Read(2) != kShapeRectangular) return kNoPosition;
  bits.Skip(1);  // marker
  const unsigned resolution = bits.Read(16);
  bits.Skip(1);                                          // marker
  if (bits.Read(1)) bits.Skip(TimeIncrementBits(resolution));  // fixed_vop_rate
  bits.Skip(1);  // marker
  const unsigned w = bits.Read(13);
  bits.Skip(1);  // marker
  const unsigned h = bits.Read(13);
  bits.Skip(1);  // marker
  if (bits.Overrun()) return kNoPosition;
  if (width) *width = w;
  if (height) *height = h;
  return bits.Position();
}

bool VolSizesWithin(const uint8_t* buf, size_t len, size_t from, unsigned maxSide) {
  for (size_t at = NextStartCode(buf, len, from); at != kNoPosition; at = NextStartCode(buf, len, at + 4)) {
    const uint8_t code = buf[at + 3];
    if (code == kVopStartCode) break;
    unsigned w = 0, h = 0;
    if (IsVolCode(code) && FindVolExtensionBit(buf + at, len - at, &w, &h) != kNoPosition &&
        (w > maxSide || h > maxSide))
      return false;
  }
  return true;
}

size_t FindVolBeforeVop(const uint8_t* buf, size_t len, size_t from, size_t* scanEnd) {
  size_t firstVol = kNoPosition;
  size_t end = len;
  for (size_t at = NextStartCode(buf, len, from); at != kNoPosition; at = NextStartCode(buf, len, at + 4)) {
    const uint8_t code = buf[at + 3];
    if (code == kVopStartCode) {
      end = at + 4;
      break;
    }
    if (IsVolCode(code) && firstVol == kNoPosition) firstVol = at;
  }
  if (scanEnd) *scanEnd = end;
  return firstVol;
}

size_t StripVolExtensions(uint8_t* buf, size_t len, size_t from) {
  size_t at = NextStartCode(buf, len, from);
  while (at != kNoPosition) {
    const uint8_t code = buf[at + 3];
    if (code == kVopStartCode) break;
    if (IsVolCode(code)) {
      const size_t bit = FindVolExtensionBit(buf + at, len - at);
      if (bit != kNoPosition && bit + kVolExtensionBits <= (len - at) * 8) {
        const size_t k = at + bit / 8;
        const unsigned kept = bit % 8;  // bits of byte k that stay in front
        if (kept == 0) {
          // Byte-aligned: whole bytes go (possibly the last five of the buffer).
          std::memmove(buf + k, buf + k + kVolExtensionBytes, len - k - kVolExtensionBytes);
        } else {
          // Only byte k mixes old and moved bits (byte k + 5 exists here);
          // every later byte moves by 5.
          const uint8_t high = static_cast<uint8_t>(0xFF00u >> kept);
          buf[k] = static_cast<uint8_t>((buf[k] & high) | (buf[k + kVolExtensionBytes] & ~high));
          std::memmove(buf + k + 1, buf + k + 1 + kVolExtensionBytes, len - k - 1 - kVolExtensionBytes);
        }
        len -= kVolExtensionBytes;
      }
    }
    at = NextStartCode(buf, len, at + 4);
  }
  return len;
}

size_t InsertVolExtension(uint8_t* buf, size_t len, size_t bitPos, uint32_t field32, uint8_t field8) {
  const uint64_t extension = (static_cast<uint64_t>(field32) << 8) | field8;
  const size_t k = bitPos / 8;
  const unsigned kept = bitPos % 8;
  if (k >= len) {  // at the very end: append
    for (size_t i = 0; i < kVolExtensionBytes; ++i)
      buf[len + i] = static_cast<uint8_t>(extension >> (8 * (kVolExtensionBytes - 1 - i)));
    return len + kVolExtensionBytes;
  }
  // Byte k becomes six: its first `kept` bits, the 40 new bits, its other bits.
  const uint64_t old = buf[k];
  const uint64_t high = old >> (8 - kept);
  const uint64_t low = old & (0xFFu >> kept);
  const uint64_t six = (high << (48 - kept)) | (extension << (8 - kept)) | low;
  std::memmove(buf + k + 1 + kVolExtensionBytes, buf + k + 1, len - k - 1);
  for (size_t i = 0; i < 6; ++i) buf[k + i] = static_cast<uint8_t>(six >> (8 * (5 - i)));
  return len + kVolExtensionBytes;
}

}  // namespace pallux::media
