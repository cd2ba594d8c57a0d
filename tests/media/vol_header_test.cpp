// The 40 extra VOL header bits: where they stand for each combination of the
// optional VOL fields, and that deleting them gives back the stock header.
#include "media/vol_header.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/media/decoder_fixture.h"

namespace pallux::media {
namespace {

using test::Bytes;

class BitWriter {
 public:
  void Put(uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      if (pos_ % 8 == 0) out_.push_back(0);
      if ((value >> i) & 1u) out_.back() |= static_cast<uint8_t>(0x80u >> (pos_ % 8));
      ++pos_;
    }
  }
  size_t Position() const { return pos_; }
  Bytes Finish() {
    // Stuffing as the MPEG-4 syntax does: a 0 then 1s to the byte boundary.
    Put(0, 1);
    while (pos_ % 8) Put(1, 1);
    return out_;
  }

 private:
  Bytes out_;
  size_t pos_ = 0;
};

struct VolCase {
  const char* name;
  bool layerId;
  unsigned aspect;
  bool control;
  bool vbv;
  unsigned resolution;
  bool fixedRate;
  unsigned incrementBits;  // what the stream writes for fixed_vop_time_increment
  unsigned shape;
};

// Writes a VOL header; returns the bit offset after the height's marker.
size_t WriteVol(BitWriter& w, const VolCase& c) {
  w.Put(0x00000120, 32);
  w.Put(0, 1);
  w.Put(1, 8);
  w.Put(c.layerId, 1);
  if (c.layerId) w.Put(0b0010'011, 7);
  w.Put(c.aspect, 4);
  if (c.aspect == 15) w.Put(0xABCD, 16);
  w.Put(c.control, 1);
  if (c.control) {
    w.Put(1, 2);
    w.Put(1, 1);
    w.Put(c.vbv, 1);
    if (c.vbv) {
      for (unsigned bits : {15u, 1u, 15u, 1u, 15u, 1u, 3u, 11u, 1u, 15u, 1u}) w.Put(bits == 1 ? 1 : 0x5A5A, bits);
    }
  }
  w.Put(c.shape, 2);
  w.Put(1, 1);
  w.Put(c.resolution, 16);
  w.Put(1, 1);
  w.Put(c.fixedRate, 1);
  if (c.fixedRate) w.Put(1, c.incrementBits);
  if (c.shape != 0) return kNoPosition;
  w.Put(1, 1);
  w.Put(352, 13);
  w.Put(1, 1);
  w.Put(288, 13);
  w.Put(1, 1);
  return w.Position();
}

const VolCase kCases[] = {
    {"plain", false, 1, false, false, 25, false, 0, 0},
    {"layer id", true, 1, false, false, 25, false, 0, 0},
    {"extended par", false, 15, false, false, 25, false, 0, 0},
    {"control", false, 1, true, false, 30000, false, 0, 0},
    {"vbv", true, 2, true, true, 30000, false, 0, 0},
    {"fixed rate 25", false, 1, false, false, 25, true, 5, 0},
    {"fixed rate 1", false, 1, false, false, 1, true, 1, 0},
    {"fixed rate 0", false, 1, false, false, 0, true, 1, 0},
    {"fixed rate 2", false, 1, false, false, 2, true, 1, 0},
    {"fixed rate 30000", true, 15, true, true, 30000, true, 15, 0},
};

TEST(VolHeader, FindsTheBitAfterTheHeightMarkerForEveryOptionalField) {
  for (const auto& c : kCases) {
    BitWriter w;
    const size_t expected = WriteVol(w, c);
    w.Put(0x3FF, 10);  // what follows in a real header
    const Bytes vol = w.Finish();
    EXPECT_EQ(FindVolExtensionBit(vol.data(), vol.size()), expected) << c.name;
  }
}

TEST(VolHeader, NonRectangularAndTruncatedHeadersHaveNoExtension) {
  for (unsigned shape : {1u, 2u, 3u}) {
    BitWriter w;
    WriteVol(w, {"shape", false, 1, false, false, 25, false, 0, shape});
    const Bytes vol = w.Finish();
    EXPECT_EQ(FindVolExtensionBit(vol.data(), vol.size()), kNoPosition) << shape;
  }
  BitWriter w;
  const size_t end = WriteVol(w, kCases[0]);
  const Bytes vol = w.Finish();
  EXPECT_EQ(FindVolExtensionBit(vol.data(), (end - 1) / 8), kNoPosition);
}

// Insert then strip is the identity, at every bit alignment the header can
// end on; the 40 bits land exactly after the height's marker.
TEST(VolHeader, StripUndoesInsertAtEveryAlignment) {
  for (const auto& c : kCases) {
    for (unsigned pad = 0; pad < 8; ++pad) {
      BitWriter w;
      w.Put(0x000001B0, 32);  // a sequence header before the VOL moves nothing
      w.Put(0xF5, 8);
      const size_t volStart = 5;
      const size_t bit = WriteVol(w, c) - volStart * 8;
      w.Put(0, pad);
      w.Put(0x2AA, 10);
      Bytes stock = w.Finish();
      const Bytes vop = {0x00, 0x00, 0x01, 0xB6, 0x10, 0x20, 0x00, 0x00, 0x01, 0x20, 0x99};
      stock.insert(stock.end(), vop.begin(), vop.end());

      Bytes extended = stock;
      extended.resize(stock.size() + kVolExtensionBytes);
      InsertVolExtension(extended.data() + volStart, stock.size() - volStart, bit, 0xDEADBEEF, 0x5C);
      // The inserted bits read back as the two fields.
      uint64_t field = 0;
      for (size_t i = 0; i < 40; ++i) {
        const size_t b = volStart * 8 + bit + i;
        field = (field << 1) | ((extended[b / 8] >> (7 - b % 8)) & 1u);
      }
      EXPECT_EQ(field, 0xDEADBEEF5Cull) << c.name << " pad " << pad;

      const size_t len = StripVolExtensions(extended.data(), extended.size(), 0);
      extended.resize(len);
      // Only the VOL before the VOP is rewritten; the start-code look-alike
      // after the VOP is left alone.
      EXPECT_EQ(extended, stock) << c.name << " pad " << pad;
    }
  }
}

// Found by the fuzzer: a byte-aligned extension that ends the buffer.
TEST(VolHeader, ExtensionEndingTheBufferIsCutCleanly) {
  BitWriter w;
  ASSERT_EQ(WriteVol(w, kCases[1]), 104u);  // "layer id": byte-aligned
  w.Put(0x12345678, 32);
  w.Put(0x9A, 8);
  Bytes vol = w.Finish();
  vol.resize(18);  // nothing after the 40 bits
  const Bytes head(vol.begin(), vol.begin() + 13);
  const size_t len = StripVolExtensions(vol.data(), vol.size(), 0);
  ASSERT_EQ(len, 13u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), vol.begin()));
}

