// pallux-tool adpcm decode|encode IN OUT: converts between DVR audio blocks
// (ADPCM, 2000 samples a block) and raw 16-bit little-endian mono PCM.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/adpcm.h"
#include "tool_command.h"
#include "tool_files.h"

namespace {

constexpr size_t kBlockSamples = 2000;
constexpr size_t kBlockBytes = pallux::media::AdpcmBlockBytes(kBlockSamples);  // 1002

// PCM to blocks; a last partial block holds what is left (an even number of
// samples; an odd last sample is dropped, as the block layout requires).
void Encode(const std::vector<uint8_t>& pcm, std::vector<uint8_t>* out, size_t* blocks) {
  const size_t total = pcm.size() / 2;
  std::vector<int16_t> samples(kBlockSamples);
  pallux::media::AdpcmState state;
  for (size_t first = 0; first < total; first += kBlockSamples) {
    const size_t n = std::min(kBlockSamples, total - first);
    for (size_t i = 0; i < n; ++i) {
      const size_t at = 2 * (first + i);
      samples[i] = static_cast<int16_t>(static_cast<uint16_t>(pcm[at] | (pcm[at + 1] << 8)));
    }
    const size_t at = out->size();
    out->resize(at + pallux::media::AdpcmBlockBytes(n));
    const size_t written =
        pallux::media::adpcm::encodeBlock16(&state, out->data() + at, out->size() - at, 0, samples.data(), n);
    out->resize(at + written);
    ++*blocks;
  }
}

// Blocks to PCM; a last partial block gives two samples per code byte.
bool Decode(const std::vector<uint8_t>& adpcm, std::vector<uint8_t>* out, size_t* blocks) {
  std::vector<int16_t> samples(kBlockSamples);
  pallux::media::AdpcmState state;
  for (size_t at = 0; at < adpcm.size(); at += kBlockBytes) {
    const size_t size = std::min(kBlockBytes, adpcm.size() - at);
    if (size <= 2) break;  // a header alone carries no codes
    const size_t count = (size - 2) * 2;
    if (!pallux::media::adpcm::decodeBlock16(&state, samples.data(), samples.size(), adpcm.data() + at, size, 0,
                                             count)) {
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      out->push_back(static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) & 0xFF));
      out->push_back(static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8));
    }
    ++*blocks;
  }
  return true;
}

int RunAdpcm(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "decode") != 0 && std::strcmp(argv[1], "encode") != 0)) {
    std::fprintf(stderr, "usage: pallux-tool adpcm decode|encode IN OUT\n");
    return 2;
  }
  std::vector<uint8_t> in, out;
  if (!pallux::tool::ReadWholeFile(argv[2], &in)) {
    std::fprintf(stderr, "adpcm: cannot read %s\n", argv[2]);
    return 1;
  }
  size_t blocks = 0;
  if (argv[1][0] == 'e') {
    Encode(in, &out, &blocks);
  } else if (!Decode(in, &out, &blocks)) {
    std::fprintf(stderr, "adpcm: block %zu of %s cannot be decoded\n", blocks, argv[2]);
    return 1;
  }
  if (!pallux::tool::WriteWholeFile(argv[3], out)) {
    std::fprintf(stderr, "adpcm: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s: %zu blocks, %zu bytes\n", argv[3], blocks, out.size());
  return 0;
}

}  // namespace

PALLUX_TOOL_COMMAND(adpcm, "adpcm",
                    "  adpcm decode|encode IN OUT\n"
                    "                           convert DVR ADPCM blocks (2000 samples each) to or from\n"
                    "                           16-bit little-endian mono PCM",
                    RunAdpcm);
