/*
 * Generate draws two distinct primes with PrimeFrom, seeded by mt19937, and derives d as the
 * inverse of 65537 modulo (p - 1)(q - 1). It retries until that inverse exists. DecryptByte then
 * uses PowMod. The same non-zero seed always gives the same key.
 */
#include "sim/dvr/rsa_key.h"

#include <random>

namespace pallux::sim {
namespace {

// Trial division; for values up to 8191 this takes at most about 90 divisions.
bool IsPrime(uint32_t v) {
  if (v < 2) return false;
  for (uint32_t f = 2; f * f <= v; ++f) {
    if (v % f == 0) return false;
  }
  return true;
}

uint32_t PrimeFrom(uint32_t start) {
  // Walk up, wrapping inside 2048..8191 so that p * q stays below 2^26.
  for (uint32_t v = start;; v = v >= 8191 ? 2048 : v + 1) {
    if (IsPrime(v)) return v;
  }
}

// Inverse of a modulo m, or 0 when there is none.
uint32_t InverseMod(uint64_t a, uint64_t m) {
  // Extended Euclid that tracks only the coefficient of a. r ends as gcd(a, m).
  int64_t t = 0, newT = 1;
  int64_t r = static_cast<int64_t>(m), newR = static_cast<int64_t>(a % m);
  while (newR != 0) {
    const int64_t q = r / newR;
    t -= q * newT;
    std::swap(t, newT);
    r -= q * newR;
    std::swap(r, newR);
  }
  // A gcd other than 1 means no inverse exists. Since 65537 is prime, this happens only when it
  // divides phi.
  if (r != 1) return 0;
  if (t < 0) t += static_cast<int64_t>(m);
  return static_cast<uint32_t>(t);
}

}  // namespace

// Square and multiply. Both factors stay below modulus, which is below 2^32, so each 64-bit
// product cannot overflow. 1 % modulus makes the result 0 when modulus is 1.
uint32_t RsaKey::PowMod(uint32_t base, uint32_t exponent, uint32_t modulus) {
  if (modulus == 0) return 0;
  uint64_t result = 1 % modulus;
  uint64_t b = base % modulus;
  for (uint32_t k = exponent; k != 0; k >>= 1) {
    if (k & 1) result = result * b % modulus;
    b = b * b % modulus;
  }
  return static_cast<uint32_t>(result);
}

RsaKey RsaKey::Generate(uint32_t seed) {
  // The | 1 keeps a randomly drawn seed from being 0.
  if (seed == 0) seed = std::random_device{}() | 1u;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<uint32_t> pick(2048, 8191);
  RsaKey key;
  for (;;) {
    const uint32_t p = PrimeFrom(pick(rng));
    const uint32_t q = PrimeFrom(pick(rng));
    if (p == q) continue;
    const uint64_t phi = static_cast<uint64_t>(p - 1) * (q - 1);
    const uint32_t d = InverseMod(65537, phi);
    if (d == 0) continue;
    // The product is at most 8191 × 8179, which is below 2^26, so it fits in 32 bits.
    key.n_ = p * q;
    key.e_ = 65537;
    key.d_ = d;
    return key;
  }
}

bool RsaKey::DecryptByte(uint32_t c, uint8_t* out) const {
  if (c >= n_) return false;
  const uint32_t m = PowMod(c, d_, n_);
  // Values above 255 cannot be a byte of the login block, so they are rejected.
  if (m > 255) return false;
  *out = static_cast<uint8_t>(m);
  return true;
}

}  // namespace pallux::sim
