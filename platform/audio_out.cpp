// Which audio driver the system uses: SDL2 unless headless asked for the
// null device.
#include <atomic>

#include "platform/audio_out.h"

namespace pallux {

namespace {
std::atomic<AudioOutDriver*> g_selected{nullptr};
}  // namespace

AudioOutDriver* DefaultAudioOutDriver() {
  AudioOutDriver* driver = g_selected.load();
  return driver ? driver : SdlAudioOutDriver();
}

void SelectNullAudio() {
  static std::unique_ptr<NullAudioOutDriver> null = NullAudioOutDriver::Create();
  g_selected.store(null.get());
}

}  // namespace pallux
