// The wave player's feeding rules, driven step by step: a null device in
// manual mode finishes buffers only when the test says so, and records what
// it played. Each block carries its number in every sample, so the played
// bytes show which block (or silence) each buffer held.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/wave_feed.h"
#include "platform/audio_out.h"

namespace pallux::media {
namespace {

// Every sample holds number + 1, so a zero-filled silent buffer reads back as -1 and cannot be
// taken for block 0; Block(4), for example, is kWaveBlockSamples samples of value 5.
std::vector<uint8_t> Block(int number) {
  std::vector<int16_t> samples(kWaveBlockSamples, static_cast<int16_t>(number + 1));
  std::vector<uint8_t> bytes(kWaveBlockBytes);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// The block number each played buffer held; -1 for silence, -2 for a
// buffer that mixes values (never expected).
std::vector<int> PlayedBlocks(NullAudioOutDriver& driver) {
  const std::string played = driver.Played();
  std::vector<int> blocks;
  // Only whole blocks are decoded; a trailing partial buffer in the played bytes is skipped.
  for (size_t at = 0; at + kWaveBlockBytes <= played.size(); at += kWaveBlockBytes) {
    int16_t first;
    std::memcpy(&first, played.data() + at, 2);
    bool same = true;
    // Each 2-byte sample is compared with the first, so one differing sample marks the buffer as
    // mixed (-2).
    for (size_t k = 0; k < kWaveBlockBytes; k += 2) same &= std::memcmp(played.data() + at + k, &first, 2) == 0;
    blocks.push_back(!same ? -2 : first - 1);
  }
  return blocks;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

struct Fixture {
  // Manual mode is forced whatever the caller passed, so buffers finish only when a test calls
  // Advance.
  explicit Fixture(NullAudioOptions options = {}) {
    options.manual = true;
    driver = NullAudioOutDriver::Create(options);
    feed = std::make_unique<WaveFeed>(driver.get());
  }
  ~Fixture() {
    // Let the queued buffers finish so that closing does not wait.
    feed->Stop();
    // One hundred is more than the buffers any test here leaves queued, so all of them finish.
    driver->Advance(100);
  }
  void FeedBlocks(int from, int to) {
    for (int n = from; n < to; ++n) {
      const std::vector<uint8_t> b = Block(n);
      feed->Feed(b.data(), b.size());
    }
  }
  std::unique_ptr<NullAudioOutDriver> driver;
  std::unique_ptr<WaveFeed> feed;
};

TEST(WaveFeed, ThirteenthBlockOpensTheDeviceAndQueuesTwoSeconds) {
  Fixture f;
  f.FeedBlocks(0, 1);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kFilling);
  EXPECT_EQ(f.feed->slotCounter(), 0);
  // After n blocks the counter holds n - 1, the slot of the last block written.
  f.FeedBlocks(1, 12);
  EXPECT_EQ(f.feed->slotCounter(), 11);
  EXPECT_EQ(f.driver->Opens(), 0u);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kFilling);

  // The thirteenth block opens the device and hands it eight buffers at once, so playedCount
  // counts blocks given to the device, not finished ones.
  f.FeedBlocks(12, 13);
  EXPECT_EQ(f.driver->Opens(), 1u);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kPlaying);
  EXPECT_EQ(f.driver->BuffersQueued(), 8u);
  EXPECT_EQ(f.feed->waveOut()->writtenCount(), 13u);
  EXPECT_EQ(f.feed->waveOut()->playedCount(), 8u);

