// Audio output over SDL2. SDL pulls samples on its audio thread; our fill
// function copies them from the queued buffers (silence when none is
// queued) and reports each buffer whose last byte it has taken as done.
#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/audio_out.h"
#include "platform/trace.h"

namespace pallux {

namespace {

// Only formats that pass IsPlayablePcm are mapped: 16 bits becomes signed little-endian and
// anything else unsigned 8-bit, with SDL asking for 512 sample frames per fill.
bool FormatToSdl(const AudioFormat& f, SDL_AudioSpec* wanted) {
  if (!IsPlayablePcm(f)) return false;
  SDL_zerop(wanted);
  wanted->freq = static_cast<int>(f.samplesPerSec);
  wanted->format = f.bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
  wanted->channels = static_cast<Uint8>(f.channels);
  wanted->samples = 512;
  return true;
}

// queue_ is shared, under mutex_, between the caller's Write and Reset and SDL's audio thread in
// FillStream; the done callback is always called with mutex_ released.
class SdlDevice : public AudioOutDevice {
 public:
  SdlDevice(AudioDoneCallback done, void* context) : done_(done), context_(context) {}
  ~SdlDevice() override { Close(); }

  int Start(const char* name, SDL_AudioSpec wanted) {
    wanted.callback = &SdlDevice::Fill;
    wanted.userdata = this;
    // Unsigned 8-bit samples are silent at mid-scale 0x80; signed 16-bit samples are silent at 0.
    silence_ = wanted.format == AUDIO_U8 ? 0x80 : 0x00;
    // A null name opens the default device; with no obtained spec and no allowed changes, SDL
    // converts to the device's real format itself.
    id_ = SDL_OpenAudioDevice(name, 0, &wanted, nullptr, 0);
    if (id_ == 0) {
      Trace("SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
      return AUDIO_ERROR;
    }
    // Callbacks begin only once the device is unpaused.
    SDL_PauseAudioDevice(id_, 0);
    return AUDIO_OK;
  }

  int Prepare(AudioBuffer* buffer) override {
    std::lock_guard lock(mutex_);
    return MarkPrepared(buffer);
  }

  int Unprepare(AudioBuffer* buffer) override {
    std::lock_guard lock(mutex_);
    return MarkUnprepared(buffer);
  }

  int Write(AudioBuffer* buffer) override {
    std::lock_guard lock(mutex_);
    if (closed_) return AUDIO_ERROR;
    const int result = MarkQueued(buffer);
    // Only a buffer that MarkQueued accepts enters the play queue.
    if (result == AUDIO_OK) queue_.push_back(buffer);
    return result;
  }

  // The queue is swapped out under the lock and reported afterwards, so a done callback that
  // writes again does not block on mutex_.
  int Reset() override {
    std::deque<AudioBuffer*> returned;
    {
      std::lock_guard lock(mutex_);
      returned.swap(queue_);
      offset_ = 0;
      for (AudioBuffer* b : returned) MarkDone(b);
    }
    for (AudioBuffer* b : returned) done_(context_, b);
    return AUDIO_OK;
  }

  int Close() override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return AUDIO_OK;
      closed_ = true;
    }
    // Waits for a fill under way; our lock is free, so a callback that
    // writes again gets AUDIO_ERROR instead of blocking.
    if (id_ != 0) SDL_CloseAudioDevice(id_);
    id_ = 0;
    std::lock_guard lock(mutex_);
    // Buffers still queued at close are not reported through done_; they only lose their in-queue
    // flag.
    for (AudioBuffer* b : queue_) b->flags &= ~AUDIO_BUFFER_INQUEUE;
    queue_.clear();
    offset_ = 0;
    return AUDIO_OK;
  }

 private:
  static void Fill(void* userdata, Uint8* stream, int len) {
    static_cast<SdlDevice*>(userdata)->FillStream(stream, static_cast<size_t>(len));
  }

