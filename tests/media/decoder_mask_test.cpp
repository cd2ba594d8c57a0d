// The privacy mask: scaling from the recorder's grid, blacking out in the
// decoded picture, the load limit, and the flipped plain form.
#include <gtest/gtest.h>
#include <xvid.h>

#include "media/decoder_mask.h"
#include "media/video_decoder.h"
#include "sim/frames/recorder_frame.h"
#include "tests/media/decoder_fixture.h"
#include "tests/media/decoder_session.h"

namespace pallux::media {
namespace {

using sim::FrameForm;
using sim::FrameOptions;
using test::Bytes;

TEST(DecoderMask, ScalesFromTheRecorderGrid) {
  struct {
    int w, h;
    MaskRect in, out;
  } const cases[] = {
      // CIF is a 625-line size: its grid has 288 rows, so 240 grid rows stay 240.
      {352, 288, {0, 0, 360, 240}, {0, 0, 352, 240}},
      {720, 576, {36, 24, 72, 48}, {72, 48, 144, 96}},
      {720, 480, {36, 24, 72, 48}, {72, 48, 144, 96}},
      {176, 144, {100, 100, 200, 200}, {48, 50, 97, 100}},
      {640, 480, {90, 60, 180, 120}, {160, 120, 320, 240}},
      {360, 240, {0, 0, 360, 240}, {0, 0, 360, 200}},
      {704, 576, {0, 0, 360, 240}, {0, 0, 704, 576}},
      // Truncation toward zero on both sides of 0.
      {720, 480, {-7, -3, 1, 1}, {-14, -6, 2, 2}},
  };
  for (const auto& c : cases) {
    const Bytes block = sim::MakeMaskBlock(std::span(&c.in, 1));
    PrivacyMask mask;
    mask.Load(block.data(), block.size(), c.w, c.h);
    ASSERT_EQ(mask.Rects().size(), 1u) << c.w << "x" << c.h;
    EXPECT_EQ(mask.Rects()[0], c.out) << c.w << "x" << c.h;
  }
}

TEST(DecoderMask, RectanglesBeyondTheCopiedBlockAreIgnored) {
  const MaskRect rects[] = {{0, 0, 10, 10}, {20, 20, 30, 30}, {40, 40, 50, 50}};
  Bytes block = sim::MakeMaskBlock(rects);
  block[8] = 200;  // the count claims far more than the block holds
  PrivacyMask mask;
  mask.Load(block.data(), block.size() - 1, 360, 480);  // the third is cut short
  EXPECT_EQ(mask.Rects().size(), 2u);
  mask.Load(block.data(), 20, 360, 480);  // not even the first
  EXPECT_TRUE(mask.Rects().empty());
}

using Session = test::DecoderSession;

FrameOptions WithMask(FrameForm form, std::initializer_list<MaskRect> rects) {
  FrameOptions o;
  o.form = form;
  const std::vector<MaskRect> list(rects);
  o.mask = sim::MakeMaskBlock(list);
  o.maskText = {'C', 'a', 'm', ' ', '1'};
  return o;
}

// Pixels inside the rectangles are black; every other pixel is the library's.
void ExpectMasked(const Session& s, const Bytes& reference, std::initializer_list<MaskRect> rects) {
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      bool inside = false;
      for (const auto& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const size_t i = (static_cast<size_t>(y) * s.width + x) * 3;
      if (inside) {
        ASSERT_TRUE(s.Black(x, y)) << x << "," << y;
      } else {
        ASSERT_TRUE(std::equal(reference.begin() + i, reference.begin() + i + 3, s.picture.begin() + i)) << x << "," << y;
      }
    }
  }
}

TEST(DecoderMask, RectanglesAreBlackedOutInEveryPicture) {
  const auto bare = test::EncodeBare(352, 288, 3);
  Session s(352, 288);
  test::ReferenceDecoder reference(352, 288);
  // The second rectangle reaches past the picture and is clipped.
  const auto frame0 = WithMask(FrameForm::D, {{0, 0, 360, 240}, {300, 200, 500, 400}});
  EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[0], frame0)), 0);
  ExpectMasked(s, reference.Decode(bare[0]), {{0, 0, 352, 240}, {293, 240, 352, 288}});
  // Later frames without a trailer keep the mask.
  for (int i = 1; i < 3; ++i) {
    FrameOptions plain;
    plain.form = FrameForm::A;
    EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[i], plain)), 0);
    ExpectMasked(s, reference.Decode(bare[i]), {{0, 0, 352, 240}, {293, 240, 352, 288}});
  }
}

TEST(DecoderMask, TheFourthTrailerDoesNotChangeTheMaskEvenAfterOpen) {
  const auto bare = test::EncodeBare(176, 144, 5);
  Session s(176, 144);
  const FrameForm forms[] = {FrameForm::A, FrameForm::B, FrameForm::C, FrameForm::D};
  for (int i = 0; i < 4; ++i) {
    const int x = 36 * i;
    EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[i], WithMask(forms[i], {{x, 0, x + 36, 24}}))), 0);
  }
  const std::vector<MaskRect> third = {{35, 0, 52, 12}};  // 72..108 x 0..24 scaled to 176 x 144
  EXPECT_EQ(s.decoder.Mask().Rects(), third);
  EXPECT_EQ(s.decoder.MaskLoads(), 3);
  s.Open();
  EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[0], WithMask(FrameForm::D, {{0, 0, 360, 240}}))), 0);
  EXPECT_EQ(s.decoder.Mask().Rects(), third);
  EXPECT_TRUE(s.Black(35, 0));
  EXPECT_TRUE(s.Black(51, 11));
  EXPECT_FALSE(s.Black(60, 5));   // the fourth trailer's rectangle
  EXPECT_FALSE(s.Black(0, 100));  // the fifth trailer's
}

TEST(DecoderMask, FlippedPlainFormFlipsThePictureAndTheMask) {
  const auto bare = test::EncodeBare(176, 144, 3);
  for (bool endMarker : {false, true}) {
    Session s(176, 144);
    test::ReferenceDecoder flipped(176, 144, true);
    for (size_t i = 0; i < bare.size(); ++i) {
      FrameOptions o = WithMask(FrameForm::Plain, {{0, 0, 180, 120}});
      o.flipped = true;
      o.endMarker = endMarker;
      EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[i], o)), 0);
      // Scaled to 0,0,88,60, then mirrored: rows 84 to 143.
      ExpectMasked(s, flipped.Decode(bare[i]), {{0, 84, 88, 144}});
    }
    EXPECT_EQ(s.decoder.ColourMode(), XVID_CSP_BGR | XVID_CSP_VFLIP);
    // The flipped form's mask is loaded every time, beyond the load limit.
    EXPECT_EQ(s.decoder.MaskLoads(), 0);
  }
}

TEST(DecoderMask, FlippedMaskOverTheBlockSizeRefusesTheFrame) {
  const auto bare = test::EncodeBare(176, 144, 1);
  Session s(176, 144);
  FrameOptions o;
  o.form = FrameForm::Plain;
  o.flipped = true;
  o.mask.assign(10241, 0);
  const Bytes untouched = s.picture;
  EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[0], o)), -1);
  EXPECT_EQ(s.picture, untouched);
  o.mask.assign(10240, 0);  // a full block is fine
  EXPECT_EQ(s.Decode(test::ToRecorderFrame(bare[0], o)), 0);
}

}  // namespace
}  // namespace pallux::media
