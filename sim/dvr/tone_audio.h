// The sound of a simulated camera: a steady tone (a different pitch per
// camera) at 8000 samples a second, cut in blocks of 2000 samples and coded
// as the recorder's ADPCM blocks (2-byte first sample, then 4-bit codes, low
// nibble first). The phase runs on from block to block.
#pragma once

#include <cstdint>
#include <vector>

namespace pallux::sim {

constexpr int TONE_SAMPLE_RATE = 8000;
constexpr int TONE_BLOCK_SAMPLES = 2000;

// Pitch of a camera's tone in Hz.
int ToneFrequency(int cameraIndex);
// The 16-bit samples of block `blockNumber` of a camera's tone.
std::vector<int16_t> ToneSamples(int cameraIndex, uint32_t blockNumber);
// The same block as ADPCM bytes (1002 bytes).
std::vector<uint8_t> ToneBlock(int cameraIndex, uint32_t blockNumber);

}  // namespace pallux::sim