TEST(VolHeader, FindVolBeforeVopStopsAtTheVop) {
  const Bytes stream = {0x00, 0x00, 0x01, 0xB0, 0x01, 0x00, 0x00, 0x01, 0x21, 0x00, 0x00, 0x00,
                        0x01, 0xB6, 0x55, 0x00, 0x00, 0x01, 0x20, 0x00};
  size_t end = 0;
  EXPECT_EQ(FindVolBeforeVop(stream.data(), stream.size(), 0, &end), 5u);
  EXPECT_EQ(end, 14u);
  EXPECT_EQ(FindVolBeforeVop(stream.data(), stream.size(), 14, &end), 15u);
  EXPECT_EQ(FindVolBeforeVop(stream.data(), 4, 0, &end), kNoPosition);
  EXPECT_EQ(end, 4u);
}

// The stock encoder's own VOL headers: adding and stripping the extension
// gives back its stream byte for byte.
TEST(VolHeader, EncoderStreamRoundTrips) {
  const auto frames = test::EncodeBare(176, 144, 2);
  ASSERT_EQ(frames.size(), 2u);
  ASSERT_NE(FindVolBeforeVop(frames[0].data(), frames[0].size(), 0, nullptr), kNoPosition);
  for (const auto& bare : frames) {
    Bytes extended = bare;
    sim::AddVolExtensions(extended);
    const bool hasVol = FindVolBeforeVop(bare.data(), bare.size(), 0, nullptr) != kNoPosition;
    EXPECT_EQ(extended.size(), bare.size() + (hasVol ? kVolExtensionBytes : 0));
    extended.resize(StripVolExtensions(extended.data(), extended.size(), 0));
    EXPECT_EQ(extended, bare);
  }
}

}  // namespace
}  // namespace pallux::media
