/*
 * Tests RsaEncrypt, which turns each input byte into m^e mod n in the helper's output words,
 * against a reference that multiplies e times. The checks cover decryption back to the bytes with
 * the textbook key, exactness for a modulus near 2^31, e = 0, and refusal of oversized input or a
 * null helper.
 */
#include "dvr/rsa_helper.h"

#include <gtest/gtest.h>

#include <vector>

namespace pallux {
namespace {

// m^e mod n by e plain multiplications: slow, but a different road.
uint32_t PowModNaive(uint64_t m, uint64_t e, uint64_t n) {
  // 1 % n rather than 1 keeps the start reduced when n is 1, and since r < n < 2^32 and m < 2^32,
  // r·m fits in 64 bits.
  uint64_t r = 1 % n;
  for (uint64_t i = 0; i < e; ++i) r = (r * m) % n;
  return static_cast<uint32_t>(r);
}

std::vector<uint8_t> AllBytes(size_t count, uint8_t first) {
  std::vector<uint8_t> b(count);
  for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

TEST(RsaEncrypt, DecryptsBackWithThePrivateExponent) {
  RsaHelper rsa;
  rsa.n = 3233;  // 61 x 53
  rsa.e = 17;
  // Bytes 0..255 go in calls of 100, 100 and 56, because a call of 101 bytes is refused.
  for (int start = 0; start < 256; start += 100) {
    const auto bytes = AllBytes(start + 100 > 256 ? 256 - start : 100, static_cast<uint8_t>(start));
    ASSERT_EQ(RsaEncrypt(&rsa, bytes.data(), bytes.size()), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      // 2753 is the private exponent: 17 × 2753 = 46801 = 15 × 3120 + 1, with 3120 = 60 × 52.
      EXPECT_EQ(PowModNaive(rsa.output[i], 2753, 3233), bytes[i]) << "byte " << int(bytes[i]);
    }
  }
}

TEST(RsaEncrypt, ExactForAModulusFarAboveWhatDoublesHoldExactly) {
  // Products of residues near 2^31 need 62 bits: a floating-point form
  // would round them.
  RsaHelper rsa;
  rsa.n = 2147483629;
  rsa.e = 65537;
  const auto bytes = AllBytes(100, 156);
  ASSERT_EQ(RsaEncrypt(&rsa, bytes.data(), bytes.size()), 100u);
  // Only every seventh byte is checked, because each reference value costs 65537 multiplications.
  for (size_t i = 0; i < bytes.size(); i += 7) {
    EXPECT_EQ(rsa.output[i], PowModNaive(bytes[i], 65537, 2147483629u)) << "byte " << int(bytes[i]);
  }
}

TEST(RsaEncrypt, ExponentZeroGivesOneForEveryByte) {
  RsaHelper rsa;
  rsa.n = 3233;
  rsa.e = 0;
  const auto bytes = AllBytes(64, 0);
  ASSERT_EQ(RsaEncrypt(&rsa, bytes.data(), bytes.size()), 64u);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(rsa.output[i], 1u);
}

TEST(RsaEncrypt, RefusesMoreBytesThanTheOutputHoldsAndNoModulus) {
  RsaHelper rsa;
  rsa.n = 3233;
  rsa.e = 3;
  // The sentinel shows that a refused call writes no output; with n = 0 the call still succeeds
  // and yields 0.
  rsa.output[0] = 0xDEADBEEF;
  const auto bytes = AllBytes(101, 1);
  EXPECT_EQ(RsaEncrypt(&rsa, bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(rsa.output[0], 0xDEADBEEFu);
  EXPECT_EQ(RsaEncrypt(nullptr, bytes.data(), 1), 0u);

  rsa.n = 0;
  ASSERT_EQ(RsaEncrypt(&rsa, bytes.data(), 4), 4u);
  EXPECT_EQ(rsa.output[0], 0u);
}

}  // namespace
}  // namespace pallux