  // Each lock hold takes at most 8 finished buffers, which are then reported unlocked. For
  // example, len 2048 with 100-byte buffers gives 8 buffers (800 bytes), then 8 more, then 4 whole
  // buffers plus 48 bytes of the fifth, leaving offset_ at 48.
  void FillStream(Uint8* stream, size_t len) {
    size_t filled = 0;
    while (filled < len) {
      AudioBuffer* finished[8];
      size_t count = 0;
      {
        std::lock_guard lock(mutex_);
        while (filled < len && count < 8) {
          // An empty queue or a closed device fills the rest with silence and ends both loops.
          if (queue_.empty() || closed_) {
            SDL_memset(stream + filled, silence_, len - filled);
            filled = len;
            break;
          }
          AudioBuffer* front = queue_.front();
          // A zero-length buffer gives n == 0 and is marked done straight away without copying.
          const size_t n = std::min<size_t>(len - filled, front->length - offset_);
          if (n) SDL_memcpy(stream + filled, front->data + offset_, n);
          filled += n;
          offset_ += n;
          if (offset_ >= front->length) {
            queue_.pop_front();
            offset_ = 0;
            MarkDone(front);
            finished[count++] = front;
          }
        }
      }
      for (size_t i = 0; i < count; ++i) done_(context_, finished[i]);
    }
  }

  const AudioDoneCallback done_;
  void* const context_;
  SDL_AudioDeviceID id_ = 0;
  Uint8 silence_ = 0;
  std::mutex mutex_;
  std::deque<AudioBuffer*> queue_;
  size_t offset_ = 0;  // bytes of the front buffer already taken
  bool closed_ = false;
};

class SdlDriver : public AudioOutDriver {
 public:
  const char* Name() const override { return "sdl"; }

  uint32_t NumDevs() override {
    if (!Init()) return 0;
    const int n = SDL_GetNumAudioDevices(0);
    // A negative count from SDL is reported as no devices.
    return n > 0 ? static_cast<uint32_t>(n) : 0;
  }

  int GetDevName(int deviceId, std::string* name) override {
    if (!Init()) return AUDIO_NO_DRIVER;
    if (deviceId == kAudioDefaultDevice) {
      if (name) *name = "Default audio output";
      return AUDIO_OK;
    }
    // Negative ids other than the default id are rejected without asking SDL.
    const char* text = deviceId >= 0 ? SDL_GetAudioDeviceName(deviceId, 0) : nullptr;
    if (!text) return AUDIO_BAD_DEVICE;
    if (name) *name = text;
    return AUDIO_OK;
  }

  int QueryFormat(int deviceId, const AudioFormat& format) override {
    int result = AUDIO_OK;
    // The probe really opens the device and closes it again in its destructor; its done callback
    // does nothing.
    SdlDevice probe([](void*, AudioBuffer*) {}, nullptr);
    const char* name = nullptr;
    SDL_AudioSpec wanted;
    if (!Resolve(deviceId, format, &name, &wanted, &result)) return result;
    return probe.Start(name, wanted) == AUDIO_OK ? AUDIO_OK : AUDIO_BAD_FORMAT;
  }

  std::unique_ptr<AudioOutDevice> Open(int deviceId, const AudioFormat& format, AudioDoneCallback done,
                                       void* context, int* result) override {
    int r = AUDIO_OK;
    const char* name = nullptr;
    SDL_AudioSpec wanted;
    std::unique_ptr<SdlDevice> device;
    if (!done) {
      r = AUDIO_INVALID_PARAM;
    } else if (Resolve(deviceId, format, &name, &wanted, &r)) {
      device = std::make_unique<SdlDevice>(done, context);
      r = device->Start(name, wanted);
      if (r != AUDIO_OK) device.reset();
    }
    if (result) *result = r;
    return device;
  }

 private:
  bool Init() {
    // The SDL audio subsystem is started once per driver; a failure is remembered and not retried.
    std::call_once(once_, [this] {
      initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      if (!initialised_) Trace("SDL audio unavailable: %s\n", SDL_GetError());
    });
    return initialised_;
  }

  bool Resolve(int deviceId, const AudioFormat& format, const char** name, SDL_AudioSpec* wanted, int* result) {
    if (!Init()) {
      *result = AUDIO_NO_DRIVER;
      return false;
    }
    // For the default device *name stays null, which SDL_OpenAudioDevice treats as the default
    // output.
    if (deviceId != kAudioDefaultDevice) {
      *name = deviceId >= 0 ? SDL_GetAudioDeviceName(deviceId, 0) : nullptr;
      if (!*name) {
        *result = AUDIO_BAD_DEVICE;
        return false;
      }
    }
    if (!FormatToSdl(format, wanted)) {
      *result = AUDIO_BAD_FORMAT;
      return false;
    }
    return true;
  }

  std::once_flag once_;
  bool initialised_ = false;
};

}  // namespace

AudioOutDriver* SdlAudioOutDriver() {
  // A single driver serves the whole process.
  static SdlDriver driver;
  return &driver;
}

}  // namespace pallux
