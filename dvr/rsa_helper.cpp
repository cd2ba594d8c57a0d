#include "dvr/rsa_helper.h"

namespace pallux {

size_t RsaEncrypt(RsaHelper* helper, const uint8_t* bytes, size_t count) {
  if (helper == nullptr || bytes == nullptr || count > RSA_OUTPUT_WORDS) return 0;
  const uint32_t e = static_cast<uint32_t>(helper->e);
  const uint64_t n = helper->n > 0 ? static_cast<uint64_t>(helper->n) : 0;
  int top = 31;
  while (top >= 0 && ((e >> top) & 1u) == 0) --top;
  for (size_t i = 0; i < count; ++i) {
    if (n == 0) {
      helper->output[i] = 0;
      continue;
    }
    // r stays below n < 2^31, so r * r and m * r fit in 64 bits.
    uint64_t r = 1;
    const uint64_t m = bytes[i];
    for (int bit = top; bit >= 0; --bit) {
      r = (r * r) % n;
      if ((e >> bit) & 1u) r = (m * r) % n;
    }
    helper->output[i] = static_cast<uint32_t>(r);
  }
  return count;
}

}  // namespace pallux
