// The null audio device: simulates an ideal device. A clock thread finishes
// the front buffer when its playing time (length / byte rate / speed) has
// passed, records its bytes and calls the done callback; nothing is heard.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/audio_out.h"

namespace pallux {

namespace {

using Clock = std::chrono::steady_clock;

class NullDriver;

// Buffers are queued in write order. Either the clock thread (RunClock) or the driver's Advance in
// manual mode pops the front buffer, reports it to the driver, and then calls done_ with mutex_
// released, so the callback may call Write or Reset.
class NullDevice : public AudioOutDevice {
 public:
  NullDevice(NullDriver* driver, const AudioFormat& format, AudioDoneCallback done, void* context)
      : driver_(driver), format_(format), done_(done), context_(context) {}
  // Close joins the clock thread before the members it uses are destroyed.
  ~NullDevice() override { Close(); }

  // Open calls this once, after construction, and only when not in manual mode.
  void StartClock() { clock_ = std::thread([this] { RunClock(); }); }

  int Prepare(AudioBuffer* buffer) override {
    std::lock_guard lock(mutex_);
    return MarkPrepared(buffer);
  }

  int Unprepare(AudioBuffer* buffer) override {
    std::lock_guard lock(mutex_);
    return MarkUnprepared(buffer);
  }

  int Write(AudioBuffer* buffer) override;

  // The queue is taken under the lock and the callbacks are made after releasing it, in queue
  // order. The notify wakes the clock so it stops timing a buffer that has gone.
  int Reset() override {
    std::deque<AudioBuffer*> returned;
    {
      std::lock_guard lock(mutex_);
      returned.swap(queue_);
      for (AudioBuffer* b : returned) MarkDone(b);
      changed_.notify_all();
    }
    for (AudioBuffer* b : returned) done_(context_, b);
    return AUDIO_OK;
  }

  int Close() override;

  // Finishes the front buffer now (manual mode).
  bool FinishFront();

 private:
  void RunClock();
  // Takes the front buffer off the queue as played; mutex_ held.
  AudioBuffer* PopPlayedLocked();

  NullDriver* driver_;
  const AudioFormat format_;
  const AudioDoneCallback done_;
  void* const context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<AudioBuffer*> queue_;
  bool closed_ = false;
  int writes_ = 0;
  std::thread clock_;
};

// Offers a single device, id 0 or the default id. The device reports played bytes, finished and
// queued buffers and opens here, under the driver's own mutex, and tests read them back.
class NullDriver : public NullAudioOutDriver {
 public:
  explicit NullDriver(const NullAudioOptions& options) : options_(options), failOpens_(options.failOpens) {}

  const char* Name() const override { return "null"; }
  uint32_t NumDevs() override { return 1; }

  int GetDevName(int deviceId, std::string* name) override {
    if (deviceId != kAudioDefaultDevice && deviceId != 0) return AUDIO_BAD_DEVICE;
    if (name) *name = "Null audio output";
    return AUDIO_OK;
  }

  int QueryFormat(int deviceId, const AudioFormat& format) override {
    if (deviceId != kAudioDefaultDevice && deviceId != 0) return AUDIO_BAD_DEVICE;
    if (options_.rejectFormat || !IsPlayablePcm(format)) return AUDIO_BAD_FORMAT;
    return AUDIO_OK;
  }

  std::unique_ptr<AudioOutDevice> Open(int deviceId, const AudioFormat& format, AudioDoneCallback done,
                                       void* context, int* result) override {
    // A null done callback is rejected before the device id or format is checked.
    int r = done ? QueryFormat(deviceId, format) : AUDIO_INVALID_PARAM;
    std::unique_ptr<NullDevice> device;
    {
      std::lock_guard lock(mutex_);
      // failOpens_ counts down, so the first N opens that would otherwise succeed fail with
      // AUDIO_ERROR.
      if (r == AUDIO_OK && failOpens_ > 0) {
        --failOpens_;
        r = AUDIO_ERROR;
      }
      if (r == AUDIO_OK) {
        device = std::make_unique<NullDevice>(this, format, done, context);
        // current_ is the most recently opened device; Advance drives it, and Closed clears it
        // only when it still points at the closing device.
        current_ = device.get();
        ++opens_;
      }
    }
    if (result) *result = r;
    if (device && !options_.manual) device->StartClock();
    return device;
  }

  std::string Played() override {
    std::lock_guard lock(mutex_);
    return played_;
  }
  uint32_t BuffersDone() override {
    std::lock_guard lock(mutex_);
    return buffersDone_;
  }
  uint32_t BuffersQueued() override {
    std::lock_guard lock(mutex_);
    return queued_;
  }
  uint32_t Opens() override {
    std::lock_guard lock(mutex_);
    return opens_;
  }

