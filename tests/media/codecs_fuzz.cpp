// Fuzzes the codecs with what a peer or a caller controls: ADPCM blocks of
// any length, offset and sample count (DVR audio arrives from the network),
// and snapshot encodes of any size into outputs of any capacity. Nothing may
// be read or written outside the buffers given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/adpcm.h"
#include "media/jpeg_encoder.h"

namespace {

uint32_t Take(const uint8_t*& data, size_t& size, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes && size > 0; ++i, --size) v = (v << 8) | *data++;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pallux::media;
  const uint32_t mode = Take(data, size, 1);
  if (mode % 2 == 0) {
    const uint32_t bitOffset = Take(data, size, 2) % 64;
    const size_t count = Take(data, size, 2) % 4100;
    const size_t outCount = Take(data, size, 2) % 4100;
    // Exact-size copies, so that the sanitizer sees any overrun.
    std::vector<uint8_t> in(data, data + size);
    std::vector<int16_t> out16(outCount);
    std::vector<int8_t> out8(outCount);
    AdpcmState state{static_cast<int16_t>(count), static_cast<uint8_t>(bitOffset * 7)};
    adpcm::decodeBlock16(&state, out16.data(), out16.size(), in.data(), in.size(), bitOffset, count);
    adpcm::decodeBlock8(&state, out8.data(), out8.size(), in.data(), in.size(), bitOffset, count * 4);
    std::vector<int16_t> samples(in.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), in.data(), samples.size() * 2);
    std::vector<uint8_t> block(outCount);
    adpcm::encodeBlock16(&state, block.data(), block.size(), bitOffset, samples.data(), samples.size());
    return 0;
  }
  const int width = static_cast<int>(Take(data, size, 1) % 70) + 1;
  const int height = static_cast<int>(Take(data, size, 1) % 40) + 1;
  const size_t capacity = Take(data, size, 2) % 12000;
  const int quality = static_cast<int>(Take(data, size, 1) % 101);
  const size_t pitch = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bits(pitch * height, 0);
  for (size_t i = 0; i < bits.size() && size > 0; ++i) bits[i] = data[i % size];
  std::vector<uint8_t> out(capacity);
  JpegEncoder encoder(quality);
  uint32_t length = 0;
  if (encoder.Encode(bits.data(), out.data(), out.size(), width, height, &length) && length > out.size()) {
    __builtin_trap();
  }
  return 0;
}
