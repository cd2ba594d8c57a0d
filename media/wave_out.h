// The wave output player: a jitter buffer of 40 source slots of 4000 bytes
// (ten seconds of 8 kHz 16-bit mono) played through 40 output buffers that
// cycle on the device: each buffer-done notice refills the next buffer from
// the slot of the same number, or with silence when no block is waiting.
//
// Threads: the owner (the session's ClientThread) calls every operation;
// refills run on the device's callback thread. The slot copies and refills
// share one lock of this player; the counters and the stop flag are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/wave.h"
#include "platform/audio_out.h"

namespace pallux::media {

class WaveOut {
 public:
  static constexpr int kBuffers = kWaveSlots;  // output buffers, one per slot
  static constexpr int kStartBuffers = 8;      // queued by Start: two seconds

  WaveOut();
  virtual ~WaveOut();  // closes the device when open
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;

  // Takes the format of wave and a ring of the same size holding wave's
  // samples. False when the ring cannot be allocated.
  bool SetFormat(const Wave& wave);
  void SetDevice(const WaveInterface& device) { interface_ = device; }

  // Copies up to one block (4000 bytes) into source slot 0..39, zero-filling
  // a short block, and counts it written. False for a bad slot or no ring.
  bool PutBlock(int slot, const uint8_t* source, size_t bytes);

  // Opens the device for the format when none is open; true when open.
  bool Open();
  // Clears the stop flag, sets up the 40 buffers and hands the first 8 to
  // the device; false when a write failed (those written play on).
  bool Start();
  // Sets the stop flag: queued buffers finish, none is refilled. True.
  bool Stop();
  // Stops, waits for the queued buffers to finish (at most 3000 ms), resets
  // and closes the device, unprepares the buffers. True when closed or when
  // no device was open.
  bool Close();

  bool IsOpen() const { return device_ != nullptr; }
  uint32_t writtenCount() const { return written_.load(); }
  uint32_t playedCount() const { return played_.load(); }
  // Diagnostics: the last failing device result, a bit for each kind of
  // failure seen (below), and how many unprepares failed at the last close.
  int lastResult() const { return lastResult_.load(); }
  uint32_t resultFlags() const { return resultFlags_.load(); }
  int closeFailures() const { return closeFailures_; }

  static constexpr uint32_t kFailedOpen = 1;
  static constexpr uint32_t kFailedWrite = 2;
  static constexpr uint32_t kFailedPrepare = 4;
  static constexpr uint32_t kFailedUnprepare = 8;

 private:
  static void OnDone(void* context, AudioBuffer* buffer);
  bool Refill();
  void Note(int result, uint32_t flag);

  Wave wave_;  // its buffer is the source ring
  WaveInterface interface_;
  std::unique_ptr<AudioOutDevice> device_;
  uint32_t sampleRate_ = kWaveSampleRate;
  std::atomic<uint32_t> stop_{1};
  std::atomic<uint32_t> written_{0};
  std::atomic<uint32_t> played_{0};
  std::atomic<int> inFlight_{0};
  std::atomic<int> lastResult_{AUDIO_OK};
  std::atomic<uint32_t> resultFlags_{0};
  int closeFailures_ = 0;

  std::mutex mutex_;  // guards the ring bytes, lastIndex_ and the headers
  int lastIndex_ = kBuffers - 1;
  AudioBuffer headers_[kBuffers];
  std::unique_ptr<uint8_t[]> output_;  // kBuffers x kWaveBlockBytes
};

}  // namespace pallux::media
