// The live stream against the scripted DVR: the ring, oversize frames and
// audio blocks, the audio gate, and a connection that breaks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dvr/dvr_opcodes.h"
#include "media/adpcm.h"
#include "tests/session/session_fixture.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

// Builds n bytes where byte i is seed * 31 + i wrapped to 8 bits; seed 2 starts 62, 63, 64. Frames
// with different seeds therefore differ, so the memcmp checks catch a frame that lands in the
// wrong slot.
Bytes Filled(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed * 31 + i);
  return b;
}

// Encodes 2000 samples of a sine of amplitude 8000 into one block of AdpcmBlockBytes(2000) bytes.
// The encoder must fill that block exactly, so a later test can decode the same bytes into
// reference samples.
Bytes ToneBlock() {
  std::vector<int16_t> samples(2000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.3));
  Bytes block(media::AdpcmBlockBytes(2000));
  media::AdpcmState state;
  EXPECT_EQ(media::adpcm::encodeBlock16(&state, block.data(), block.size(), 0, samples.data(), 2000), block.size());
  return block;
}

TEST(LiveStream, FramesAboveASlotAndEmptyFramesLeaveTheRingUnchanged) {
  FakeDvrScript script;
  // Of these six frames, the 20000-byte one and the empty one are expected to be skipped, while
  // the 16384-byte one is kept. The four kept frames must fill slots 0 to 3 in their sent order.
  script.frames = {Filled(100, 1), Filled(20000, 2), Filled(200, 3), Bytes{}, Filled(16384, 4), Filled(300, 5)};
  script.chunk = 1000;
  LiveSession live(script);
  // The paused timer reads nothing, so readCount stays 0 and the slots still hold what the writer
  // put there.
  live.window.Pause(true);
  ASSERT_TRUE(live.Login());
  live.session->SelectCamera(1);
  FrameRing& ring = live.session->Ring();
  ASSERT_TRUE(WaitUntil([&] { return ring.writeCount.load() == 4; }, 5000)) << ring.writeCount.load();
  const size_t kept[] = {0, 2, 4, 5};
  for (uint32_t slot = 0; slot < 4; ++slot) {
    const Bytes& frame = script.frames[kept[slot]];
    ASSERT_EQ(ring.sizes[slot], frame.size()) << slot;
    EXPECT_EQ(std::memcmp(ring.slots[slot], frame.data(), frame.size()), 0) << slot;
  }
  // Skipped frames must not stop the stream or the recording state.
  EXPECT_EQ(ring.readCount.load(), 0u);
  EXPECT_EQ(ring.streaming.load(), 1u);
  EXPECT_EQ(live.session->recordingNow.load(), 1u);
}

TEST(LiveStream, FullRingWaitsForTheWindowAndACommandStillGetsThrough) {
  FakeDvrScript script;
  // Forty 500-byte frames against a ring that stops at 32 writes, with the paused window reading
  // none of them.
  for (int i = 0; i < 40; ++i) script.frames.push_back(Filled(500, static_cast<uint8_t>(i)));
  // The status the scripted DVR reports for camera 0, checked once RequestCameraStatus returns.
  script.status[0] = 3;
  LiveSession live(script);
  live.window.Pause(true);
  ASSERT_TRUE(live.Login());
  live.session->SelectCamera(1);
  FrameRing& ring = live.session->Ring();
  ASSERT_TRUE(WaitUntil([&] { return ring.writeCount.load() == 32; }, 5000));
  // The 200 ms pause gives a writer that overwrote old slots time to push writeCount past 32.
  Sleep(200);
  EXPECT_EQ(ring.writeCount.load(), 32u);  // the writer waits instead of overwriting

  // The waiting stream gives way to the command; frames still in flight
  // before the acknowledgement are skipped.
  live.session->RequestCameraStatus();
  EXPECT_EQ(live.session->cameraStatus[0], 3);
  // A second OP_CMD_VIDEO_START in the log shows that the stream was started again after the
  // command.
  ASSERT_TRUE(live.log->WaitFor(OP_CMD_VIDEO_START, 2, 5000));

  live.window.Pause(false);
  // Unpausing lets the reader drain the full ring, and StartFrameTimer must have been called at
  // least twice.
  EXPECT_TRUE(WaitUntil([&] { return ring.readCount.load() >= 32; }, 10000)) << ring.readCount.load();
  EXPECT_GE(live.window.TimerStarts(), 2);
}

