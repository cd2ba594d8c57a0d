// Reading the recorders' frame envelope. Every offset is checked against the
// current frame length before it is read: a length word that points outside
// the frame ends the trailer parsing for that frame, and the rest of the
// frame is decoded.
#include "media/decoder_frame.h"

namespace pallux::media {
namespace {

constexpr uint32_t kChainMaskTag[4] = {123, 456, 789, 100};
constexpr uint32_t kChainBlockTag[4] = {1000, 1001, 1002, 1003};
constexpr uint32_t kChainPaddedTags[4][4] = {
    {111, 222, 333, 444}, {555, 666, 777, 888}, {455, 566, 677, 788}, {9, 18, 27, 36}};
constexpr size_t kChainMaskMaxBody = 3520;
constexpr size_t kChainPadding = 70;
constexpr size_t kChainMinLength = 33;
constexpr size_t kAuthMinLength = 2192;

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool TagAt(const uint8_t* p, const uint32_t (&tag)[4], uint32_t xorWord = 0) {
  for (int i = 0; i < 4; ++i)
    if ((Word(p + 4 * i) ^ xorWord) != tag[i]) return false;
  return true;
}

bool Starts(const uint8_t* f, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return f[0] == b0 && f[1] == b1 && f[2] == b2 && f[3] == b3;
}

FrameForm DetectForm(const uint8_t* f, size_t length) {
  if (length < kHeaderBytes) return FrameForm::Plain;
  if (Starts(f, 0x0A, 0x0B, 0x0C, 0x0D)) return FrameForm::A;
  if (Starts(f, 0x0F, 0x10, 0x11, 0x12) && f[4] == 0x13) return FrameForm::B;
  if (Starts(f, 0x05, 0x06, 0x07, 0x08) && f[4] == 0x09) return FrameForm::C;
  if (Starts(f, 0x00, 0x01, 0x02, 0x03) && f[4] == 0x04) return FrameForm::D;
  return FrameForm::Plain;
}

// Mask body of a scrambled trailer, in frame[pos, end): text length T,
// T bytes of text, mask length K, K bytes of mask block. A T of 40960 or
// more means no mask (the mask length then reads the same word).
void ReadScrambledMaskBody(const uint8_t* f, size_t pos, size_t end, FrameLayout& out) {
  if (pos + 4 > end) return;
  const size_t text = Word(f + pos);
  if (text >= kMaxMaskText) return;
  pos += 4 + text;
  if (pos + 4 > end) return;
  const size_t maskLength = Word(f + pos);
  pos += 4;
  if (maskLength >= kMaskBlockBytes || pos + maskLength > end) return;
  out.mask = f + pos;
  out.maskLength = maskLength;
}

// Mask body of a plain trailer, in frame[pos, end): a word not used, text
// length T, T bytes of text, mask length K, K bytes of mask block.
void ReadPlainMaskBody(const uint8_t* f, size_t pos, size_t end, FrameLayout& out) {
  if (pos + 8 > end) return;
  const size_t text = Word(f + pos + 4);
  pos += 8;
  if (text > end - pos || end - pos - text < 4) return;
  pos += text;
  const size_t maskLength = Word(f + pos);
  pos += 4;
  if (maskLength >= kMaskBlockBytes || maskLength > end - pos) return;
  out.mask = f + pos;
  out.maskLength = maskLength;
}

FrameLayout Refuse(uint8_t* frame, FrameLayout& out) {
  RestoreFrame(frame, out);
  out.refused = true;
  return out;
}

FrameLayout ParseHeaderForm(uint8_t* f, size_t length, FrameForm form) {
  FrameLayout out;
  out.form = form;
  size_t len = length;
  if (form == FrameForm::D) {
    out.extendedVol = true;
    // Form D sums the unscrambled bytes, so they are unscrambled first.
    if (len >= kScrambleMinLength) {
      ToggleScramble(f);
      out.unscrambled = true;
    }
  }
  if (form != FrameForm::C) {
    if (len < kMinChecksummedLength) return Refuse(f, out);
    out.sumFound = Word(f + len - 4);
    len -= 4;
    out.sumComputed = FrameChecksum(f, len);
    out.length = len;
    if (out.sumComputed != out.sumFound) return Refuse(f, out);
  }
  if (form != FrameForm::D && len >= kScrambleMinLength) {
    ToggleScramble(f);
    out.unscrambled = true;
  }
  if (len > kAuthMinLength && TagAt(f + len - kAuthBlockBytes, kAuthTag)) len -= kAuthBlockBytes;
  if (len > 16 && TagAt(f + len - 16, kEndMarker)) len -= 16;
  if (len > 4) {
    // M counts the trailer bytes before the M word itself.
    const size_t m = Word(f + len - 4);
    if (m >= 16 && m + 4 <= len) {
      const size_t start = len - 4 - m;
      if (TagAt(f + start, kMaskTag, kScrambleWord)) {
        out.maskSource = MaskSource::Scrambled;
        ReadScrambledMaskBody(f, start + 16, len - 4, out);
        if (len > m + 4) len -= m + 4;
      }
    }
  }
  out.length = len;
  out.bitstreamOffset = kHeaderBytes;
  return out;
}

// Walks the extension chain from the end of the frame; returns the new length.
size_t WalkChain(const uint8_t* f, size_t len) {
  bool removed = true;
  while (len >= kChainMinLength && removed) {
    removed = false;
    const uint8_t* tag = f + len - 16;
    const size_t body = Word(f + len - 20);
    size_t cut = 0;
    if (TagAt(tag, kChainMaskTag)) {
      if (body >= 1 && body <= kChainMaskMaxBody) cut = body + 20;
    } else if (TagAt(tag, kChainBlockTag)) {
      cut = body + 20;
    } else {
      for (const auto& padded : kChainPaddedTags)
        if (TagAt(tag, padded)) cut = body + 20 + kChainPadding;
    }
    if (cut != 0 && cut <= len) {
      len -= cut;
      removed = true;
    }
  }
  return len;
}

FrameLayout ParsePlainForm(uint8_t* f, size_t length) {
  FrameLayout out;
  size_t len = length;
  if (len >= 16 && TagAt(f + len - 16, kChainTag)) len = WalkChain(f, len - 16);
  if (len >= 16 && TagAt(f + len - 16, kChainTag)) {
    len -= 16;
    if (len >= 16 && TagAt(f + len - 16, kEndMarker)) len -= 16;
    if (len >= 4) {
      const size_t m = Word(f + len - 4);
      if (m >= 16 && m + 4 <= len && TagAt(f + len - 4 - m, kMaskTag)) {
        // This trailer stays in the bitstream; only its mask is taken.
        out.maskSource = MaskSource::Plain;
        ReadPlainMaskBody(f, len - 4 - m + 16, len - 4, out);
      }
    }
  }
  if (len >= 16 && TagAt(f + len - 16, kEndMarker)) len -= 16;
  if (len >= 16 && f[len - 16] == kFlipTagLowBytes[0] && f[len - 12] == kFlipTagLowBytes[1] &&
      f[len - 8] == kFlipTagLowBytes[2] && f[len - 4] == kFlipTagLowBytes[3]) {
    out.flipped = true;
    if (len >= 32 && TagAt(f + len - 32, kEndMarker)) len -= 16;
    // X counts the trailer bytes before the X word, which stands just before
    // the last 16 bytes; the trailer holds the tag, a word not used, T, the
    // text, K and the mask block.
    const size_t x = len >= 20 ? Word(f + len - 20) : 0;
    if (x >= 28 && x + 20 <= len && TagAt(f + len - 20 - x, kMaskTag)) {
      const size_t start = len - 20 - x;
      const size_t text = Word(f + start + 20);
      if (text <= x - 28) {
        const size_t maskLength = Word(f + start + 24 + text);
        if (maskLength > kMaskBlockBytes) {
          out.length = len;
          return Refuse(f, out);
        }
        if (maskLength <= x - 28 - text) {
          out.maskSource = MaskSource::Flipped;
          out.mask = f + start + 28 + text;
          out.maskLength = maskLength;
          len -= 16 + x;
        }
      }
    }
  } else {
    if (len < kMinChecksummedLength) {
      out.length = len;
      return Refuse(f, out);
    }
    out.sumFound = Word(f + len - 4);
    len -= 4;
    out.sumComputed = FrameChecksum(f, len);
    // A plain frame whose sum matches comes from an encoder that writes the
    // extended VOL header; a mismatch only means a stock stream.
    out.extendedVol = out.sumComputed == out.sumFound;
  }
  out.length = len;
  out.bitstreamOffset = 0;
  return out;
}

}  // namespace

uint32_t FrameChecksum(const uint8_t* frame, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 8 < length; i += 8) sum += frame[i];
  return sum;
}

void ToggleScramble(uint8_t* frame) {
  for (size_t i = 0; i < kScrambledBytes; ++i) frame[kScrambledOffset + i] ^= kScrambleByte;
}

void RestoreFrame(uint8_t* frame, FrameLayout& layout) {
  if (!layout.unscrambled) return;
  ToggleScramble(frame);
  layout.unscrambled = false;
}

FrameLayout ParseFrame(uint8_t* frame, size_t length) {
  const FrameForm form = DetectForm(frame, length);
  if (form == FrameForm::Plain) return ParsePlainForm(frame, length);
  return ParseHeaderForm(frame, length, form);
}

}  // namespace pallux::media
