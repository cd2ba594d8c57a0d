/*
 * Computes the one-byte checksum of a dome command over a 1-based byte range, using the kind
 * chosen at construction. A single pass gathers three totals (a 16-bit sum, an exclusive-or of all
 * bytes and a count of set bits per column), and the kind then picks one formula over them.
 */
#include "ptz/checksum_calculator.h"

namespace pallux {

uint8_t ChecksumCalculator::Calculate(const uint8_t* bytes, int size, int first, int last) const {
  if (first < 1) first = 1;
  if (last > size) last = size;
  unsigned sum = 0;      // 16 bits are kept for kind 10; the byte kinds use the low 8
  unsigned xorAll = 0;
  unsigned setCount[8] = {};
  // A null bytes pointer, or first > last after clamping, runs no pass and leaves every total at
  // 0.
  for (int i = first; bytes && i <= last; ++i) {
    const unsigned b = bytes[i - 1];
    sum = (sum + b) & 0xFFFFu;
    xorAll ^= b;
    for (int bit = 0; bit < 8; ++bit) setCount[bit] += (b >> bit) & 1u;
  }
  // Every kind except 10 uses only the low byte of the sum, so kind 2 gives the same byte as kind
  // 1. For example, with bytes 0x10 and 0x20, s is 0x30: kind 1 gives 0xCF and kind 3 gives 0xD0.
  // For kind 9, the value wraps once s exceeds 0x20, so s = 0x30 gives 0xF0.
  const unsigned s = sum & 0xFFu;
  unsigned result = 0;
  switch (m_Kind) {
    case 1: result = 0xFFu - s; break;
    case 2: result = 0xFFFFu - s; break;
    case 3: result = 0x100u - s; break;
    case 4: result = xorAll; break;
    case 5:
    case 6: result = s; break;
    case 7: result = s & 0x7Fu; break;
    case 8: result = xorAll ^ 0xFFu; break;
    case 9: result = 0x20u - s; break;
    case 10: result = 0xFFFFu - sum; break;
    case 11:  // even parity per bit column
      for (int bit = 0; bit < 8; ++bit) {
        if (setCount[bit] % 2 == 0) result |= 1u << bit;
      }
      break;
    case 12: result = s ^ 0xA5u; break;
    default: result = 0; break;
  }
  return static_cast<uint8_t>(result & 0xFFu);
}

}  // namespace pallux
