// pallux-tool's jpeg and adpcm commands: files in, files out, the same bytes
// as the library calls give (so the PPM is read upright and in RGB order,
// and blocks are cut every 2000 samples).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "media/adpcm.h"
#include "tests/media/jpeg_test_util.h"

namespace pallux::media::test {
namespace {

std::string Tool() { return PALLUX_TOOL_PATH; }

std::string TempPath(const std::string& name) {
  static const unsigned tag = std::random_device{}();
  return ::testing::TempDir() + "codec_tool_" + std::to_string(tag) + "_" + name;
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunTool(const std::string& args) { return std::system((Tool() + " " + args + " > /dev/null 2>&1").c_str()); }

TEST(CodecTool, JpegEncodesThePpmUpright) {
  // Top rows red, bottom rows blue, a green left column: a flipped or
  // channel-swapped reading changes the file.
  const Picture picture = MakePicture(37, 21, [](int x, int y) {
    if (x == 0) return Rgb{0, 255, 0};
    return y < 10 ? Rgb{250, 10, 10} : Rgb{10, 10, 250};
  });
  std::string ppm = "P6\n# made by the test\n37 21\n255\n";
  for (const Rgb& p : picture.pixels) ppm += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
  const std::string in = TempPath("in.ppm"), out = TempPath("out.jpg");
  WriteFile(in, ppm);
  ASSERT_EQ(RunTool("jpeg " + in + " " + out), 0);
  EXPECT_EQ(ReadFile(out), EncodeSnapshot(picture));

  WriteFile(in, ppm.substr(0, ppm.size() - 1));  // one byte short
  EXPECT_NE(RunTool("jpeg " + in + " " + out), 0);
  WriteFile(in, "P6\n70000 1\n255\n");
  EXPECT_NE(RunTool("jpeg " + in + " " + out), 0);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(CodecTool, AdpcmCutsBlocksOf2000Samples) {
  std::vector<int16_t> pcm(4500);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i * 37) % 4000 - 2000);
  const std::string raw(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  const std::string in = TempPath("in.pcm"), coded = TempPath("coded.adpcm"), back = TempPath("back.pcm");
  WriteFile(in, raw);
  ASSERT_EQ(RunTool("adpcm encode " + in + " " + coded), 0);

  // Blocks of 2000, 2000 and 500 samples, each as encodeBlock16 writes it.
  std::vector<uint8_t> expected;
  for (size_t first = 0; first < pcm.size(); first += 2000) {
    const size_t n = std::min<size_t>(2000, pcm.size() - first);
    std::vector<uint8_t> block(AdpcmBlockBytes(n));
    AdpcmState state;
    ASSERT_EQ(adpcm::encodeBlock16(&state, block.data(), block.size(), 0, pcm.data() + first, n), block.size());
    expected.insert(expected.end(), block.begin(), block.end());
  }
  EXPECT_EQ(ReadFile(coded), expected);

  ASSERT_EQ(RunTool("adpcm decode " + coded + " " + back), 0);
  const std::vector<uint8_t> decoded = ReadFile(back);
  ASSERT_EQ(decoded.size(), raw.size());
  std::vector<int16_t> samples(decoded.size() / 2);
  std::memcpy(samples.data(), decoded.data(), decoded.size());
  std::vector<int16_t> block(2000);
  AdpcmState state;
  ASSERT_EQ(adpcm::decodeBlock16(&state, block.data(), block.size(), expected.data(), 1002, 0, 2000), 4000u);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), samples.begin()));
  for (const std::string& f : {in, coded, back}) std::remove(f.c_str());
}

}  // namespace
}  // namespace pallux::media::test
