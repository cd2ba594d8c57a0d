// Numbers in dome protocol files: counts, flags, times and baud rates are
// decimal; byte values are hexadecimal, with or without "0x".
#pragma once

#include <cstdint>

namespace pallux {

// Leading blanks, an optional sign and decimal digits, like atoi, but an
// out-of-range number saturates instead of overflowing. No digits give 0.
int ParseDomeDecimal(const char* text);

// Leading blanks, an optional "0x"/"0X" and hexadecimal digits; the low 8
// bits of the number. Text that is not hexadecimal gives 0.
uint8_t ParseDomeHexByte(const char* text);

}  // namespace pallux
