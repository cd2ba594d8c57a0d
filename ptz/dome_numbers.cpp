/*
 * Parses the decimal and hexadecimal numbers of dome protocol files. Both parsers skip leading
 * blanks and stop at the first character that is not a digit of their base.
 */
#include "ptz/dome_numbers.h"

#include <climits>

namespace pallux {
namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int ParseDomeDecimal(const char* text) {
  if (!text) return 0;
  const char* p = SkipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // Capping at INT_MAX + 1 keeps the long long from overflowing. It also lets "-2147483648"
    // return INT_MIN, while "2147483648" saturates to INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

uint8_t ParseDomeHexByte(const char* text) {
  if (!text) return 0;
  const char* p = SkipBlanks(text);
  // "0x" is skipped only when a hex digit follows, so "0x" alone parses just the "0" and gives 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  // Only the low 8 bits are kept, so the running value never needs more.
  unsigned value = 0;
  // For example, "1A3" runs 0x1, 0x1A, then 0x1A3 & 0xFF, which gives 0xA3.
  for (int d; (d = HexDigit(*p)) >= 0; ++p) value = ((value << 4) | static_cast<unsigned>(d)) & 0xFFu;
  return static_cast<uint8_t>(value);
}

}  // namespace pallux
