// The BGR conversion against xvidcore's own: pictures with extreme and
// out-of-range samples (which MPEG-4 decoding produces around edges), widths
// that put the library's column rule and the block tails in every place,
// each instruction set, flipped and cut pictures, and interlaced streams
// (which the library still converts itself).
#include "media/yuv_to_bgr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "media/video_decoder.h"
#include "sim/frames/recorder_encoder.h"
#include "sim/frames/recorder_frame.h"
#include "tests/media/decoder_fixture.h"
#include "tests/media/decoder_session.h"

namespace pallux::media {
namespace {

using test::Bytes;

// A 4:2:0 picture of 8 x 8 blocks, each with a luma level and two chroma
// levels drawn from the edges of the range (below 16, above 235, 0 and
// 255 included), with a little noise so that neighbours differ.
Bytes ExtremePicture(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  const uint8_t levels[] = {0, 5, 16, 60, 128, 200, 235, 250, 255};
  auto level = [&] { return levels[random() % std::size(levels)]; };
  auto noisy = [&](int value) { return static_cast<uint8_t>(std::clamp(value + static_cast<int>(random() % 9) - 4, 0, 255)); };
  Bytes yuv(ContiguousPlanesBytes(width, height));
  const PlanarPicture layout = ContiguousPlanes(yuv.data(), width, height);
  uint8_t* u = yuv.data() + (layout.u - layout.y);
  uint8_t* v = yuv.data() + (layout.v - layout.y);
  const int cw = layout.chromaPitch;
  for (int by = 0; by < (height + 7) / 8; ++by)
    for (int bx = 0; bx < (width + 7) / 8; ++bx) {
      const int yl = level(), ul = level(), vl = level();
      for (int y = by * 8; y < std::min(height, by * 8 + 8); ++y)
        for (int x = bx * 8; x < std::min(width, bx * 8 + 8); ++x) {
          yuv[static_cast<size_t>(y) * width + x] = noisy(yl);
          if (y % 2 == 0 && x % 2 == 0) {
            u[static_cast<size_t>(y / 2) * cw + x / 2] = noisy(ul);
            v[static_cast<size_t>(y / 2) * cw + x / 2] = noisy(vl);
          }
        }
    }
  return yuv;
}

// Key frames at the finest quantiser, so that the decoded samples keep the
// extremes; `interlaced` codes them as fields.
std::vector<Bytes> EncodeYuv(int width, int height, int count, bool interlaced) {
  std::vector<Bytes> frames;
  auto encoder = sim::RecorderEncoder::Open(width, height, 25, 100, 1, interlaced);
  if (!encoder) return frames;
  for (int i = 0; i < count; ++i) {
    Bytes bitstream = encoder->EncodePlanesBitstream(ExtremePicture(width, height, 100 + i), false);
    if (bitstream.empty()) break;
    frames.push_back(std::move(bitstream));
  }
  return frames;
}

struct SizeCase {
  int width, height;
};

// Widths with the library's 6-bit columns ending at a multiple of 16 plus
// 0, 8 and 14, below and above one block of each path, and the sessions'
// sizes.
const SizeCase kSizes[] = {{16, 16}, {24, 16}, {40, 32}, {48, 32}, {56, 16}, {72, 16}, {200, 48},
                           {344, 64}, {352, 288}, {360, 64}, {720, 576}};

class ConversionPaths : public testing::TestWithParam<ConversionPath> {};

TEST_P(ConversionPaths, MatchTheLibraryByteForByte) {
  if (!PathAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the instruction set";
  for (const SizeCase& size : kSizes) {
    const int w = size.width, h = size.height;
    const auto frames = EncodeYuv(w, h, 2, false);
    ASSERT_EQ(frames.size(), 2u) << w << "x" << h;
    for (bool flipped : {false, true}) {
      test::ReferenceDecoder reference(w, h, flipped);
      for (const Bytes& frame : frames) {
        const Bytes planes = test::DecodePlanes(frame, w, h);
        const PlanarPicture picture = ContiguousPlanes(planes.data(), w, h);
        Bytes bgr(static_cast<size_t>(w) * h * 3, 0x55);
        ConvertToBgr(picture, h, w, flipped, bgr.data(), w * 3, GetParam());
        ASSERT_EQ(test::FirstPixelDifference(bgr, reference.Decode(frame), w), "")
            << w << "x" << h << (flipped ? " flipped" : "");
      }
    }
  }
}

// A bitmap smaller than the picture gets its first rows and columns, odd
// counts included, and nothing beyond them.
TEST_P(ConversionPaths, CutPicturesMatchAndStayInside) {
  if (!PathAvailable(GetParam())) GTEST_SKIP() << "this processor lacks the instruction set";
  constexpr int kW = 352, kH = 288;
  const Bytes frame = EncodeYuv(kW, kH, 1, false).at(0);
  const Bytes planes = test::DecodePlanes(frame, kW, kH);
  const PlanarPicture picture = ContiguousPlanes(planes.data(), kW, kH);
  test::ReferenceDecoder reference(kW, kH);
  const Bytes& full = reference.Decode(frame);
  for (const SizeCase cut : {SizeCase{175, 143}, SizeCase{33, 7}, SizeCase{351, 1}, SizeCase{17, 288}}) {
    const int pitch = cut.width * 3;
    Bytes bgr(static_cast<size_t>(pitch) * cut.height + 64, 0xA5);
    ConvertToBgr(picture, cut.height, cut.width, false, bgr.data(), pitch, GetParam());
    for (int y = 0; y < cut.height; ++y)
      ASSERT_TRUE(std::equal(bgr.begin() + y * pitch, bgr.begin() + (y + 1) * pitch, full.begin() + y * kW * 3))
          << cut.width << "x" << cut.height << " row " << y;
    for (size_t i = static_cast<size_t>(pitch) * cut.height; i < bgr.size(); ++i)
      ASSERT_EQ(bgr[i], 0xA5) << cut.width << "x" << cut.height << " byte " << i;
  }
}

std::string PathName(const testing::TestParamInfo<ConversionPath>& path) {
  switch (path.param) {
    case ConversionPath::Fastest: return "Fastest";
    case ConversionPath::Avx2: return "Avx2";
    case ConversionPath::Ssse3: return "Ssse3";
    case ConversionPath::Portable: return "Portable";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(, ConversionPaths,
                         testing::Values(ConversionPath::Fastest, ConversionPath::Avx2, ConversionPath::Ssse3,
                                         ConversionPath::Portable),
                         PathName);

// Through the whole front end: progressive streams are converted here,
// interlaced ones by the library, and both match its own decode.
TEST(BgrConversion, FrontEndMatchesTheLibraryForProgressiveAndInterlacedStreams) {
  for (bool interlaced : {false, true}) {
    for (const SizeCase size : {SizeCase{352, 288}, SizeCase{360, 64}, SizeCase{720, 576}}) {
      const auto frames = EncodeYuv(size.width, size.height, 2, interlaced);
      ASSERT_EQ(frames.size(), 2u);
      test::DecoderSession session(size.width, size.height);
      test::ReferenceDecoder reference(size.width, size.height);
      sim::FrameOptions options;
      options.form = sim::FrameForm::D;
      for (const Bytes& frame : frames) {
        ASSERT_EQ(session.Decode(test::ToRecorderFrame(frame, options)), 0);
        ASSERT_EQ(test::FirstPixelDifference(session.picture, reference.Decode(frame), size.width), "")
            << size.width << "x" << size.height << (interlaced ? " interlaced" : "");
      }
    }
  }
}

}  // namespace
}  // namespace pallux::media
