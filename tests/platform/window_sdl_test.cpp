// The SDL backend in a real window: under the desktop's display, or under
// Xvfb when there is none; skipped when neither is at hand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/png_file.h"
#include "tests/support/display_leak_check.h"

namespace pallux {
namespace {

namespace fs = std::filesystem;

bool OnPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(SdlWindowTest, RealWindowRunsTheLoopAndWritesItsScreen) {
  const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  if (!display && !OnPath("xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run";
  fs::path out = fs::path(testing::TempDir()) / "pallux_sdl_probe.png";
  fs::remove(out);
  std::string command = "env '" + test::AsanOptionsWithoutLeakCheck() + "' ";
  command += display ? "" : "xvfb-run -a -s '-screen 0 1024x768x24' ";
  command += std::string("'") + PALLUX_SDL_PROBE + "' '" + out.string() + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  ASSERT_EQ(WEXITSTATUS(status), 0) << command;
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRgb(out.string(), &rgb, &w, &h));
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 640);
  // The version line in the middle, and the right soft key lit because its
  // menu is open (the selection colour at the bottom right).
  int dark = 0;
  for (int y = 300; y < 340; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      if (p[0] < 100 && p[1] < 100 && p[2] < 100) ++dark;
    }
  }
  EXPECT_GT(dark, 200);
  const uint8_t* key = &rgb[(static_cast<size_t>(h - 4) * w + (w - 4)) * 3];
  EXPECT_EQ(key[0], 0);
  EXPECT_EQ(key[1], 84);
  EXPECT_EQ(key[2], 166);
  if (const char* keep = std::getenv("PALLUX_KEEP_SHOTS")) {
    fs::create_directories(keep);
    fs::copy_file(out, fs::path(keep) / "sdl-main-menu.png", fs::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace pallux