  // Advance returns how many buffers it finished; here it finishes all eight, and the callback
  // refills each one.
  EXPECT_EQ(f.driver->Advance(8), 8u);
  EXPECT_EQ(PlayedBlocks(*f.driver), Range(0, 8));
  EXPECT_EQ(f.driver->BuffersQueued(), 8u) << "each finished buffer is refilled";
}

TEST(WaveFeed, DrySourcePlaysSilenceAndKeepsCycling) {
  Fixture f;
  f.FeedBlocks(0, 13);
  EXPECT_EQ(f.driver->Advance(20), 20u);
  std::vector<int> expected = Range(0, 13);
  // Blocks 13 to 19 were never fed, so those seven buffers are silence, and playedCount stays at
  // 13.
  expected.resize(20, -1);
  EXPECT_EQ(PlayedBlocks(*f.driver), expected);
  EXPECT_EQ(f.driver->BuffersQueued(), 8u);
  EXPECT_EQ(f.feed->waveOut()->playedCount(), 13u);
}

TEST(WaveFeed, FortyFirstBlockOverwritesSlotZero) {
  Fixture f;
  // The ring holds forty slots: forty blocks leave the counter at 39, and the forty-first wraps it
  // to 0.
  f.FeedBlocks(0, 40);
  EXPECT_EQ(f.feed->slotCounter(), 39);
  f.FeedBlocks(40, 41);
  EXPECT_EQ(f.feed->slotCounter(), 0);
  // Buffer 0 comes round again after the other 39: it holds block 40 now.
  EXPECT_EQ(f.driver->Advance(41), 41u);
  EXPECT_EQ(PlayedBlocks(*f.driver), Range(0, 41));
}

TEST(WaveFeed, StopLetsQueuedBuffersFinishAndQueuesNoMore) {
  Fixture f;
  f.FeedBlocks(0, 13);
  f.feed->Stop();
  f.FeedBlocks(13, 20);  // blocks still go into the ring
  // Only the eight buffers already queued finish; none is refilled, though seven more blocks were
  // fed.
  EXPECT_EQ(f.driver->Advance(100), 8u);
  EXPECT_EQ(f.driver->BuffersQueued(), 0u);
  EXPECT_EQ(PlayedBlocks(*f.driver), Range(0, 8));
}

TEST(WaveFeed, RejectedFormatDropsBlocksAndKeepsTrying) {
  NullAudioOptions options;
  options.rejectFormat = true;
  Fixture f(options);
  // With the format rejected, no block is kept: the counter stays at 0 and the state never reaches
  // filling.
  f.FeedBlocks(0, 20);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kNotStarted);
  EXPECT_EQ(f.feed->slotCounter(), 0);
  EXPECT_EQ(f.driver->Opens(), 0u);
}

TEST(WaveFeed, FailedOpenIsRetriedFortyBlocksLater) {
  NullAudioOptions options;
  options.failOpens = 1;
  Fixture f(options);
  f.FeedBlocks(0, 13);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kFilling);
  EXPECT_EQ(f.driver->Opens(), 0u);
  EXPECT_EQ(f.feed->waveOut()->resultFlags() & WaveOut::kFailedOpen, WaveOut::kFailedOpen);
  f.FeedBlocks(13, 52);
  EXPECT_EQ(f.driver->Opens(), 0u);
  // Block 52 lands in slot 52 mod 40 = 12, the slot whose block triggered the first, failed, open.
  f.FeedBlocks(52, 53);  // slot counter at 12 again
  EXPECT_EQ(f.driver->Opens(), 1u);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kPlaying);
}

TEST(WaveFeed, FailingWriteDuringStartStillPlaysWhatWasQueued) {
  NullAudioOptions options;
  // Only the first three writes succeed, so three buffers are queued instead of eight.
  options.failWriteAt = 3;
  Fixture f(options);
  f.FeedBlocks(0, 13);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kPlaying);
  EXPECT_EQ(f.driver->BuffersQueued(), 3u);
  EXPECT_EQ(f.feed->waveOut()->resultFlags() & WaveOut::kFailedWrite, WaveOut::kFailedWrite);
  // The callback keeps the three buffers cycling.
  EXPECT_EQ(f.driver->Advance(10), 10u);
  EXPECT_EQ(f.driver->BuffersQueued(), 3u);
}

TEST(WaveFeed, EndClosesAndStartsAgainFromNoPlayer) {
  Fixture f;
  f.FeedBlocks(0, 13);
  f.feed->Stop();
  // Draining the eight queued buffers before End keeps the close from waiting on them.
  f.driver->Advance(8);
  f.feed->End();
  EXPECT_EQ(f.feed->waveOut(), nullptr);
  EXPECT_EQ(f.feed->audioState(), WaveFeed::kNotStarted);
  EXPECT_EQ(f.feed->slotCounter(), 0);
  f.FeedBlocks(100, 113);
  // The reopen shows on the same driver, so its open count is now two.
  EXPECT_EQ(f.driver->Opens(), 2u);
  f.driver->Advance(1);
  // Playback restarts at the first slot, so the first buffer finished after the reopen holds block
  // 100.
  EXPECT_EQ(PlayedBlocks(*f.driver).back(), 100);
}

TEST(WaveFeed, ShortBlockIsPaddedWithSilence) {
  Fixture f;
  std::vector<uint8_t> half = Block(0);
  // Feeding half a block makes the feed pad the rest of that buffer with zero bytes.
  half.resize(kWaveBlockBytes / 2);
  f.feed->Feed(half.data(), half.size());
  f.FeedBlocks(1, 13);
  // Only one buffer is finished, so Played holds exactly the padded first block.
  ASSERT_EQ(f.driver->Advance(1), 1u);
  const std::string played = f.driver->Played();
  ASSERT_EQ(played.size(), kWaveBlockBytes);
  EXPECT_EQ(played.substr(0, half.size()), std::string(half.begin(), half.end()));
  EXPECT_EQ(played.substr(half.size()), std::string(kWaveBlockBytes / 2, '\0'));
}

}  // namespace
}  // namespace pallux::media
