// Which audio driver the system uses (SDL2 unless headless asked for the
// null device), and the buffer bookkeeping both backends share.
#include <atomic>

#include "platform/audio_out.h"

namespace pallux {

namespace {
// Stays null until SelectNullAudio stores the null driver; it is atomic because any thread may ask
// for the driver.
std::atomic<AudioOutDriver*> g_selected{nullptr};
}  // namespace

AudioOutDriver* DefaultAudioOutDriver() {
  AudioOutDriver* driver = g_selected.load();
  return driver ? driver : SdlAudioOutDriver();
}

// 16-bit stereo at 44100 needs blockAlign 4 and avgBytesPerSec 176400; the defaults (mono, 16-bit,
// 8000) pass with 2 and 16000.
bool IsPlayablePcm(const AudioFormat& f) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.samplesPerSec >= 1000 && f.samplesPerSec <= 192000 && f.blockAlign == f.channels * f.bitsPerSample / 8 &&
         f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

int MarkPrepared(AudioBuffer* buffer) {
  if (!buffer) return AUDIO_INVALID_PARAM;
  if (buffer->flags & AUDIO_BUFFER_INQUEUE) return AUDIO_STILL_PLAYING;
  buffer->flags |= AUDIO_BUFFER_PREPARED;
  return AUDIO_OK;
}

int MarkUnprepared(AudioBuffer* buffer) {
  if (!buffer) return AUDIO_INVALID_PARAM;
  if (buffer->flags & AUDIO_BUFFER_INQUEUE) return AUDIO_STILL_PLAYING;
  buffer->flags &= ~AUDIO_BUFFER_PREPARED;
  return AUDIO_OK;
}

int MarkQueued(AudioBuffer* buffer) {
  // Null data is accepted only together with length 0. A requeued buffer loses its DONE flag.
  if (!buffer || (!buffer->data && buffer->length)) return AUDIO_INVALID_PARAM;
  if (!(buffer->flags & AUDIO_BUFFER_PREPARED)) return AUDIO_UNPREPARED;
  if (buffer->flags & AUDIO_BUFFER_INQUEUE) return AUDIO_STILL_PLAYING;
  buffer->flags = (buffer->flags & ~AUDIO_BUFFER_DONE) | AUDIO_BUFFER_INQUEUE;
  return AUDIO_OK;
}

void MarkDone(AudioBuffer* buffer) { buffer->flags = (buffer->flags & ~AUDIO_BUFFER_INQUEUE) | AUDIO_BUFFER_DONE; }

void SelectNullAudio() {
  // The function-local static is created once and lives for the process, so the pointer stored in
  // g_selected stays valid.
  static std::unique_ptr<NullAudioOutDriver> null = NullAudioOutDriver::Create();
  g_selected.store(null.get());
}

}  // namespace pallux
