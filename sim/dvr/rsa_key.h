// The recorder's login key: textbook RSA with a modulus below 2^26, the size
// the client's arithmetic is exact for. The client encrypts each byte of its
// 64-byte login block on its own (c = m^e mod n); the recorder decrypts them
// with d. Immutable after creation; any thread may use it.
#pragma once

#include <cstdint>

namespace pallux::sim {

class RsaKey {
 public:
  // A key from two primes between 2048 and 8191 chosen by `seed` (0 picks a
  // random seed), e = 65537.
  static RsaKey Generate(uint32_t seed);

  uint32_t n() const { return n_; }
  uint32_t e() const { return e_; }
  uint32_t d() const { return d_; }

  // c^d mod n. False when c is not below n or the plain value is not a byte.
  bool DecryptByte(uint32_t c, uint8_t* out) const;

  static uint32_t PowMod(uint32_t base, uint32_t exponent, uint32_t modulus);

 private:
  uint32_t n_ = 0;
  uint32_t e_ = 0;
  uint32_t d_ = 0;
};

}  // namespace pallux::sim
