#include "media/wave_feed.h"

namespace pallux::media {

void WaveFeed::Feed(const uint8_t* samples, size_t bytes) {
  if (!samples || bytes == 0) return;
  if (audioState_ == kNotStarted) {
    if (!m_pWaveOut) m_pWaveOut = std::make_unique<WaveOut>();
    if (!wave_.SetFormat(kWaveSampleRate, samples, bytes)) return;
    if (!waveInterface_.IsFormatSupported(wave_.format())) return;  // dropped; video goes on
    if (!m_pWaveOut->SetFormat(wave_)) return;
    m_pWaveOut->SetDevice(waveInterface_);
    m_pWaveOut->PutBlock(0, samples, bytes);
    audioState_ = kFilling;
    return;
  }

  slotCounter_ = (slotCounter_ + 1) % kWaveSlots;
  m_pWaveOut->PutBlock(slotCounter_, samples, bytes);
  // A failed open is tried again when the counter comes round to 12.
  if (audioState_ == kFilling && slotCounter_ == kOpenAtSlot && m_pWaveOut->Open()) {
    // A failing write leaves the buffers already written cycling.
    m_pWaveOut->Start();
    audioState_ = kPlaying;
  }
}

void WaveFeed::Stop() {
  if (m_pWaveOut) m_pWaveOut->Stop();
}

void WaveFeed::End() {
  if (m_pWaveOut) {
    m_pWaveOut->Stop();
    m_pWaveOut->Close();
    m_pWaveOut.reset();
  }
  audioState_ = kNotStarted;
  slotCounter_ = 0;
}

}  // namespace pallux::media
