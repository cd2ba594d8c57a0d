// The snapshot encoder, checked through libjpeg: the files decode, the header
// segments are the standard ones, the entropy-coded data is what libjpeg's
// fast integer DCT writes for the same samples, and the edges repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media/jpeg_encoder.h"
#include "tests/media/jpeg_test_util.h"

namespace pallux::media::test {
namespace {

// libjpeg-turbo's SIMD DCT rounds differently from its C fast DCT; the C one
// is the reference for byte comparisons. Read once, at libjpeg's first use.
const int kNoSimd = setenv("JSIMD_FORCENONE", "1", 1);

Rgb Smooth(int x, int y) {
  return {static_cast<uint8_t>(127 + 100 * std::sin(x / 20.0) * std::cos(y / 30.0)),
          static_cast<uint8_t>(128 + 90 * std::sin((x + y) / 40.0)), static_cast<uint8_t>((x + 2 * y) / 4 & 0xFF)};
}

Rgb Busy(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const Rgb base = Smooth(x, y);
  return {static_cast<uint8_t>((base.r + (h & 0x3F)) & 0xFF), static_cast<uint8_t>(h >> 8),
          static_cast<uint8_t>(base.b * 3 ^ ((h >> 16) & 0x1F))};
}

std::vector<uint8_t> Header(const std::vector<uint8_t>& file) {
  return {file.begin(), file.begin() + static_cast<ptrdiff_t>(ScanStart(file))};
}

std::vector<uint8_t> Scan(const std::vector<uint8_t>& file) {
  return {file.begin() + static_cast<ptrdiff_t>(ScanStart(file)), file.end()};
}

TEST(JpegEncoder, HeadersAreTheStandardSegmentsForEachQuality) {
  ASSERT_EQ(kNoSimd, 0);
  const Picture picture = MakePicture(40, 24, Smooth);
  for (int quality : {100, 90, 75, 50, 25, 1}) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    const std::vector<uint8_t> ours = EncodeSnapshot(picture, quality);
    ASSERT_FALSE(ours.empty());
    const std::vector<uint8_t> theirs = LibjpegEncode(picture, quality);
    ASSERT_NE(ScanStart(ours), 0u);
    EXPECT_EQ(Header(ours), Header(theirs)) << HexDiff(Header(theirs), Header(ours));
  }
}

TEST(JpegEncoder, Quality100WritesJfif300DpiAndAllOnesTables) {
  const std::vector<uint8_t> file = EncodeSnapshot(MakePicture(8, 8, Smooth));
  ASSERT_GT(file.size(), 20u + 2 * 69u);
  const std::vector<uint8_t> app0 = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                                     0x01, 0x01, 0x01, 0x01, 0x2C, 0x01, 0x2C, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 20), app0);
  for (int t = 0; t < 2; ++t) {
    const uint8_t* dqt = file.data() + 20 + t * 69;
    EXPECT_EQ(std::vector<uint8_t>(dqt, dqt + 5), (std::vector<uint8_t>{0xFF, 0xDB, 0x00, 0x43, uint8_t(t)}));
    EXPECT_TRUE(std::all_of(dqt + 5, dqt + 69, [](uint8_t v) { return v == 1; })) << "table " << t;
  }
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
}

// Colour conversion and 4:2:0 sampling as the encoder defines them, giving
// the planes libjpeg's raw-data writer takes: Y of every pixel, Cb and Cr of
// the pixel at even row and column, pixels past an edge repeating the edge.
void Planes(const Picture& p, std::vector<uint8_t>* y, std::vector<uint8_t>* cb, std::vector<uint8_t>* cr) {
  auto fix = [](double c) { return static_cast<int32_t>(c * 65536.0 + 0.5); };
  const int yw = (p.width + 15) / 16 * 16;
  const int yh = (p.height + 15) / 16 * 16;
  y->assign(static_cast<size_t>(yw) * yh, 0);
  cb->assign(static_cast<size_t>(yw / 2) * (yh / 2), 0);
  cr->assign(cb->size(), 0);
  auto at = [&](int x, int yy) { return p.At(std::min(x, p.width - 1), std::min(yy, p.height - 1)); };
  for (int j = 0; j < yh; ++j) {
    for (int i = 0; i < yw; ++i) {
      const Rgb c = at(i, j);
      (*y)[static_cast<size_t>(j) * yw + i] =
          static_cast<uint8_t>((fix(0.299) * c.r + fix(0.587) * c.g + fix(0.114) * c.b + 32768) >> 16);
      if ((i | j) & 1) continue;
      const size_t k = static_cast<size_t>(j / 2) * (yw / 2) + i / 2;
      (*cb)[k] = static_cast<uint8_t>((fix(-0.16874) * c.r + fix(-0.33126) * c.g + 32768 * c.b + 0x807FFF) >> 16);
      (*cr)[k] = static_cast<uint8_t>((32768 * c.r + fix(-0.41869) * c.g + fix(-0.08131) * c.b + 0x807FFF) >> 16);
    }
  }
}

