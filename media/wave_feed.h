// Feeding decoded DVR audio blocks to the wave output player: the session's
// audio step after a block is decoded. Blocks are buffered from the first
// one on; the device opens and starts when 13 blocks (3.25 s) are in the
// ring.
//
// Owned by the live session; Feed, Stop and End are called by its
// ClientThread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "media/wave.h"
#include "media/wave_out.h"

namespace pallux::media {

class WaveFeed {
 public:
  // Audio states.
  static constexpr uint32_t kNotStarted = 0;
  static constexpr uint32_t kFilling = 1;
  static constexpr uint32_t kPlaying = 2;
  static constexpr int kOpenAtSlot = 12;  // the 13th block

  // driver null: the system's driver (DefaultAudioOutDriver()).
  explicit WaveFeed(AudioOutDriver* driver = nullptr) : waveInterface_(driver) {}
  ~WaveFeed() { End(); }

  // One decoded block of 16-bit samples (4000 bytes; a shorter block is
  // padded with silence). The first block checks that the device takes the
  // format (else it is dropped and the next block tries again).
  void Feed(const uint8_t* samples, size_t bytes);
  // The stream loop stopped: queued buffers finish, none is refilled.
  void Stop();
  // After the stream's exit step: close the device, delete the player, and
  // start again from no player.
  void End();

  uint32_t audioState() const { return audioState_; }
  int slotCounter() const { return slotCounter_; }
  WaveOut* waveOut() { return m_pWaveOut.get(); }
  WaveInterface& waveInterface() { return waveInterface_; }

 private:
  std::unique_ptr<WaveOut> m_pWaveOut;
  uint32_t audioState_ = kNotStarted;
  int slotCounter_ = 0;
  Wave wave_;
  WaveInterface waveInterface_;
};

}  // namespace pallux::media
