#include "ptz/checksum_calculator.h"

#include <gtest/gtest.h>

#include "ptz/dome_numbers.h"
#include "tests/support/case_name.h"

namespace pallux {
namespace {

struct KindCase {
  const char* name;
  int kind;
  uint8_t expected;  // over the bytes 01 00 04 20 00 (sum 0x25, xor 0x25)
};

class ChecksumKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ChecksumKinds, OverPelcoLikeBytes) {
  const uint8_t bytes[] = {0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x00};
  EXPECT_EQ(ChecksumCalculator(GetParam().kind).Calculate(bytes, 7, 2, 6), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChecksumKinds,
    ::testing::Values(KindCase{"OnesComplement", 1, 0xDA}, KindCase{"OnesComplement16", 2, 0xDA},
                      KindCase{"TwosComplement", 3, 0xDB}, KindCase{"Xor", 4, 0x25},
                      KindCase{"Sum", 5, 0x25}, KindCase{"SumAgain", 6, 0x25},
                      KindCase{"Sum7Bits", 7, 0x25}, KindCase{"XorInverted", 8, 0xDA},
                      KindCase{"From0x20", 9, 0xFB}, KindCase{"Word", 10, 0xDA},
                      KindCase{"EvenParity", 11, 0xDA}, KindCase{"SumXorA5", 12, 0x80},
                      KindCase{"Unknown", 13, 0x00}, KindCase{"None", 0, 0x00}),
    pallux::test::CaseName());

TEST(ChecksumCalculator, SumAndXorDifferWhenBitsCarry) {
  const uint8_t bytes[] = {0x81, 0x83, 0xF0};
  EXPECT_EQ(ChecksumCalculator(5).Calculate(bytes, 3, 1, 3), 0xF4);  // 0x81+0x83+0xF0 = 0x1F4
  EXPECT_EQ(ChecksumCalculator(4).Calculate(bytes, 3, 1, 3), 0xF2);
  EXPECT_EQ(ChecksumCalculator(7).Calculate(bytes, 3, 1, 3), 0x74);
  EXPECT_EQ(ChecksumCalculator(11).Calculate(bytes, 3, 1, 3), 0x0D);
}

TEST(ChecksumCalculator, RangesOutsideTheBytesAreCut) {
  const uint8_t bytes[] = {0x10, 0x20, 0x30};
  EXPECT_EQ(ChecksumCalculator(5).Calculate(bytes, 3, -4, 2), 0x30) << "start before the first byte";
  EXPECT_EQ(ChecksumCalculator(5).Calculate(bytes, 3, 2, 99), 0x50) << "end past the last byte";
  EXPECT_EQ(ChecksumCalculator(1).Calculate(bytes, 3, 2, 1), 0xFF) << "an empty range sums to 0";
  EXPECT_EQ(ChecksumCalculator(5).Calculate(bytes, 3, 2, 1), 0x00);
}

struct NumberCase {
  const char* name;
  const char* text;
  int decimal;
  int hex;
};

class DomeNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DomeNumbers, DecimalAndHexadecimal) {
  EXPECT_EQ(ParseDomeDecimal(GetParam().text), GetParam().decimal);
  EXPECT_EQ(ParseDomeHexByte(GetParam().text), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DomeNumbers,
    ::testing::Values(NumberCase{"Digits", "25", 25, 0x25}, NumberCase{"Prefixed", "0x3F", 0, 0x3F},
                      NumberCase{"UpperPrefix", "0XA0", 0, 0xA0}, NumberCase{"LowBitsKept", "1FF", 1, 0xFF},
                      NumberCase{"HexPrefixOfAWord", "ADDR", 0, 0xDD}, NumberCase{"Letters", "PS1", 0, 0x00},
                      NumberCase{"Negative", "-3", -3, 0x00}, NumberCase{"Empty", "", 0, 0x00},
                      NumberCase{"Saturates", "99999999999999", 2147483647, 0x99},
                      NumberCase{"LeadingBlank", " 7", 7, 0x07}),
    pallux::test::CaseName());

}  // namespace
}  // namespace pallux