// Sizes whose luminance blocks fill whole MCUs (libjpeg would otherwise add
// dummy blocks of its own at the edges), with partial blocks at the edges.
TEST(JpegEncoder, FileIsByteForByteLibjpegFastDctOfTheSameSamples) {
  struct Case {
    int width, height;
    Rgb (*colour)(int, int);
  } cases[] = {{16, 16, Smooth}, {9, 9, Busy}, {30, 26, Busy}, {126, 94, Smooth}, {352, 288, Busy}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Picture picture = MakePicture(c.width, c.height, c.colour);
    std::vector<uint8_t> y, cb, cr;
    Planes(picture, &y, &cb, &cr);
    const std::vector<uint8_t> expected = LibjpegEncodeRaw(c.width, c.height, y, cb, cr);
    const std::vector<uint8_t> actual = EncodeSnapshot(picture);
    ASSERT_FALSE(actual.empty());
    EXPECT_EQ(actual, expected) << HexDiff(expected, actual);
  }
}

// A picture whose size is not a multiple of 16 codes exactly like the same
// picture widened and heightened to whole MCUs by repeating its last column
// and last row.
TEST(JpegEncoder, PartialMcusRepeatTheLastColumnAndRow) {
  struct Size {
    int width, height;
  } sizes[] = {{1, 1}, {17, 9}, {15, 16}, {16, 15}, {33, 31}, {360, 250}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const Picture picture = MakePicture(s.width, s.height, Busy);
    const int fullWidth = (s.width + 15) / 16 * 16;
    const int fullHeight = (s.height + 15) / 16 * 16;
    const Picture padded = MakePicture(fullWidth, fullHeight, [&](int x, int y) {
      return picture.At(std::min(x, s.width - 1), std::min(y, s.height - 1));
    });
    const std::vector<uint8_t> file = EncodeSnapshot(picture);
    const std::vector<uint8_t> reference = EncodeSnapshot(padded);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(Scan(file), Scan(reference)) << HexDiff(Scan(reference), Scan(file));
    Picture decoded;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(file, &decoded, &error)) << error;
    EXPECT_EQ(decoded.width, s.width);
    EXPECT_EQ(decoded.height, s.height);
  }
}

TEST(JpegEncoder, FlatColourCodesOnlyDcTerms) {
  // Expected levels from the conversion's real-valued definition; these
  // colours sit far from a rounding boundary.
  const Rgb colours[] = {{0, 0, 0}, {255, 255, 255}, {200, 0, 0}, {12, 200, 77}, {90, 30, 240}};
  for (const Rgb colour : colours) {
    SCOPED_TRACE(std::to_string(colour.r) + "," + std::to_string(colour.g) + "," + std::to_string(colour.b));
    const std::vector<uint8_t> file = EncodeSnapshot(MakePicture(40, 24, [&](int, int) { return colour; }));
    Coefficients coef;
    std::string error;
    ASSERT_TRUE(ReadCoefficients(file, &coef, &error)) << error;
    const double y = 0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b;
    const double cb = -0.16874 * colour.r - 0.33126 * colour.g + 0.5 * colour.b + 128;
    const double cr = 0.5 * colour.r - 0.41869 * colour.g - 0.08131 * colour.b + 128;
    const int dc[3] = {8 * (static_cast<int>(std::lround(y)) - 128), 8 * (static_cast<int>(std::lround(cb)) - 128),
                       8 * (static_cast<int>(std::lround(cr)) - 128)};
    for (int c = 0; c < 3; ++c) {
      for (int by = 0; by < coef.blocksHigh[c]; ++by) {
        for (int bx = 0; bx < coef.blocksWide[c]; ++bx) {
          const int16_t* block = coef.Block(c, bx, by);
          ASSERT_EQ(block[0], dc[c]) << "component " << c << " block " << bx << "," << by;
          ASSERT_TRUE(std::all_of(block + 1, block + 64, [](int16_t v) { return v == 0; }));
        }
      }
    }
    // 5 x 2 MCUs of six blocks: a DC code and an EOB each, a few bytes in all.
    EXPECT_LT(Scan(file).size(), 60u);
  }
}

