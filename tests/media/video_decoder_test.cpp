// The decoder front end end to end: recorder frames from the simulator's
// encoder, decoded through VideoDecoder, against xvidcore's own decode of the
// same stream without the recorder extras.
#include "media/video_decoder.h"

#include <gtest/gtest.h>
#include <xvid.h>

#include "media/vol_header.h"
#include "sim/frames/recorder_frame.h"
#include "tests/media/decoder_fixture.h"
#include "tests/media/decoder_session.h"

namespace pallux::media {
namespace {

using sim::FrameForm;
using sim::FrameOptions;
using test::Bytes;

using Session = test::DecoderSession;

struct FormCase {
  const char* name;
  FrameOptions options;
};

FrameOptions Opts(FrameForm form) {
  FrameOptions o;
  o.form = form;
  return o;
}

std::vector<FormCase> FormCases() {
  std::vector<FormCase> cases = {{"A", Opts(FrameForm::A)}, {"B", Opts(FrameForm::B)}, {"C", Opts(FrameForm::C)},
                                 {"D", Opts(FrameForm::D)}, {"plain", Opts(FrameForm::Plain)}};
  FrameOptions a = Opts(FrameForm::A);
  a.fifthByte = 0x7F;
  a.endMarker = true;
  a.authBlock = true;
  cases.push_back({"A with end marker and authenticity block", a});
  FrameOptions d = Opts(FrameForm::D);
  d.endMarker = true;
  d.authBlock = true;
  cases.push_back({"D with end marker and authenticity block", d});
  // (An authenticity block is only looked for in frames over 2192 bytes, so
  // a mask trailer before it is seen in large frames only.)
  d.authBlock = false;
  d.mask = sim::MakeMaskBlock({});  // a trailer with no rectangles
  d.maskText = {'l', 'o', 'b', 'b', 'y'};
  cases.push_back({"D with mask trailer and end marker", d});
  FrameOptions c = Opts(FrameForm::C);
  c.mask = sim::MakeMaskBlock({});
  c.endMarker = true;
  cases.push_back({"C with mask trailer and end marker", c});
  FrameOptions stock = Opts(FrameForm::Plain);
  stock.checksum = false;
  cases.push_back({"plain without checksum", stock});
  FrameOptions marker = Opts(FrameForm::Plain);
  marker.endMarker = true;
  cases.push_back({"plain with end marker", marker});
  FrameOptions chain = Opts(FrameForm::Plain);
  chain.checksum = false;
  chain.chain = {{sim::ChainBlock::Padded, Bytes(40, 1)},
                 {sim::ChainBlock::Plain, Bytes(5000, 2)},
                 {sim::ChainBlock::Mask, Bytes(3520, 3)}};
  chain.mask = sim::MakeMaskBlock({});
  chain.endMarker = true;
  cases.push_back({"plain with mask trailer and extension chain", chain});
  return cases;
}

TEST(VideoDecoder, EveryFormDecodesLikeTheLibraryOnTheBareStream) {
  constexpr int kW = 176, kH = 144;
  const auto bare = test::EncodeBare(kW, kH, 6, 4);  // key frames at 0 and 4
  ASSERT_EQ(bare.size(), 6u);
  for (const auto& c : FormCases()) {
    Session session(kW, kH);
    test::ReferenceDecoder reference(kW, kH);
    for (size_t i = 0; i < bare.size(); ++i) {
      EXPECT_EQ(session.Decode(test::ToRecorderFrame(bare[i], c.options)), 0) << c.name << " frame " << i;
      EXPECT_GE(session.decoder.LastOutputType(), XVID_TYPE_IVOP) << c.name << " frame " << i;
      reference.Decode(bare[i]);
      ASSERT_EQ(test::FirstPixelDifference(session.picture, reference.Picture(), kW), "")
          << c.name << " frame " << i;
    }
    EXPECT_EQ(session.decoder.ExtendedVol(), sim::FormHasExtendedVol(c.options)) << c.name;
    EXPECT_EQ(session.decoder.ColourMode(), XVID_CSP_BGR) << c.name;
    EXPECT_EQ(session.decoder.MaskLoads(), c.options.mask.empty() ? 0 : 3) << c.name;
  }
}

// Without the front end's rewrite the library cannot read the recorders'
// headers: the fixture really carries the 40 extra bits.
TEST(VideoDecoder, ExtendedHeadersNeedTheRewrite) {
  constexpr int kW = 176, kH = 144;
  const auto bare = test::EncodeBare(kW, kH, 1);
  Bytes extended = bare[0];
  sim::AddVolExtensions(extended);
  test::ReferenceDecoder stock(kW, kH), reference(kW, kH);
  EXPECT_NE(stock.Decode(extended), reference.Decode(bare[0]));
}

TEST(VideoDecoder, ChecksumFailuresAreRefusedAndLeaveThePicture) {
  constexpr int kW = 176, kH = 144;
  const auto bare = test::EncodeBare(kW, kH, 1);
  for (FrameForm form : {FrameForm::A, FrameForm::B, FrameForm::D}) {
    Session session(kW, kH);
    Bytes frame = test::ToRecorderFrame(bare[0], Opts(form));
    frame[64] ^= 0x01;  // a summed byte (offset multiple of 8)
    const Bytes untouched = session.picture;
    EXPECT_EQ(session.Decode(frame), -1) << static_cast<int>(form);
    EXPECT_EQ(session.picture, untouched);
    EXPECT_NE(session.decoder.SumComputed(), session.decoder.SumFound());
  }
  // Form D sums the unscrambled bytes: a recorder that summed the scrambled
  // ones is refused.
  Bytes d = test::ToRecorderFrame(bare[0], Opts(FrameForm::D));
  const size_t sumAt = d.size() - 4;
  uint32_t scrambledSum = 0;
  for (size_t i = 0; i + 8 < sumAt; i += 8) scrambledSum += d[i];
  for (int i = 0; i < 4; ++i) d[sumAt + i] = static_cast<uint8_t>(scrambledSum >> (8 * i));
  Session session(kW, kH);
  EXPECT_EQ(session.Decode(d), -1);
  // Form C has no checksum: a damaged last byte is just part of the bitstream.
  Bytes c = test::ToRecorderFrame(bare[0], Opts(FrameForm::C));
  c.push_back(0x00);
  EXPECT_EQ(session.Decode(c), 0);
}

TEST(VideoDecoder, FramesBeforeAnyVolHeaderAreTakenWithoutAPicture) {
  constexpr int kW = 176, kH = 144;
  const auto bare = test::EncodeBare(kW, kH, 3);
  Session session(kW, kH);
  const Bytes untouched = session.picture;
  EXPECT_EQ(session.Decode(test::ToRecorderFrame(bare[2], Opts(FrameForm::D))), 0);
  EXPECT_EQ(session.picture, untouched);
}

// A coded picture larger than the size given at Open: the output gets its
// first rows and columns, and not one byte past the bitmap.
TEST(VideoDecoder, LargerCodedPictureStaysInsideTheBitmap) {
  const auto bare = test::EncodeBare(352, 288, 3);
  struct {
    int w, h;
  } const opened[] = {{176, 144}, {352, 144}, {176, 288}};
  for (const auto& o : opened) {
    Session session(o.w, o.h);
    // Guard bytes beyond the bitmap (ASan builds also see the heap block end).
    session.picture.resize(session.picture.size() + 4096, 0xA5);
    test::ReferenceDecoder reference(352, 288);
    for (const auto& frame : bare) {
      EXPECT_EQ(session.Decode(test::ToRecorderFrame(frame, Opts(FrameForm::D))), 0);
      reference.Decode(frame);
      for (int y = 0; y < o.h; ++y)
        ASSERT_TRUE(std::equal(session.picture.begin() + y * o.w * 3, session.picture.begin() + (y + 1) * o.w * 3,
                               reference.Picture().begin() + y * 352 * 3))
            << o.w << "x" << o.h << " row " << y;
      const size_t bitmap = static_cast<size_t>(o.w) * o.h * 3;
      for (size_t i = bitmap; i < session.picture.size(); ++i) ASSERT_EQ(session.picture[i], 0xA5) << i;
    }
  }
}

// A smaller coded picture is written at the bitmap's pitch, from the first row.
TEST(VideoDecoder, SmallerCodedPictureUsesTheBitmapPitch) {
  const auto bare = test::EncodeBare(176, 144, 2);
  Session session(352, 288);
  test::ReferenceDecoder reference(176, 144);
  for (const auto& frame : bare) {
    EXPECT_EQ(session.Decode(test::ToRecorderFrame(frame, Opts(FrameForm::B))), 0);
    reference.Decode(frame);
  }
  for (int y = 0; y < 144; ++y)
    ASSERT_TRUE(std::equal(reference.Picture().begin() + y * 176 * 3, reference.Picture().begin() + (y + 1) * 176 * 3,
                           session.picture.begin() + y * 352 * 3))
        << y;
}

// A header claiming a huge picture never reaches the library (which would
// allocate for it): the frame is refused.
TEST(VideoDecoder, HugeCodedSizeIsRefused) {
  Bytes key = test::EncodeBare(176, 144, 1)[0];
  const size_t vol = FindVolBeforeVop(key.data(), key.size(), 0, nullptr);
  ASSERT_NE(vol, kNoPosition);
  const size_t end = vol * 8 + FindVolExtensionBit(key.data() + vol, key.size() - vol);
  const size_t widthBit = end - 28;  // width(13) marker height(13) marker
  for (int i = 0; i < 13; ++i) {
    const size_t b = widthBit + i;
    const uint8_t mask = static_cast<uint8_t>(0x80u >> (b % 8));
    key[b / 8] = ((5000 >> (12 - i)) & 1) ? (key[b / 8] | mask) : (key[b / 8] & ~mask);
  }
  unsigned width = 0;
  FindVolExtensionBit(key.data() + vol, key.size() - vol, &width);
  ASSERT_EQ(width, 5000u);
  for (FrameForm form : {FrameForm::C, FrameForm::D}) {
    Session session(176, 144);
    const Bytes untouched = session.picture;
    EXPECT_EQ(session.Decode(test::ToRecorderFrame(key, Opts(form))), -1);
    EXPECT_EQ(session.picture, untouched);
    EXPECT_EQ(session.decoder.CodedWidth(), 0);
  }
}

TEST(VideoDecoder, OddSizesDecodeExactlyIntoTheirBitmap) {
  constexpr int kW = 180, kH = 90;
  const auto bare = test::EncodeBare(kW, kH, 3);
  Session session(kW, kH);
  test::ReferenceDecoder reference(kW, kH);
  for (const auto& frame : bare) {
    EXPECT_EQ(session.Decode(test::ToRecorderFrame(frame, Opts(FrameForm::D))), 0);
    EXPECT_EQ(test::FirstPixelDifference(session.picture, reference.Decode(frame), kW), "");
  }
}

}  // namespace
}  // namespace pallux::media