TEST(LiveStream, CameraWithSoundShowsNoVideoBeforeItsFirstAudioBlock) {
  FakeDvrScript script;
  // With cameraAudio set and the window not paused, frames still reach the ring, but none is read
  // or shown because no audio block is scripted.
  script.cameraAudio = 1;
  script.frames = {Filled(400, 1), Filled(400, 2), Filled(400, 3)};
  LiveSession live(script);
  ASSERT_TRUE(live.Login());
  live.session->SelectCamera(1);
  FrameRing& ring = live.session->Ring();
  ASSERT_TRUE(WaitUntil([&] { return ring.writeCount.load() == 3; }, 5000));
  Sleep(300);  // several timer ticks
  EXPECT_EQ(ring.readCount.load(), 0u);
  EXPECT_EQ(live.session->PictureShown.load(), 0u);
}

TEST(LiveStream, AudioBlocksAreDecodedAndFedShortAndOversizeOnesAreNot) {
  FakeDvrScript script;
  script.cameraAudio = 1;
  const Bytes tone = ToneBlock();
  // A 2-byte block, a 17000-byte block and the tone; only the tone is expected to reach the audio
  // sink.
  script.audioBlocks = {Bytes{1, 2}, Filled(17000, 9), tone};
  script.frames = {Filled(400, 1), Filled(400, 2)};
  LiveSession live(script);
  ASSERT_TRUE(live.Login());
  live.session->SelectCamera(1);
  FrameRing& ring = live.session->Ring();
  ASSERT_TRUE(WaitUntil([&] { return ring.readCount.load() == 2; }, 5000)) << ring.readCount.load();
  EXPECT_EQ(live.session->audioStarted.load(), 2u);
  const auto blocks = live.audio.Blocks();
  ASSERT_EQ(blocks.size(), 1u);
  std::vector<int16_t> expected(2000);
  media::AdpcmState state;
  // Decoding the tone block gives the reference samples; 4000 matches 2000 samples of 2 bytes
  // each.
  ASSERT_EQ(media::adpcm::decodeBlock16(&state, expected.data(), expected.size(), tone.data(), tone.size(), 0, 2000),
            4000u);
  EXPECT_EQ(blocks[0], expected);
  // Once audio has arrived, both frames are read, one picture is shown and a paint is posted.
  EXPECT_EQ(live.session->PictureShown.load(), 1u);
  EXPECT_TRUE(live.window.WaitPosted(SESSION_WM_PAINT, 1000));
}

// Each case sets one of dropAfterFrames and dropInFrame and leaves the other at -1; error is the
// clientError expected afterwards.
struct DropCase {
  const char* name;
  int dropAfterFrames;
  int dropInFrame;
  int error;
};

class StreamDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(StreamDrop, BrokenConnectionShowsDisconnectAndClearsWithinItsBounds) {
  FakeDvrScript script;
  script.frames = {Filled(3000, 1), Filled(3000, 2), Filled(3000, 3)};
  script.chunk = 1000;
  script.dropAfterFrames = GetParam().dropAfterFrames;
  script.dropInFrame = GetParam().dropInFrame;
  LiveSession live(script);
  ASSERT_TRUE(live.Login());
  live.session->SelectCamera(1);
  ASSERT_TRUE(live.window.WaitPosted(SESSION_WM_CLOSE, 5000));
  EXPECT_EQ(live.session->clientError.load(), GetParam().error);
  // Exactly one message box is expected, and it says Disconnect.
  ASSERT_EQ(live.window.Messages().size(), 1u);
  EXPECT_EQ(live.window.Messages()[0], u"Disconnect");
  EXPECT_EQ(live.session->Ring().streaming.load(), 0u);
  // After the break, WaitThreadClear must return within 4000 ticks and leave ThreadActive at 0.
  const uint32_t start = GetTickCount();
  live.session->WaitThreadClear();
  EXPECT_LT(TicksSince(start), 4000u);
  EXPECT_EQ(live.session->ThreadActive.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Drops, StreamDrop,
                         ::testing::Values(DropCase{"in_the_middle_of_a_frame", -1, 1, 40354},
                                           DropCase{"between_frames", 2, -1, 40352}),
                         CaseName());

}  // namespace
}  // namespace pallux::test