TEST(JpegEncoder, EveryFFInEntropyDataIsStuffed) {
  const std::vector<uint8_t> file = EncodeSnapshot(MakePicture(128, 96, Busy));
  ASSERT_FALSE(file.empty());
  const std::vector<uint8_t> scan(file.begin() + static_cast<ptrdiff_t>(ScanStart(file)), file.end() - 2);
  int stuffed = 0;
  for (size_t i = 0; i < scan.size(); ++i) {
    if (scan[i] != 0xFF) continue;
    ASSERT_LT(i + 1, scan.size()) << "0xFF at the end of the entropy data";
    ASSERT_EQ(scan[i + 1], 0x00) << "at scan offset " << i;
    ++stuffed;
    ++i;
  }
  EXPECT_GT(stuffed, 0) << "the picture should produce 0xFF bytes";
}

TEST(JpegEncoder, QualityHundredIsFaithfulToTheSource) {
  const Picture picture = MakePicture(352, 288, Smooth);
  Picture decoded;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(EncodeSnapshot(picture), &decoded, &error)) << error;
  ASSERT_EQ(decoded.pixels.size(), picture.pixels.size());
  EXPECT_GT(Psnr(picture, decoded), 43.0);
}

// The patterns that drive one coefficient to its largest value: full-swing
// samples with the signs of that basis function. Each must still code, and
// decode to the same light and dark pixels. (At quality 100 the fast DCT's
// divisors are rounded to small integers, so high frequencies come back
// noticeably weaker; only the pattern itself is checked.)
TEST(JpegEncoder, ExtremeCoefficientsStillCode) {
  for (int u = 0; u < 8; ++u) {
    for (int v = 0; v < 8; ++v) {
      for (bool inverted : {false, true}) {
        auto sign = [](int k, int x) { return std::cos((2 * x + 1) * k * M_PI / 16) >= 0; };
        const Picture picture = MakePicture(16, 16, [&](int x, int y) {
          const bool on = (sign(v, x % 8) == sign(u, y % 8)) != inverted;
          const uint8_t level = on ? 255 : 0;
          return Rgb{level, level, level};
        });
        const std::vector<uint8_t> file = EncodeSnapshot(picture);
        ASSERT_FALSE(file.empty()) << "basis " << u << "," << v << (inverted ? " inverted" : "");
        Picture decoded;
        std::string error;
        ASSERT_TRUE(DecodeJpeg(file, &decoded, &error)) << error;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
          ASSERT_EQ(decoded.pixels[i].g > 128, picture.pixels[i].g > 128)
              << "basis " << u << "," << v << " pixel " << i;
        }
      }
    }
  }
}

TEST(JpegEncoder, TooSmallOutputFailsWithoutWritingPastIt) {
  const Picture picture = MakePicture(64, 48, Busy);
  const std::vector<uint8_t> bits = ToBitmap(picture);
  const std::vector<uint8_t> full = EncodeSnapshot(picture);
  ASSERT_FALSE(full.empty());
  const size_t headers = ScanStart(full);
  for (size_t capacity : {size_t{0}, size_t{1}, size_t{19}, headers - 1, headers, full.size() / 2, full.size() - 1}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    std::vector<uint8_t> out(capacity + 64, 0xEE);
    JpegEncoder encoder(100);
    uint32_t length = 12345;
    EXPECT_EQ(encoder.Encode(bits.data(), out.data(), capacity, 64, 48, &length), 0);
    EXPECT_EQ(length, 12345u);
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<ptrdiff_t>(capacity), out.end(),
                            [](uint8_t b) { return b == 0xEE; }));
  }
  std::vector<uint8_t> exact(full.size());
  JpegEncoder encoder(100);
  uint32_t length = 0;
  ASSERT_EQ(encoder.Encode(bits.data(), exact.data(), exact.size(), 64, 48, &length), 1);
  EXPECT_EQ(length, full.size());
  EXPECT_EQ(exact, full);
}

TEST(JpegEncoder, RefusesBadArguments) {
  const std::vector<uint8_t> bits(64 * 3 * 64, 0x40);
  std::vector<uint8_t> out(JpegEncoder::MaxFileSize(64, 64));
  JpegEncoder encoder(100);
  uint32_t length = 7;
  struct Case {
    const char* what;
    const uint8_t* bits;
    uint8_t* out;
    int width, height;
  } cases[] = {{"no source", nullptr, out.data(), 8, 8},  {"no output", bits.data(), nullptr, 8, 8},
               {"width 0", bits.data(), out.data(), 0, 8}, {"height 0", bits.data(), out.data(), 8, 0},
               {"negative", bits.data(), out.data(), -8, 8}, {"width 65536", bits.data(), out.data(), 65536, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(encoder.Encode(c.bits, c.out, out.size(), c.width, c.height, &length), 0) << c.what;
    EXPECT_EQ(length, 7u) << c.what;
  }
  // The encoder stays usable after refusals.
  EXPECT_EQ(encoder.Encode(bits.data(), out.data(), out.size(), 64, 64, &length), 1);
}

}  // namespace
}  // namespace pallux::media::test
