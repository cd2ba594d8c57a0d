// ChecksumCalculator: the checksum byte of a dome command, by kind (the "Sel"
// value of a protocol file's [CHECKSUM] section, 1..12; other kinds give 0).
// Owned by its DomeProtocol; stateless after construction; any thread.
#pragma once

#include <cstdint>

namespace pallux {

class ChecksumCalculator {
 public:
  explicit ChecksumCalculator(int kind) : m_Kind(kind) {}
  int Kind() const { return m_Kind; }

  // The checksum over the 1-based positions first..last of bytes, which holds
  // `size` bytes. The range is cut to 1..size; an empty range covers no byte
  // (sum 0, exclusive-or 0).
  uint8_t Calculate(const uint8_t* bytes, int size, int first, int last) const;

 private:
  int m_Kind;
};

}  // namespace pallux
