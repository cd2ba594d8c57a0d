// The ADPCM codec: its strict comparisons, whole-sum decode, clamping, block
// layout and nibble order, and a tone's round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "media/adpcm.h"

namespace pallux::media {
namespace {

using adpcm::decodeBlock16;
using adpcm::decodeBlock8;
using adpcm::decodeSample;
using adpcm::encodeBlock16;
using adpcm::encodeBlock8;
using adpcm::encodeSample;

// One row serves both tables: for decode cases `input` holds the code and `code` is unused.
struct SampleCase {
  const char* what;
  int16_t predictor;
  uint8_t index;
  int16_t input;  // a sample to encode, or a code to decode
  uint8_t code;   // expected code (encode cases)
  int16_t predictorAfter;
  uint8_t indexAfter;
};

// Index 8 has step 16: the thresholds are 16, 8 and 4, and step >> 3 is 2.
TEST(Adpcm, EncoderComparesStrictly) {
  // Worked case, step 16: a diff of 16 is not above 16, leaves 16 > 8 and then 8 > 4, giving code
  // 3 and a move of 2 + 8 + 4 = 14 with the index down one. A diff of 17 gives code 4, a move of 2
  // + 16 = 18, and the index up two.
  const SampleCase cases[] = {
      {"diff equals step", 0, 8, 16, 3, 14, 7},
      {"diff one above step", 0, 8, 17, 4, 18, 10},
      {"diff equals step/2", 0, 8, 8, 1, 6, 7},
      {"diff equals step/4", 0, 8, 4, 0, 2, 7},
      {"diff one above step/4", 0, 8, 5, 1, 6, 7},
      {"negative diff equals step", 100, 8, 84, 11, 86, 7},
      {"no difference still moves by step/8", 50, 8, 50, 0, 52, 7},
      {"index 0 cannot go lower", 0, 0, 0, 0, 0, 0},
      {"diff equals step at the top of the table", 0, 88, 32767, 3, 28669, 87},
      {"index 88 cannot go higher", -32768, 88, 32767, 7, 28668, 88},
      {"predictor clamps high", 32000, 88, 32767, 0, 32767, 87},
      {"predictor clamps low", -32000, 88, -32768, 8, -32768, 87},
      {"index above 88 is used as 88", 0, 200, 0, 0, 4095, 87},
  };
  for (const SampleCase& c : cases) {
    AdpcmState state{c.predictor, c.index};
    EXPECT_EQ(encodeSample(&state, c.input), c.code) << c.what;
    EXPECT_EQ(state.predictor, c.predictorAfter) << c.what;
    EXPECT_EQ(state.index, c.indexAfter) << c.what;
  }
}

// The decoder shifts the whole sum once: with step 7 and code 7 that is
// (3 + 28 + 14 + 7) >> 2 = 13, where shifting each term gives 0 + 7 + 3 + 1 = 11.
TEST(Adpcm, DecoderShiftsTheWholeSumAndClamps) {
  // A code of 15 with step 16 has the sign bit set, giving −30 and an index up 8. Code 0 with step
  // 7 does not move, since 7 >> 3 is 0. Code 0x17 decodes like 7, giving 13 with index 8.
  const SampleCase cases[] = {
      {"code 7, step 7", 0, 0, 7, 0, 13, 8},
      {"code 1, step 7", 0, 0, 1, 0, 2, 0},
      {"code 4, step 16", 0, 8, 4, 0, 18, 10},
      {"code 15, step 16", 0, 8, 15, 0, -30, 16},
      {"code 0, step 7", 0, 0, 0, 0, 0, 0},
      {"predictor clamps high", 32000, 88, 7, 0, 32767, 88},
      {"predictor clamps low", -32000, 88, 15, 0, -32768, 88},
      {"index above 88 is clamped before the look-up", 0, 200, 0, 0, 4095, 87},
      {"upper bits of the code are ignored", 0, 0, 0x17, 0, 13, 8},
  };
  for (const SampleCase& c : cases) {
    AdpcmState state{c.predictor, c.index};
    // The code goes in as a byte, so only the cast keeps 0x17's upper bits for the decoder to
    // ignore.
    EXPECT_EQ(decodeSample(&state, static_cast<uint8_t>(c.input)), c.predictorAfter) << c.what;
    EXPECT_EQ(state.predictor, c.predictorAfter) << c.what;
    EXPECT_EQ(state.index, c.indexAfter) << c.what;
  }
}

TEST(Adpcm, BlockHasRawHeaderThenLowNibbleFirst) {
  // Sample 0 against itself codes 0; 100 from 0 with step 7 codes 7.
  const int16_t samples[] = {0, 100, 100, 100};
  // The starting state {1234, 50} is overwritten by the block: the first sample becomes the
  // predictor and step 7 (index 0) applies, as the code 7 for 100 shows.
  std::vector<uint8_t> out(8, 0xEE);
  AdpcmState state{1234, 50};
  // Four samples give four codes, so the block is a 2-byte header plus 2 bytes of codes, which is
  // 4 bytes, and out[4] stays 0xEE.
  ASSERT_EQ(encodeBlock16(&state, out.data(), out.size(), 0, samples, 4), 4u);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x00);
  EXPECT_EQ(out[2], 0x70);  // first code 0 low, second code 7 high
  EXPECT_EQ(out[4], 0xEE);

