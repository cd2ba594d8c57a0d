// pallux-tool decode on recorder frame files: one line per frame, and the
// last picture written as the live view shows it (top row first, RGB).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/media/decoder_session.h"

namespace pallux::test {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns everything it writes to standard output. Standard
// error is not captured, and the result is an empty string when popen fails.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

TEST(ToolDecode, PrintsEachFrameAndWritesTheShownPicture) {
  constexpr int kW = 176, kH = 144;
  // The process id in the directory name keeps concurrent test runs apart.
  const fs::path dir = fs::temp_directory_path() / ("pallux_tool_decode_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto bare = EncodeBare(kW, kH, 2);
  sim::FrameOptions o;
  o.form = sim::FrameForm::D;
  std::vector<Bytes> frames = {ToRecorderFrame(bare[0], o), ToRecorderFrame(bare[1], o)};
  // The third frame is a copy of the second, so once it is refused, the written picture must still
  // be the one from frame 2.
  frames.push_back(frames[1]);
  frames[2][frames[2].size() - 1] ^= 0x40;  // a wrong checksum
  std::string args;
  for (size_t i = 0; i < frames.size(); ++i) {
    const fs::path f = dir / ("frame" + std::to_string(i));
    std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(frames[i].data()),
                                             static_cast<std::streamsize>(frames[i].size()));
    args += " " + f.string();
  }
  const fs::path ppm = dir / "last.ppm";
  const std::string out = RunCommand(std::string(PALLUX_TOOL_PATH) + " decode --width 176 --height 144 --out " +
                              ppm.string() + args);
  // The tool numbers frames from 1 in its output.
  EXPECT_EQ(out, "frame 1: taken\nframe 2: taken\nframe 3: refused\n");

  // An in-process session fed only the two good frames gives the picture the tool should have
  // written.
  DecoderSession session(kW, kH);
  session.Decode(frames[0]);
  session.Decode(frames[1]);
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Consumes the single whitespace byte between maxval and the binary pixels.
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  Bytes rgb(static_cast<size_t>(kW) * kH * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  ASSERT_TRUE(in.good());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* shown = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
      // The session's picture is bottom-up BGR, so PPM row y matches session row kH - 1 - y, with
      // red and blue swapped.
      const uint8_t* bgr = &session.picture[(static_cast<size_t>(kH - 1 - y) * kW + x) * 3];
      ASSERT_TRUE(shown[0] == bgr[2] && shown[1] == bgr[1] && shown[2] == bgr[0]) << x << "," << y;
    }
  }
  fs::remove_all(dir);
}

TEST(ToolDecode, RefusesBadArguments) {
  const std::string tool = PALLUX_TOOL_PATH;
  // Each call must exit non-zero: a zero width, no frame files, an output named .bmp, and a frame
  // path that does not exist. Output is silenced so the test log stays clean.
  EXPECT_NE(std::system((tool + " decode --width 0 --height 144 x 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " decode --width 176 --height 144 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " decode --width 176 --height 144 --out a.bmp x 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((tool + " decode --width 176 --height 144 /nonexistent/frame >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace pallux::test
