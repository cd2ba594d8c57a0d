// Real recorder frames through the session: decoded into the bitmap close to
// the source picture, and a snapshot that libjpeg reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/paths.h"
#include "platform/text.h"
#include "sim/frames/recorder_encoder.h"
#include "tests/session/picture_check.h"
#include "tests/session/session_fixture.h"

namespace pallux::test {
namespace {

constexpr int kWidth = 176;
constexpr int kHeight = 144;

// Packed BGR rows: gradients and a bright square that moves with t.
Bytes SourcePicture(int t) {
  Bytes p(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* px = &p[(y * kWidth + x) * 3];
      const bool square = x >= 20 + 4 * t && x < 60 + 4 * t && y >= 40 && y < 80;
      px[0] = square ? 240 : static_cast<uint8_t>(x);
      px[1] = square ? 240 : static_cast<uint8_t>(y + 40);
      px[2] = square ? 60 : static_cast<uint8_t>(128 + (x + y) / 4);
    }
  }
  return p;
}

class DecodedStream : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pallux-decode-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir_);
    SetDataDir(dir_.string());
  }
  void TearDown() override {
    SetDataDir("");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(DecodedStream, FramesReachTheBitmapCloseToTheSourceAndASnapshotIsSaved) {
  auto encoder = sim::RecorderEncoder::Open(kWidth, kHeight, 25, 100);
  ASSERT_NE(encoder, nullptr);
  FakeDvrScript script;
  constexpr int kFrames = 8;
  for (int i = 0; i < kFrames; ++i) {
    script.frames.push_back(encoder->Encode(SourcePicture(i), sim::FrameOptions{}));
    ASSERT_FALSE(script.frames.back().empty());
    ASSERT_LE(script.frames.back().size(), 16384u);
  }
  LiveSession live(script);
  ASSERT_TRUE(live.Login());
  live.session->RequestSnapshot();
  live.session->SelectCamera(1);
  FrameRing& ring = live.session->Ring();
  ASSERT_TRUE(WaitUntil([&] { return ring.readCount.load() == kFrames; }, 5000)) << ring.readCount.load();

  int w = 0, h = 0;
  const Bytes bitmap = live.session->CopyBitmap(&w, &h);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  const Bytes last = SourcePicture(kFrames - 1);
  EXPECT_GT(Psnr(bitmap.data(), last.data(), last.size()), 30.0);
  // Not merely any picture: the first one differs where the square moved.
  const Bytes first = SourcePicture(0);
  EXPECT_LT(Psnr(bitmap.data(), first.data(), first.size()), Psnr(bitmap.data(), last.data(), last.size()) - 5);
  EXPECT_EQ(live.session->PictureShown.load(), 1u);
  EXPECT_EQ(live.window.Draws(), 1);

  // The snapshot is the first decoded picture, saved in the site's folder.
  ASSERT_EQ(live.session->SnapshotDone.load(), 1u);
  EXPECT_EQ(live.session->SnapshotRequest.load(), 0u);
  const std::string path = WideToUtf8(live.session->SnapshotPath());
  EXPECT_EQ(path.rfind(SnapshotRoot() + "/Shop/", 0), 0u) << path;
  int jw = 0, jh = 0;
  Bytes rgb;
  ASSERT_TRUE(ReadJpeg(path, &jw, &jh, &rgb));
  ASSERT_EQ(jw, kWidth);
  ASSERT_EQ(jh, kHeight);
  // The bitmap is bottom-up: the file's top row is the bitmap's last row.
  Bytes asSource(first.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* px = &rgb[((kHeight - 1 - y) * kWidth + x) * 3];
      uint8_t* out = &asSource[(y * kWidth + x) * 3];
      out[0] = px[2];
      out[1] = px[1];
      out[2] = px[0];
    }
  }
  EXPECT_GT(Psnr(asSource.data(), first.data(), first.size()), 30.0);
}

}  // namespace
}  // namespace pallux::test