  const int16_t negative[] = {-2, -2};
  // Two samples make 3 bytes, and −2 is stored little-endian as 0xFE 0xFF.
  ASSERT_EQ(encodeBlock16(&state, out.data(), out.size(), 0, negative, 2), 3u);
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);

  // Decoding: header 0, then codes 1 (low) and 7 (high).
  const uint8_t block[] = {0x00, 0x00, 0x71};
  int16_t pcm[2] = {};
  // The return counts PCM bytes written, 2 per sample. Code 1 from 0 gives 2 and keeps index 0, so
  // code 7 then adds 13.
  ASSERT_EQ(decodeBlock16(&state, pcm, 2, block, sizeof(block), 0, 2), 4u);
  EXPECT_EQ(pcm[0], 2);
  EXPECT_EQ(pcm[1], 2 + 13);
}

TEST(Adpcm, BlockOfOneSampleIsOnlyTheHeader) {
  const int16_t samples[] = {0x1234, 999};
  std::vector<uint8_t> out(4, 0xEE);
  AdpcmState state;
  // One sample writes only 0x1234 little-endian, which is 2 bytes, and leaves the rest of the
  // buffer untouched.
  EXPECT_EQ(encodeBlock16(&state, out.data(), out.size(), 0, samples, 1), 2u);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x34, 0x12, 0xEE, 0xEE}));
  // An odd count loses its last sample: 3 samples code as 2.
  EXPECT_EQ(encodeBlock16(&state, out.data(), out.size(), 0, samples, 3), 3u);
}

TEST(Adpcm, BitOffsetPlacesTheBlockAndTheFirstNibble) {
  const int16_t samples[] = {0, 100};
  // Offset 8: the block starts at byte 1. Offset 12: also byte 1, and the
  // first code goes into the high nibble, keeping the low one.
  std::vector<uint8_t> out(6, 0x0A);
  AdpcmState state;
  ASSERT_EQ(encodeBlock16(&state, out.data(), out.size(), 8, samples, 2), 3u);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x0A, 0x00, 0x00, 0x70, 0x0A, 0x0A}));
  out.assign(6, 0x0A);
  ASSERT_EQ(encodeBlock16(&state, out.data(), out.size(), 12, samples, 2), 3u);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x0A, 0x00, 0x00, 0x0A, 0x07, 0x0A}));

  // And the decoder reads the same layout back.
  int16_t pcm[2];
  // The decoder returns the same two values as decoding codes 0 and 7 one at a time from a reset
  // state.
  ASSERT_EQ(decodeBlock16(&state, pcm, 2, out.data(), out.size(), 12, 2), 4u);
  AdpcmState expected;
  adpcm::reset(&expected, 0);
  EXPECT_EQ(pcm[0], decodeSample(&expected, 0));
  EXPECT_EQ(pcm[1], decodeSample(&expected, 7));
}

