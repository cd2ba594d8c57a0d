#include "sim/dvr/tone_audio.h"

#include <cmath>

#include "media/adpcm.h"

namespace pallux::sim {

int ToneFrequency(int cameraIndex) { return 400 + 100 * (cameraIndex % 8); }

std::vector<int16_t> ToneSamples(int cameraIndex, uint32_t blockNumber) {
  std::vector<int16_t> samples(TONE_BLOCK_SAMPLES);
  const double step = 2.0 * M_PI * ToneFrequency(cameraIndex) / TONE_SAMPLE_RATE;
  const uint64_t first = static_cast<uint64_t>(blockNumber) * TONE_BLOCK_SAMPLES;
  for (int i = 0; i < TONE_BLOCK_SAMPLES; ++i) {
    // Reduce the sample number by whole periods of the rate so that the phase
    // stays exact however long the stream runs.
    const uint64_t n = (first + static_cast<uint64_t>(i)) % TONE_SAMPLE_RATE;
    samples[i] = static_cast<int16_t>(std::lround(8000.0 * std::sin(step * static_cast<double>(n))));
  }
  return samples;
}

std::vector<uint8_t> ToneBlock(int cameraIndex, uint32_t blockNumber) {
  const std::vector<int16_t> samples = ToneSamples(cameraIndex, blockNumber);
  std::vector<uint8_t> block(media::AdpcmBlockBytes(samples.size()));
  media::AdpcmState state;
  const size_t written =
      media::adpcm::encodeBlock16(&state, block.data(), block.size(), 0, samples.data(), samples.size());
  block.resize(written);
  return block;
}

}  // namespace pallux::sim
