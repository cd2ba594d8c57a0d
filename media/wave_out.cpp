/*
 * Plays a ring of 40 source slots through 40 output buffers: PutBlock copies blocks into slots,
 * Start queues the first 8 buffers, and each device completion calls Refill on the callback thread
 * to copy the next slot, or silence, into the next buffer and queue it again. SetFormat must come
 * before Open, and Open before Start; Close waits for the queue, then tears the device down.
 */
#include "media/wave_out.h"

#include <algorithm>
#include <cstring>

#include "platform/time.h"
#include "platform/trace.h"

namespace pallux::media {

namespace {
constexpr uint32_t kCloseWaitMs = 3000;
}  // namespace

// The () zero-fills the output buffers, so each one is silence until Refill writes it.
WaveOut::WaveOut() : output_(new uint8_t[kBuffers * kWaveBlockBytes]()) {}

WaveOut::~WaveOut() { Close(); }

// Only the latest result is kept, while the flags accumulate; nothing in this player clears them.
void WaveOut::Note(int result, uint32_t flag) {
  lastResult_.store(result);
  resultFlags_.fetch_or(flag);
}

bool WaveOut::SetFormat(const Wave& wave) {
  // The ring may not move while a device reads from it.
  if (device_) return false;
  std::lock_guard lock(mutex_);
  sampleRate_ = wave.format().samplesPerSec;
  // At 8000 Hz the ring is 160000 bytes (40 slots of 4000), and its first 8000 bytes, slots 0 and
  // 1, are copied from wave's buffer.
  return wave_.SetFormat(sampleRate_, wave.buffer().data(), wave.buffer().size());
}

bool WaveOut::PutBlock(int slot, const uint8_t* source, size_t bytes) {
  if (slot < 0 || slot >= kWaveSlots || !source) return false;
  {
    std::lock_guard lock(mutex_);
    const size_t offset = static_cast<size_t>(slot) * kWaveBlockBytes;
    // With a rate below 8000 the ring is shorter, so the higher slots fail here: slot 39 needs
    // bytes 156000 to 159999.
    if (!wave_.buffer().data() || wave_.buffer().size() < offset + kWaveBlockBytes) return false;
    const size_t n = std::min(bytes, kWaveBlockBytes);
    std::memcpy(wave_.buffer().data() + offset, source, n);
    std::memset(wave_.buffer().data() + offset + n, 0, kWaveBlockBytes - n);
  }
  // Counted only once the bytes are in place.
  written_.fetch_add(1);
  return true;
}

bool WaveOut::Open() {
  if (device_) return true;
  if (!wave_.buffer().data()) return false;
  int result = AUDIO_ERROR;
  // The player itself is the callback context, so OnDone can find its Refill.
  device_ = interface_.driver()->Open(interface_.deviceId(), wave_.format(), &WaveOut::OnDone, this, &result);
  if (!device_) {
    Note(result, kFailedOpen);
    Trace("WaveOut: open failed (%d)\n", result);
    return false;
  }
  return true;
}

bool WaveOut::Start() {
  // A second start while buffers are queued would rewrite queued headers.
  if (!device_ || inFlight_.load() > 0) return false;
  {
    std::lock_guard lock(mutex_);
    // Set to the last buffer so that the first Refill fills buffer 0.
    lastIndex_ = kBuffers - 1;
    for (int i = 0; i < kBuffers; ++i) {
      headers_[i].data = output_.get() + static_cast<size_t>(i) * kWaveBlockBytes;
      headers_[i].length = static_cast<uint32_t>(kWaveBlockBytes);
      headers_[i].flags = 0;
      headers_[i].user = this;
    }
  }
  // Cleared before refilling, because Refill does nothing while the flag is set.
  stop_.store(0);
  for (int k = 0; k < kStartBuffers; ++k) {
    if (!Refill()) return false;
  }
  return true;
}

bool WaveOut::Stop() {
  stop_.store(1);
  return true;
}

void WaveOut::OnDone(void* context, AudioBuffer*) {
  auto* self = static_cast<WaveOut*>(context);
  // Decremented first, so inFlight_ counts only the buffers the device still holds when the refill
  // queues the next.
  self->inFlight_.fetch_sub(1);
  self->Refill();
}

bool WaveOut::Refill() {
  if (stop_.load()) return true;
  std::lock_guard lock(mutex_);
  const int i = (lastIndex_ + 1) % kBuffers;
  lastIndex_ = i;
  // The output buffer follows the ring position; the counters only choose
  // between the slot's block and silence.
  uint8_t* out = output_.get() + static_cast<size_t>(i) * kWaveBlockBytes;
  if (written_.load() != played_.load()) {
    played_.fetch_add(1);
    std::memcpy(out, wave_.buffer().data() + static_cast<size_t>(i) * kWaveBlockBytes, kWaveBlockBytes);
  } else {
    std::memset(out, 0, kWaveBlockBytes);
  }
  AudioBuffer* header = &headers_[i];
  // A reused header is unprepared before it is prepared again.
  int result = device_->Unprepare(header);
  if (result == AUDIO_STILL_PLAYING) {
    // Never queue one buffer twice.
    Note(result, kFailedUnprepare);
    return false;
  }
  if (result != AUDIO_OK) Note(result, kFailedUnprepare);
  header->flags = 0;
  result = device_->Prepare(header);
  if (result != AUDIO_OK) Note(result, kFailedPrepare);
  // Counted before Write so that a completion arriving at once cannot drive the count below zero;
  // a failed write takes it back.
  inFlight_.fetch_add(1);
  result = device_->Write(header);
  if (result != AUDIO_OK) {
    inFlight_.fetch_sub(1);
    Note(result, kFailedWrite);
    return false;
  }
  return true;
}

bool WaveOut::Close() {
  if (!device_) return true;
  stop_.store(1);
  const uint32_t since = GetTickCount();
  while (inFlight_.load() > 0 && TicksSince(since) < kCloseWaitMs) Sleep(10);
  device_->Reset();
  device_->Close();  // no refill runs after this
  closeFailures_ = 0;
  for (AudioBuffer& header : headers_) {
    if (device_->Unprepare(&header) != AUDIO_OK) ++closeFailures_;
  }
  device_.reset();
  // Zeroed so that a later Start is not refused because of buffers that never reported done.
  inFlight_.store(0);
  return true;
}

}  // namespace pallux::media