TEST(Adpcm, RefusesBuffersThatAreTooSmall) {
  std::vector<int16_t> samples(2000, 0);
  std::vector<uint8_t> block(AdpcmBlockBytes(2000) + 8, 0xEE);
  AdpcmState state;
  // 2000 samples need 2 + 2000 / 2 = 1002 bytes, so a capacity of 1001 is refused while 1002 is
  // accepted.
  EXPECT_EQ(encodeBlock16(&state, block.data(), 1001, 0, samples.data(), 2000), 0u);
  EXPECT_EQ(block[0], 0xEE) << "nothing may be written on refusal";
  EXPECT_EQ(encodeBlock16(&state, block.data(), 1002, 0, samples.data(), 2000), 1002u);
  EXPECT_EQ(encodeBlock16(&state, nullptr, 1002, 0, samples.data(), 2000), 0u);

  std::vector<int16_t> pcm(2000, 77);
  EXPECT_EQ(decodeBlock16(&state, pcm.data(), pcm.size(), block.data(), 1001, 0, 2000), 0u);
  // An output of 1999 samples is one short of the 2000 asked for, and pcm[0] still being 77 shows
  // that nothing was written.
  EXPECT_EQ(decodeBlock16(&state, pcm.data(), 1999, block.data(), 1002, 0, 2000), 0u);
  EXPECT_EQ(pcm[0], 77);
  EXPECT_EQ(decodeBlock16(&state, pcm.data(), pcm.size(), block.data(), 1002, 0, 2000), 4000u);

  std::vector<int8_t> pcm8(10);
  // decodeBlock8 takes a count of 4 per code: 20 means 5 codes, which need 3 bytes and 5 output
  // samples, so 2 bytes or 4 samples are refused.
  EXPECT_EQ(decodeBlock8(&state, pcm8.data(), pcm8.size(), block.data(), 2, 0, 20), 0u);  // 5 codes need 3 bytes
  EXPECT_EQ(decodeBlock8(&state, pcm8.data(), 4, block.data(), 3, 0, 20), 0u);
  EXPECT_EQ(decodeBlock8(&state, pcm8.data(), pcm8.size(), block.data(), 3, 0, 20), 5u);
}

// Returns 10·log10 of signal energy over error energy; 20 dB means the error holds under 1% of the
// energy, and an exact round trip gives infinity, which passes.
double SnrDb(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    signal += double(source[i]) * source[i];
    noise += double(source[i] - decoded[i]) * (source[i] - decoded[i]);
  }
  return 10 * std::log10(signal / noise);
}

TEST(Adpcm, ToneSurvivesARoundTrip) {
  for (double amplitude : {1000.0, 8000.0, 30000.0}) {
    SCOPED_TRACE(amplitude);
    std::vector<int16_t> tone(2000);
    for (size_t i = 0; i < tone.size(); ++i) {
      // A 440 Hz sine at 8000 samples per second; its 2000 samples fill one 1002-byte block.
      tone[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 8000.0));
    }
    std::vector<uint8_t> block(AdpcmBlockBytes(tone.size()));
    AdpcmState state;
    ASSERT_EQ(encodeBlock16(&state, block.data(), block.size(), 0, tone.data(), tone.size()), 1002u);
    std::vector<int16_t> decoded(tone.size());
    ASSERT_EQ(decodeBlock16(&state, decoded.data(), decoded.size(), block.data(), block.size(), 0, tone.size()),
              4000u);
    EXPECT_GT(SnrDb(tone, decoded), 20.0);

    // The 8-bit paths keep the upper byte of the same samples.
    std::vector<uint8_t> tone8(tone.size());
    // Each sample keeps its upper byte, moved into unsigned form by adding 128.
    for (size_t i = 0; i < tone.size(); ++i) tone8[i] = static_cast<uint8_t>((tone[i] >> 8) + 128);
    std::vector<uint8_t> block8(block.size());
    ASSERT_EQ(encodeBlock8(&state, block8.data(), block8.size(), 0, tone8.data(), tone8.size()), 1002u);
    std::vector<int8_t> decoded8(tone.size());
    // decodeBlock8 reads no header here: the state is seeded from the first 8-bit sample scaled
    // back up, and the codes are read from byte 2.
    adpcm::reset(&state, static_cast<int16_t>((tone8[0] - 128) * 256));
    ASSERT_EQ(decodeBlock8(&state, decoded8.data(), decoded8.size(), block8.data() + 2, block8.size() - 2, 0,
                           4 * tone.size()),
              tone.size());
    // Counts decoded samples that are more than 8 away in 8-bit units; fewer than 20 of the 2000
    // may be that far off.
    int far = 0;
    for (size_t i = 0; i < tone.size(); ++i) far += std::abs(decoded8[i] - (tone8[i] - 128)) > 8;
    EXPECT_LT(far, 20);
  }
}

}  // namespace
}  // namespace pallux::media