  // Finishes up to n front buffers one at a time and stops early when there is no device or its
  // queue is empty. The driver lock is dropped before FinishFront, which takes the device lock and
  // calls done_. Returns the number finished.
  uint32_t Advance(uint32_t n) override {
    uint32_t finished = 0;
    while (finished < n) {
      NullDevice* device;
      {
        std::lock_guard lock(mutex_);
        device = current_;
      }
      if (!device || !device->FinishFront()) break;
      ++finished;
    }
    return finished;
  }

  const NullAudioOptions& options() const { return options_; }

  void Played(const AudioBuffer& buffer) {
    std::lock_guard lock(mutex_);
    ++buffersDone_;
    // keepBytes caps played_. Once the cap is reached, buffers still count in buffersDone_ but add
    // no bytes. With keepBytes 100, 90 stored and a buffer of 30, 10 bytes are appended.
    const size_t room = options_.keepBytes > played_.size() ? options_.keepBytes - played_.size() : 0;
    played_.append(reinterpret_cast<const char*>(buffer.data), std::min<size_t>(room, buffer.length));
  }
  void Queued(int delta) {
    std::lock_guard lock(mutex_);
    // The delta goes through int so that negative deltas decrement the unsigned counter.
    queued_ = static_cast<uint32_t>(static_cast<int>(queued_) + delta);
  }
  void Closed(NullDevice* device) {
    std::lock_guard lock(mutex_);
    if (current_ == device) current_ = nullptr;
  }

 private:
  const NullAudioOptions options_;
  std::mutex mutex_;
  int failOpens_;
  std::string played_;
  uint32_t buffersDone_ = 0;
  uint32_t queued_ = 0;
  uint32_t opens_ = 0;
  NullDevice* current_ = nullptr;
};

int NullDevice::Write(AudioBuffer* buffer) {
  std::lock_guard lock(mutex_);
  if (closed_) return AUDIO_ERROR;
  // writes_ counts every attempt, failed ones included, so only the attempt whose zero-based index
  // equals failWriteAt fails.
  if (writes_++ == driver_->options().failWriteAt) return AUDIO_ERROR;
  const int result = MarkQueued(buffer);
  if (result != AUDIO_OK) return result;
  queue_.push_back(buffer);
  driver_->Queued(1);
  changed_.notify_all();
  return AUDIO_OK;
}

AudioBuffer* NullDevice::PopPlayedLocked() {
  AudioBuffer* buffer = queue_.front();
  queue_.pop_front();
  MarkDone(buffer);
  driver_->Played(*buffer);
  driver_->Queued(-1);
  return buffer;
}

bool NullDevice::FinishFront() {
  AudioBuffer* buffer;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty() || closed_) return false;
    buffer = PopPlayedLocked();
  }
  done_(context_, buffer);
  return true;
}

void NullDevice::RunClock() {
  // speed scales the byte rate, so 2.0 plays twice as fast. At 176400 bytes per second a
  // 17640-byte buffer lasts 100 ms.
  const double bytesPerSecond = static_cast<double>(format_.avgBytesPerSec) * driver_->options().speed;
  Clock::time_point due = Clock::now();
  std::unique_lock lock(mutex_);
  while (!closed_) {
    if (queue_.empty()) {
      // Idle: the device clock restarts with the next buffer.
      changed_.wait_for(lock, std::chrono::milliseconds(100));
      due = Clock::now();
      continue;
    }
    AudioBuffer* front = queue_.front();
    const Clock::time_point end =
        due + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(front->length / bytesPerSecond));
    if (changed_.wait_until(lock, end, [&] { return closed_ || queue_.empty() || queue_.front() != front; })) {
      continue;  // closed, or a reset took the buffer away
    }
    due = end;
    AudioBuffer* played = PopPlayedLocked();
    // Unlocked around done_ so the callback may Write, Reset or Close without deadlock.
    lock.unlock();
    done_(context_, played);
    lock.lock();
  }
}

int NullDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      closed_ = true;
      // Buffers dropped on close lose their in-queue flag but get no done callback.
      for (AudioBuffer* b : queue_) b->flags &= ~AUDIO_BUFFER_INQUEUE;
      driver_->Queued(-static_cast<int>(queue_.size()));
      queue_.clear();
    }
    changed_.notify_all();
  }
  // Joined after releasing mutex_, which the clock thread needs in order to see closed_ and leave.
  if (clock_.joinable()) clock_.join();
  driver_->Closed(this);
  return AUDIO_OK;
}

}  // namespace

std::unique_ptr<NullAudioOutDriver> NullAudioOutDriver::Create(const NullAudioOptions& options) {
  return std::make_unique<NullDriver>(options);
}

}  // namespace pallux
