// Audio output: what stands in for the handset's wave output devices.
//
// A driver lists devices, answers whether a device takes a format, and opens
// a device. An open device plays the buffers written to it in order and calls
// the owner's done callback once for each buffer it has finished with (the
// buffer-done notice). Two drivers exist: SDL2 audio, and a null device that
// simulates an ideal device (and can be told to misbehave, for tests). The
// null one is chosen only when asked for (headless runs, tests).
//
// Threads: any thread may call the driver and device operations. The done
// callback runs on the device's own thread (SDL's audio thread, or the null
// device's clock thread) with no lock of this layer held, so it may call
// Prepare, Unprepare and Write on the same device. After Close (or the
// device's destruction) returns, no callback runs any more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pallux {

// Result codes, as the handset's wave API numbers them.
enum AudioResult : int {
  AUDIO_OK = 0,
  AUDIO_ERROR = 1,           // unspecified failure
  AUDIO_BAD_DEVICE = 2,      // no such device
  AUDIO_NO_DRIVER = 6,       // no audio backend available
  AUDIO_INVALID_PARAM = 11,  // null or inconsistent argument
  AUDIO_BAD_FORMAT = 32,     // the device does not take the format
  AUDIO_STILL_PLAYING = 33,  // the buffer is queued on the device
  AUDIO_UNPREPARED = 34,     // the buffer was not prepared
};

constexpr int kAudioDefaultDevice = -1;  // the wave mapper: the default output

// The 18-byte wave format record (PCM only here).
struct AudioFormat {
  uint16_t formatTag = 1;  // PCM
  uint16_t channels = 1;
  uint32_t samplesPerSec = 8000;
  uint32_t avgBytesPerSec = 16000;
  uint16_t blockAlign = 2;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 0;
};

// Buffer flags.
constexpr uint32_t AUDIO_BUFFER_DONE = 0x01;
constexpr uint32_t AUDIO_BUFFER_PREPARED = 0x02;
constexpr uint32_t AUDIO_BUFFER_INQUEUE = 0x10;

// One output buffer (the wave header). The owner keeps data and the header
// alive until the buffer is done or the device is closed.
struct AudioBuffer {
  const uint8_t* data = nullptr;
  uint32_t length = 0;  // bytes
  uint32_t flags = 0;   // written by the device while queued
  void* user = nullptr;
};

using AudioDoneCallback = void (*)(void* context, AudioBuffer* buffer);

// Helpers of the backends, called under the device's own lock.
// Whether the format is PCM that the backends play (1 or 2 channels, 8 or 16
// bits, 1000 to 192000 samples a second, consistent block and byte rates).
bool IsPlayablePcm(const AudioFormat& format);
// The flag changes of Prepare, Unprepare and Write, with their results;
// MarkQueued is AUDIO_OK when the buffer may join the queue (it is then
// marked queued). MarkDone takes a buffer off the queue as finished.
int MarkPrepared(AudioBuffer* buffer);
int MarkUnprepared(AudioBuffer* buffer);
int MarkQueued(AudioBuffer* buffer);
void MarkDone(AudioBuffer* buffer);

class AudioOutDevice {
 public:
  virtual ~AudioOutDevice() = default;  // backends close on destruction
  // Marks the buffer prepared. AUDIO_STILL_PLAYING when it is queued.
  virtual int Prepare(AudioBuffer* buffer) = 0;
  // Clears the prepared mark. AUDIO_STILL_PLAYING when it is queued.
  virtual int Unprepare(AudioBuffer* buffer) = 0;
  // Queues a prepared buffer at the end. AUDIO_UNPREPARED when it is not
  // prepared; AUDIO_ERROR once the device is closed.
  virtual int Write(AudioBuffer* buffer) = 0;
  // Stops playing and returns every queued buffer as done (one callback
  // each, on the calling thread).
  virtual int Reset() = 0;
  // Stops the device thread, waiting for a callback under way; queued
  // buffers are dropped without callbacks. Not to be called from the done
  // callback. Returns AUDIO_OK; a second Close is harmless.
  virtual int Close() = 0;
};

class AudioOutDriver {
 public:
  virtual ~AudioOutDriver() = default;
  virtual const char* Name() const = 0;
  virtual uint32_t NumDevs() = 0;
  // The device's name in *name; AUDIO_BAD_DEVICE for an unknown id.
  virtual int GetDevName(int deviceId, std::string* name) = 0;
  // Whether the device would open with the format (AUDIO_OK), without
  // keeping it open.
  virtual int QueryFormat(int deviceId, const AudioFormat& format) = 0;
  // Opens the device; null with *result set on failure.
  virtual std::unique_ptr<AudioOutDevice> Open(int deviceId, const AudioFormat& format, AudioDoneCallback done,
                                               void* context, int* result) = 0;
};

// The SDL2 driver (process-wide; initialises SDL's audio subsystem on first
// use). Its devices refuse to open when SDL has no audio device.
AudioOutDriver* SdlAudioOutDriver();

// Null driver: one device that consumes buffers at the format's byte rate on
// a thread of its own, and records what it played. The switches mimic a bad
// device for tests. The driver must outlive the devices it opened.
struct NullAudioOptions {
  double speed = 1.0;           // clock rate: 1 is real time, 10 ten times faster
  bool manual = false;          // no clock thread: buffers finish only on Advance()
  bool rejectFormat = false;    // QueryFormat and Open answer AUDIO_BAD_FORMAT
  int failOpens = 0;            // this many opens fail with AUDIO_ERROR first
  int failWriteAt = -1;         // the Write with this number (from 0) fails once (-1: none)
  size_t keepBytes = 4u << 20;  // how much played data to keep
};

class NullAudioOutDriver : public AudioOutDriver {
 public:
  static std::unique_ptr<NullAudioOutDriver> Create(const NullAudioOptions& options = {});

  // What the device played: the bytes of every buffer it finished by
  // playing, in order, up to keepBytes (idle time is not recorded).
  virtual std::string Played() = 0;
  virtual uint32_t BuffersDone() = 0;    // buffers finished by playing
  virtual uint32_t BuffersQueued() = 0;  // buffers waiting now
  virtual uint32_t Opens() = 0;          // successful opens
  // Manual mode: finishes up to n queued buffers on the calling thread
  // (callbacks included); returns how many finished.
  virtual uint32_t Advance(uint32_t n) = 0;
};

// The driver the system uses: SDL2 unless SelectNullAudio() was called.
AudioOutDriver* DefaultAudioOutDriver();
// Makes a process-wide null driver (real time) the default; for --headless.
void SelectNullAudio();

}  // namespace pallux
