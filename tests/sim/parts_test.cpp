// The simulator's pieces on their own: option lists, the login key, the
// pictures' geometry.
#include <gtest/gtest.h>

#include "sim/dvr/dvr_config.h"
#include "sim/dvr/rsa_key.h"
#include "sim/dvr/test_picture.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

using namespace pallux::sim;

// When `ok` is false, `numbers` is unused and the output must keep its seeded {99}.
struct ListCase {
  const char* name;
  const char* text;
  bool ok;
  std::vector<int> numbers;
};

class SimNumberList : public ::testing::TestWithParam<ListCase> {};

TEST_P(SimNumberList, Parses) {
  // The output is seeded with 99 to show that a failed parse leaves it untouched; 16 is the
  // largest number allowed.
  std::vector<int> out = {99};
  EXPECT_EQ(ParseNumberList(GetParam().text, 16, &out), GetParam().ok);
  EXPECT_EQ(out, GetParam().ok ? GetParam().numbers : std::vector<int>{99});
}

// A good list comes out sorted without repeats, so "7,2,2-3" gives {2, 3, 7}. Numbers must lie
// between 1 and 16, so 0, 17, reversed ranges, empty items, signs, letters and overlong values all
// fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, SimNumberList,
    ::testing::Values(ListCase{"single", "3", true, {3}}, ListCase{"list_and_range", "2,5-7", true, {2, 5, 6, 7}},
                      ListCase{"sorted_without_repeats", "7,2,2-3", true, {2, 3, 7}},
                      ListCase{"zero", "0", false, {}}, ListCase{"past_the_maximum", "17", false, {}},
                      ListCase{"backwards_range", "5-2", false, {}}, ListCase{"empty_item", "1,,2", false, {}},
                      ListCase{"sign", "-3", false, {}}, ListCase{"letters", "2a", false, {}},
                      ListCase{"huge", "99999999999", false, {}}),
    CaseName());

// Each case starts from a default config that must validate, breaks one rule, and expects the
// error text to contain the given phrase.
TEST(SimConfig, ValidationNamesTheProblem) {
  const struct {
    const char* what;
    void (*change)(DvrConfig*);
  } cases[] = {
      {"camera count", [](DvrConfig* c) { c->cameraCount = 33, c->version = 8200; }},
      {"not among", [](DvrConfig* c) { c->ptzCameras = {5}; }},
      {"at least one camera", [](DvrConfig* c) { c->absentCameras = {1, 2, 3, 4}; }},
      {"module count", [](DvrConfig* c) { c->moduleCount = 9; }},
      {"multi-display mask", [](DvrConfig* c) { c->multiDisplay = 16; }},
      {"pins", [](DvrConfig* c) { c->outputsPerModule = 17; }},
      {"fps", [](DvrConfig* c) { c->fps = 0; }},
      {"32 characters", [](DvrConfig* c) { c->users = {{std::string(33, 'a'), ""}}; }},
  };
  for (const auto& c : cases) {
    DvrConfig config;
    std::string error;
    ASSERT_TRUE(ValidateConfig(config, &error)) << error;
    c.change(&config);
    EXPECT_FALSE(ValidateConfig(config, &error)) << c.what;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
  // 64 cameras pass under the default version, unlike 33 cameras under 8200 above.
  DvrConfig wide;
  wide.cameraCount = 64;
  std::string error;
  EXPECT_TRUE(ValidateConfig(wide, &error)) << error;
}

// For each seed, every byte value 0 to 255 is encrypted with e and must decrypt back. A ciphertext
// equal to n is out of range, and DecryptByte reports failure.
TEST(SimRsaKey, EveryByteComesBackAndTheModulusIsSmall) {
  for (uint32_t seed : {1u, 2u, 77u, 123456u}) {
    const RsaKey key = RsaKey::Generate(seed);
    EXPECT_LT(key.n(), 1u << 26);
    for (uint32_t m = 0; m < 256; ++m) {
      uint8_t back = 0;
      ASSERT_TRUE(key.DecryptByte(RsaKey::PowMod(m, key.e(), key.n()), &back)) << seed << " " << m;
      EXPECT_EQ(back, m);
    }
    uint8_t out;
    EXPECT_FALSE(key.DecryptByte(key.n(), &out));
  }
}

// Pixels are 3 bytes each, so `in` holds two pixels, A = 1,1,1 and B = 2,2,2.
TEST(SimPictures, QuarterTurnClockwise) {
  // 2 x 1: A left of B becomes A above B.
  const std::vector<uint8_t> in = {1, 1, 1, 2, 2, 2};
  std::vector<uint8_t> out;
  // A picture 2 wide and 1 high becomes 1 wide and 2 high, and its bytes happen to keep their
  // order.
  RotateClockwise(in, 2, 1, &out);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 2, 2, 2}));
  // 1 x 2: A above B becomes B left of A.
  RotateClockwise(in, 1, 2, &out);
  EXPECT_EQ(out, (std::vector<uint8_t>{2, 2, 2, 1, 1, 1}));
  std::vector<uint8_t> rows = {1, 1, 1, 2, 2, 2, 3, 3, 3};
  // With width 1 and height 3, flipping reverses the order of the three one-pixel rows.
  FlipRows(&rows, 1, 3);
  EXPECT_EQ(rows, (std::vector<uint8_t>{3, 3, 3, 2, 2, 2, 1, 1, 1}));
}

// The sizes include pictures of 1 pixel, far smaller than the name and clock drawn on them.
TEST(SimPictures, TinyAndOddSizesStayInsideThePicture) {
  // Run under the address sanitizer: any write past the picture fails.
  const SYSTEMTIME t{2026, 1, 1, 1, 23, 59, 59, 999};
  std::vector<uint8_t> out;
  for (int w : {1, 2, 7, 33}) {
    for (int h : {1, 3, 9}) {
      RenderCamera(5, "Camera with a long name", t, w, h, &out);
      EXPECT_EQ(out.size(), static_cast<size_t>(w) * h * 3);
      // The multi-view is four times as wide and four times as high, so it has 16 times the
      // pixels: w × h × 3 × 16 = w × h × 48 bytes.
      RenderMultiView(4, 16, {"a"}, {true}, t, w * 4, h * 4, &out);
      EXPECT_EQ(out.size(), static_cast<size_t>(w) * h * 48);
    }
  }
}

}  // namespace
}  // namespace pallux::test
