// The login's small-number RSA: every byte of the login block is raised to
// the recorder's public exponent modulo its modulus, one u32 per byte.
//
// One helper per client thread, created when the thread starts and deleted
// when it ends. Pure arithmetic; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux {

constexpr size_t RSA_OUTPUT_WORDS = 100;

struct RsaHelper {
  uint32_t output[RSA_OUTPUT_WORDS] = {};
  int32_t n = 0;  // modulus, from the recorder's key reply
  int32_t e = 0;  // public exponent, from the same reply
};

// Fills helper->output[0..count) with (byte ^ e) mod n for each input byte,
// in exact 64-bit integer arithmetic (exact for every positive n). The
// square-and-multiply runs over e's binary digits from the most significant
// set bit, so e = 0 gives 1 for every byte. A modulus of 0 or below has no
// residues: every output word is then 0.
// Returns the number of words written: count, or 0 (nothing written) for a
// null helper or bytes, or a count above RSA_OUTPUT_WORDS.
size_t RsaEncrypt(RsaHelper* helper, const uint8_t* bytes, size_t count);

}  // namespace pallux
