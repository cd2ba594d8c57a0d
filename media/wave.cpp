/*
 * Sizes and fills sample buffers, builds the 8 kHz mono format around them, and answers device
 * questions through the chosen driver. Wave::SetFormat resets the format and reallocates its
 * buffer on every call, so a pointer taken earlier from buffer().data() does not survive it.
 */
#include "media/wave.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pallux::media {

bool WaveBuffer::Allocate(uint32_t count, uint32_t sampleSize) {
  data_.reset();
  size_ = 0;
  count_ = 0;
  sampleSize_ = 0;
  // The 64-bit product cannot overflow; 8000 samples of 2 bytes give 10 x 8000 x 2 = 160000 bytes,
  // well under the 16 MB cap.
  const uint64_t bytes = uint64_t{10} * count * sampleSize;
  if (bytes == 0 || bytes > (16u << 20)) return false;
  data_.reset(new (std::nothrow) uint8_t[bytes]());
  if (!data_) return false;
  size_ = static_cast<size_t>(bytes);
  count_ = count;
  sampleSize_ = sampleSize;
  return true;
}

bool Wave::SetFormat(uint32_t sampleRate, const uint8_t* source, size_t sourceBytes) {
  format_ = AudioFormat{};
  format_.samplesPerSec = sampleRate;
  format_.avgBytesPerSec = sampleRate * 2;
  if (!buffer_.Allocate(sampleRate, 2)) return false;
  // Copy what the source really holds: a decoded block is shorter than the
  // sampleRate bytes the buffer starts with.
  if (source) std::memcpy(buffer_.data(), source, std::min<size_t>(sampleRate, sourceBytes));
  return true;
}

std::string WaveInterface::GetDevName(int id) const {
  std::string name;
  if (driver()->GetDevName(id, &name) != AUDIO_OK) return "Unknown device";
  return name;
}

bool WaveInterface::IsFormatSupported(const AudioFormat& format) const {
  return driver()->QueryFormat(deviceId_, format) == AUDIO_OK;
}

}  // namespace pallux::media
