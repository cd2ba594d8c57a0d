// Decoded DVR audio played through the wave output player, by the player's
// feeding rules: buffered from the first block, the device opened at the
// 13th, stopped when the stream stops and closed after its exit step.
// Client thread only (the session's stream loop).
#pragma once

#include "media/wave_feed.h"
#include "session/session_window.h"

namespace pallux {

class WaveSink : public AudioSink {
 public:
  // driver null: the system's driver (the null device when headless).
  explicit WaveSink(AudioOutDriver* driver = nullptr) : feed_(driver) {}

  void PutBlock(const int16_t* samples, size_t count) override {
    feed_.Feed(reinterpret_cast<const uint8_t*>(samples), count * sizeof(int16_t));
  }
  void Stop() override { feed_.Stop(); }
  void End() override { feed_.End(); }

  const media::WaveFeed& Feed() const { return feed_; }

 private:
  media::WaveFeed feed_;
};

}  // namespace pallux
