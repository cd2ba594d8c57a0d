// The scrambled password text that both server kinds are sent first: each
// character c at position i of a text of length L becomes the byte
// (c + L - i) mod 256, written as two lower-case hexadecimal digits.
// Pure; any thread.
#pragma once

#include <cstddef>

namespace pallux {

// Encodes `text` into out (outSize bytes, NUL-terminated). Returns the number
// of characters encoded. An empty or null text returns 0 and leaves out
// untouched. A text whose form does not fit is cut after the last whole pair
// that fits (L stays the full length, so the pairs written are the leading
// pairs of the full form); outSize below 3 encodes nothing.
size_t EncodePassword(const char* text, char* out, size_t outSize);

}  // namespace pallux
