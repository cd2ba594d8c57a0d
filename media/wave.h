// The pieces of the wave output player that are not the player itself: the
// sample buffer, the format with its buffer, and the device identity.
//
// Owned by the live session (one of each) or by the player; used by one
// thread at a time (the session's ClientThread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_out.h"

namespace pallux::media {

constexpr uint32_t kWaveSampleRate = 8000;
constexpr size_t kWaveBlockSamples = 2000;
constexpr size_t kWaveBlockBytes = kWaveBlockSamples * 2;  // 0.25 s of 16-bit mono
constexpr int kWaveSlots = 40;                              // ten seconds of blocks

// A sample buffer sized in seconds: Allocate(count, size) reserves ten times
// count x size bytes (ten seconds for count samples a second).
class WaveBuffer {
 public:
  // Frees the old data first. False (and no data) when the size is 0 or
  // above 16 MB.
  bool Allocate(uint32_t count, uint32_t sampleSize);
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  uint32_t count() const { return count_; }
  uint32_t sampleSize() const { return sampleSize_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  uint32_t count_ = 0;
  uint32_t sampleSize_ = 0;
};

// A wave format record and its buffer.
class Wave {
 public:
  // PCM, 1 channel, 16 bits at sampleRate; the buffer holds ten seconds
  // (sampleRate samples of 2 bytes, ten times over) and starts with the first
  // sampleRate bytes of source, as far as source has them (the rest zero).
  // False when the buffer cannot be allocated.
  bool SetFormat(uint32_t sampleRate, const uint8_t* source, size_t sourceBytes);
  const AudioFormat& format() const { return format_; }
  WaveBuffer& buffer() { return buffer_; }
  const WaveBuffer& buffer() const { return buffer_; }

 private:
  AudioFormat format_;
  WaveBuffer buffer_;
};

// Which output device to use (kAudioDefaultDevice, the default output,
// unless set) and through which driver.
class WaveInterface {
 public:
  // driver null: DefaultAudioOutDriver(), looked up at each call.
  explicit WaveInterface(AudioOutDriver* driver = nullptr) : driver_(driver) {}

  AudioOutDriver* driver() const { return driver_ ? driver_ : DefaultAudioOutDriver(); }
  int deviceId() const { return deviceId_; }
  void SetDeviceId(int id) { deviceId_ = id; }

  uint32_t GetNumDevs() const { return driver()->NumDevs(); }
  // The device's name, or "Unknown device" when the query fails.
  std::string GetDevName(int id) const;
  // Whether the device takes the format (a query-only open).
  bool IsFormatSupported(const AudioFormat& format) const;

 private:
  AudioOutDriver* driver_;
  int deviceId_ = kAudioDefaultDevice;
};

}  // namespace pallux::media
