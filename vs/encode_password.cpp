/*
 * Writes one hexadecimal pair per character while the pair and its terminator still fit.
 */
#include "vs/encode_password.h"

#include <cstdio>
#include <cstring>

namespace pallux {

size_t EncodePassword(const char* text, char* out, size_t outSize) {
  if (!text || !out || text[0] == '\0') return 0;
  const size_t length = std::strlen(text);
  size_t done = 0;
  while (done < length && 2 * done + 3 <= outSize) {
    // For "ab", L is 2: 0x61+2 and 0x62+1 both give 0x63, so the output is "6363".
    const unsigned byte = (static_cast<unsigned char>(text[done]) + (length - done)) & 0xFFu;
    std::snprintf(out + 2 * done, 3, "%02x", byte);
    ++done;
  }
  if (outSize > 0) out[2 * done] = '\0';
  return done;
}

}  // namespace pallux
