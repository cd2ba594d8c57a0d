// The wave player on real device threads: the null device's clock thread
// (ten times real time) and SDL's audio thread with its dummy driver. The
// stream side feeds from its own thread, as the ClientThread does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "media/wave_feed.h"
#include "platform/audio_out.h"
#include "platform/time.h"

namespace pallux::media {
namespace {

// SDL reads the driver choice when its audio subsystem starts.
const int kDummyAudio = setenv("SDL_AUDIODRIVER", "dummy", 1);

std::vector<uint8_t> Block(int number) {
  std::vector<int16_t> samples(kWaveBlockSamples, static_cast<int16_t>(number + 1));
  std::vector<uint8_t> bytes(kWaveBlockBytes);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

template <typename Pred>
bool WaitFor(Pred done, uint32_t timeoutMs) {
  const uint32_t since = GetTickCount();
  while (!done()) {
    if (TicksSince(since) > timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

TEST(WaveThreaded, StreamThreadAndDeviceClockPlayBlocksInOrder) {
  NullAudioOptions options;
  options.speed = 10;  // a block lasts 25 ms
  auto driver = NullAudioOutDriver::Create(options);
  WaveFeed feed(driver.get());

  std::thread stream([&] {
    for (int n = 0; n < 40; ++n) {
      const std::vector<uint8_t> b = Block(n);
      feed.Feed(b.data(), b.size());
      Sleep(25);
    }
  });
  stream.join();
  ASSERT_EQ(feed.audioState(), WaveFeed::kPlaying);
  ASSERT_TRUE(WaitFor([&] { return feed.waveOut()->playedCount() == 40; }, 5000));

  // The first blocks came out in order, whole, before anything else.
  const std::string played = driver->Played();
  ASSERT_GE(played.size(), 13 * kWaveBlockBytes);
  for (int n = 0; n < 13; ++n) {
    int16_t sample;
    std::memcpy(&sample, played.data() + n * kWaveBlockBytes + kWaveBlockBytes - 2, 2);
    EXPECT_EQ(sample, n + 1) << "buffer " << n;
  }

  feed.Stop();
  const uint32_t before = GetTickCount();
  feed.End();
  EXPECT_LT(TicksSince(before), 3500u);
  EXPECT_EQ(driver->BuffersQueued(), 0u);
  const uint32_t done = driver->BuffersDone();
  Sleep(100);
  EXPECT_EQ(driver->BuffersDone(), done) << "nothing plays after the end";
}

TEST(WaveThreaded, SdlDeviceCallbackRefillsTheBuffers) {
  ASSERT_EQ(kDummyAudio, 0);
  AudioOutDriver* sdl = SdlAudioOutDriver();
  AudioFormat format;
  if (sdl->QueryFormat(kAudioDefaultDevice, format) != AUDIO_OK) {
    GTEST_SKIP() << "SDL's dummy audio driver is not available";
  }
  WaveFeed feed(sdl);
  for (int n = 0; n < 13; ++n) {
    const std::vector<uint8_t> b = Block(n);
    feed.Feed(b.data(), b.size());
  }
  ASSERT_EQ(feed.audioState(), WaveFeed::kPlaying);
  EXPECT_EQ(feed.waveOut()->playedCount(), 8u);
  // Each buffer SDL finishes is refilled from the ring: blocks 9 to 13.
  EXPECT_TRUE(WaitFor([&] { return feed.waveOut()->playedCount() == 13; }, 8000));
  feed.Stop();
  feed.End();
  EXPECT_EQ(feed.waveOut(), nullptr);
}

}  // namespace
}  // namespace pallux::media
