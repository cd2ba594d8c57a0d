// The live stream: frames that decode to the source picture, audio blocks,
// commands between frames, and the drop switches.
#include <gtest/gtest.h>

#include "media/adpcm.h"
#include "sim/dvr/live_stream.h"
#include "sim/dvr/test_picture.h"
#include "sim/dvr/tone_audio.h"
#include "tests/sim/stream_reader.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

// Bundles a simulator with one logged-in client. `dvr` is declared before `client`, so it is built
// first and `client` can connect to `dvr.Ports().main`; swapping the two members would read the
// ports of an unbuilt server.
struct Streaming {
  explicit Streaming(DvrConfig config) : dvr(std::move(config)), client(dvr.Ports().main) {
    EXPECT_EQ(client.Login("any", "one"), RESPOND_ACK);
  }
  // Sends a command and requires a RESPOND_ACK reply. A failed ASSERT here only returns from this
  // helper, so the calling test carries on with its next step.
  void Command(uint32_t opcode, const Bytes& payload = {}) {
    ASSERT_TRUE(client.Request(opcode, payload));
    ASSERT_EQ(client.Opcode(), RESPOND_ACK) << opcode;
  }
  SimDvr dvr;
  SimClient client;
};

// With no audio cameras the stream carries only video packets, so ReadFrame never meets audio
// blocks.
DvrConfig QuietConfig() {
  DvrConfig config;
  config.audioCameras = {};
  config.fps = 30;
  return config;
}

// `select` below 32 is a camera index; 32 to 35 pick multi-camera views. `sizeIndex` 0, 1 and 2
// give 320x240, 176x144 and 160x120 in the cases below, and 0 with `rotated` gives 240x320.
struct PictureCase {
  const char* name;
  uint32_t select;
  uint32_t sizeIndex;
  bool rotated;
  int width, height;
  // A different picture scores far below 20 dB; the multi-views' small
  // captions lose more to the coder than one camera's picture, and the
  // sixteen-camera views, coded coarser to fit the client's slot, score from
  // about 23.5 dB up depending on the moment drawn.
  double minPsnr;
};

class SimDvrStream : public ::testing::TestWithParam<PictureCase> {};

// What the client decodes is the picture the simulator drew for the frame's
// time stamp, coded bottom row first, at the size and turn it asked for.
TEST_P(SimDvrStream, FramesDecodeToTheSourcePicture) {
  const PictureCase& c = GetParam();
  DvrConfig config = QuietConfig();
  // The absent cameras are one-based, so they clear bits 2 and 19 of the live mask checked below.
  config.cameraCount = 32;
  config.absentCameras = {3, 20};
  Streaming s(config);
  s.Command(OP_CMD_SET_QUALITY, U32Pair(75, 1));
  s.Command(OP_CMD_SET_IMAGE_SIZE, U32(c.sizeIndex));
  if (c.rotated) s.Command(OP_CMD_ROTATE, U32(1));
  s.Command(OP_CMD_SELECT_CAMERA, U32(c.select));
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));

  DecoderSession decoder(c.width, c.height);
  ViewSettings view;
  view.sizeIndex = static_cast<int>(c.sizeIndex);
  view.rotated = c.rotated;
  // The decoder-side view mirrors the selection. For example, select 35 gives a 4x4 grid starting
  // at camera index 16, select 33 a 3x3 grid, and select 1 the single camera 1.
  view.camera = c.select < 32 ? static_cast<int>(c.select) : -1;
  view.grid = c.select == 32 ? 2 : c.select == 33 ? 3 : c.select >= 34 ? 4 : 0;
  view.firstCamera = c.select == 35 ? 16 : 0;
  for (int i = 0; i < 5; ++i) {
    StreamFrame frame;
    ASSERT_TRUE(ReadFrame(s.client, &frame)) << "frame " << i;
    EXPECT_LE(frame.size, MAX_FRAME_BYTES) << "a frame must fit the client's slot";
    // ~(0x4 | 0x80000) = 0xFFF7FFFB: every camera live except indexes 2 and 19.
    EXPECT_EQ(frame.liveMask, ~((1u << 2) | (1u << 19)));  // all but cameras 3 and 20
    const Bytes decoded = DecodeFrame(decoder, frame.data);
    // Three bytes per pixel; for example, 176x144 decodes to 76032 bytes.
    ASSERT_EQ(decoded.size(), static_cast<size_t>(c.width) * c.height * 3);
    std::vector<uint8_t> source;
    // The reference is redrawn from the frame's own time stamp, then flipped to the coded
    // bottom-first row order before comparing.
    RenderView(s.dvr.server->State(), view, frame.time, &source);
    FlipRows(&source, c.width, c.height);
    EXPECT_GT(Psnr(decoded, Bytes(source.begin(), source.end())), c.minPsnr) << "frame " << i;
  }
}

// CaseName turns each case's `name` into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Views, SimDvrStream,
                         ::testing::Values(PictureCase{"camera_2_qcif", 1, 1, false, 176, 144, 30},
                                           PictureCase{"camera_1_cif_rotated", 0, 0, true, 240, 320, 30},
                                           PictureCase{"camera_9_small", 8, 2, false, 160, 120, 30},
                                           PictureCase{"view_of_4_cif", 32, 0, false, 320, 240, 30},
                                           PictureCase{"view_of_9_qcif", 33, 1, false, 176, 144, 24},
                                           PictureCase{"view_of_16_cif", 34, 0, false, 320, 240, 22},
                                           PictureCase{"view_17_to_32_cif", 35, 0, false, 320, 240, 22}),
                         CaseName());

// Every frame form the recorder can send is one the client's decoder takes.
TEST(SimDvrStream, EveryFrameFormDecodes) {
  // Each form gets a fresh simulator, because the form is fixed in the config.
  for (FrameForm form : {FrameForm::A, FrameForm::B, FrameForm::C, FrameForm::D, FrameForm::Plain}) {
    DvrConfig config = QuietConfig();
    config.frameForm = form;
    Streaming s(config);
    s.Command(OP_CMD_SET_QUALITY, U32Pair(75, 1));
    ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
    DecoderSession decoder(176, 144);
    ViewSettings view;
    view.camera = 0;
    for (int i = 0; i < 3; ++i) {
      StreamFrame frame;
      ASSERT_TRUE(ReadFrame(s.client, &frame)) << FrameFormName(form);
      const Bytes decoded = DecodeFrame(decoder, frame.data);
      std::vector<uint8_t> source;
      RenderView(s.dvr.server->State(), view, frame.time, &source);
      FlipRows(&source, 176, 144);
      EXPECT_GT(Psnr(decoded, Bytes(source.begin(), source.end())), 30.0) << FrameFormName(form) << " " << i;
    }
  }
}

// The quality command reaches the coder: coarser pictures, smaller frames.
TEST(SimDvrStream, QualityChangesTheCoding) {
  // Streams four 320x240 frames at the given quality. Returns their summed byte count and writes
  // their mean PSNR, since each of the four scores is divided by 4.
  auto measure = [](uint32_t quality, double* psnr) {
    Streaming s(QuietConfig());
    s.Command(OP_CMD_SET_QUALITY, U32Pair(quality, 2));
    s.Command(OP_CMD_SET_IMAGE_SIZE, U32(0));
    EXPECT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
    DecoderSession decoder(320, 240);
    ViewSettings view;
    view.camera = 0;
    view.sizeIndex = 0;
    size_t bytes = 0;
    *psnr = 0;
    for (int i = 0; i < 4; ++i) {
      StreamFrame frame;
      EXPECT_TRUE(ReadFrame(s.client, &frame));
      bytes += frame.size;
      std::vector<uint8_t> source;
      RenderView(s.dvr.server->State(), view, frame.time, &source);
      FlipRows(&source, 320, 240);
      *psnr += Psnr(DecodeFrame(decoder, frame.data), Bytes(source.begin(), source.end())) / 4;
    }
    return bytes;
  };
  // Quality 75 against 10: the finer setting must cost more bytes and score higher.
  double fine = 0, coarse = 0;
  const size_t fineBytes = measure(75, &fine);
  const size_t coarseBytes = measure(10, &coarse);
  EXPECT_GT(fineBytes, coarseBytes);
  EXPECT_GT(fine, coarse);
}

TEST(SimDvrPictures, CamerasDifferAndMoveWithTime) {
  // Renders straight from a DvrState, with no server or socket involved.
  DvrState state(QuietConfig());
  ViewSettings one, two;
  one.camera = 0;
  two.camera = 1;
  SYSTEMTIME t{2026, 12, 6, 12, 10, 0, 0, 0};
  std::vector<uint8_t> a, b, later;
  RenderView(state, one, t, &a);
  RenderView(state, two, t, &b);
  // Only the milliseconds change, so any difference comes from time alone: below 30 dB over 500
  // ms, and below 20 dB between cameras.
  t.wMilliseconds = 500;
  RenderView(state, one, t, &later);
  EXPECT_LT(Psnr(Bytes(a.begin(), a.end()), Bytes(b.begin(), b.end())), 20.0);
  EXPECT_LT(Psnr(Bytes(a.begin(), a.end()), Bytes(later.begin(), later.end())), 30.0);
}

TEST(SimDvrStream, CameraWithSoundSendsToneBlocksFirst) {
  DvrConfig config = QuietConfig();
  // Camera 2 has sound; it is selected as index 1 below.
  config.audioCameras = {2};
  Streaming s(config);
  s.Command(OP_CMD_SELECT_CAMERA, U32(1));
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  // The first packet is an audio header: a camera with sound is shown only
  // once its sound has started.
  ASSERT_TRUE(s.client.Recv());
  EXPECT_EQ(s.client.Opcode(), OP_CMD_GET_WAV_REQ1);
  // The header packet's first word gives the block size. The 1002 bytes then arrive in the single
  // next packet.
  EXPECT_EQ(s.client.Word(0), 1002u);
  ASSERT_TRUE(s.client.Recv());
  ASSERT_EQ(s.client.Length(), 1002u);
  const Bytes block = s.client.Payload();
  std::vector<int16_t> pcm(2000);
  media::AdpcmState state;
  // The block must decode to 4000 as reported by decodeBlock16 into the 2000-sample buffer.
  ASSERT_EQ(media::adpcm::decodeBlock16(&state, pcm.data(), pcm.size(), block.data(), block.size(), 0, 2000), 4000u);
  // Compares against the simulator's own tone for camera index 1. The signal-to-error ratio must
  // exceed 20 dB.
  const std::vector<int16_t> tone = ToneSamples(1, 0);
  double signal = 0, noise = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    signal += static_cast<double>(tone[i]) * tone[i];
    noise += (static_cast<double>(pcm[i]) - tone[i]) * (static_cast<double>(pcm[i]) - tone[i]);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 20.0);
  // Frames follow, with more blocks between them.
  std::vector<Bytes> audio;
  StreamFrame frame;
  // Audio blocks between frames are collected by ReadFrame; at least one must appear within 12
  // frames.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(ReadFrame(s.client, &frame, &audio));
  EXPECT_GE(audio.size(), 1u);
}

TEST(SimDvrStream, CommandIsAnsweredBetweenWholeFramesAndPausesTheStream) {
  Streaming s(QuietConfig());
  s.Command(OP_CMD_SELECT_CAMERA, U32(0));
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  StreamFrame frame;
  ASSERT_TRUE(ReadFrame(s.client, &frame));
  // Sent while streaming, without reading a reply, so the reply is queued behind frames already in
  // flight.
  ASSERT_TRUE(s.client.Send(OP_CMD_SELECT_CAMERA, U32(1)));
  // Whatever is still in flight is whole frames, then the acknowledgement.
  uint32_t other = 0;
  // ReadFrame stops at the first non-video packet and leaves its opcode in `other`. A frame cut by
  // the reply would fail the data read instead.
  while (ReadFrame(s.client, &frame, nullptr, &other)) {
  }
  ASSERT_EQ(other, RESPOND_ACK);
  EXPECT_EQ(s.client.Word(0), 1u);
  // Paused: nothing more until the next video request.
  EXPECT_FALSE(SocketWaitReadable(s.client.Socket(), 300));
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  ASSERT_TRUE(ReadFrame(s.client, &frame));
  // The log names cameras one-based, so index 1 appears as "camera 2".
  EXPECT_TRUE(s.dvr.Served("camera 2"));
}

TEST(SimDvrStream, HeaderCarriesTheRecordingFlagOfTheShownCamera) {
  Streaming s(QuietConfig());
  // Recording is started while camera index 2 is shown, so the flag belongs to that camera only.
  s.Command(OP_CMD_SELECT_CAMERA, U32(2));
  s.Command(OP_CMD_RECORD_START);
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  StreamFrame frame;
  ASSERT_TRUE(ReadFrame(s.client, &frame));
  EXPECT_EQ(frame.recording, 1u);
  // Switching to camera 0 needs the same drain as above before the next video request.
  ASSERT_TRUE(s.client.Send(OP_CMD_SELECT_CAMERA, U32(0)));
  uint32_t other = 0;
  while (ReadFrame(s.client, &frame, nullptr, &other)) {
  }
  ASSERT_EQ(other, RESPOND_ACK);
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  ASSERT_TRUE(ReadFrame(s.client, &frame));
  EXPECT_EQ(frame.recording, 0u);
}

TEST(SimDvrStream, DropAfterFramesClosesAfterThatManyWholeFrames) {
  DvrConfig config = QuietConfig();
  // The server closes after three whole frames. The fourth Recv fails before any packet, and the
  // opcode reads back as 0xFFFFFFFF.
  config.dropAfterFrames = 3;
  Streaming s(config);
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  StreamFrame frame;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ReadFrame(s.client, &frame)) << i;
  EXPECT_FALSE(s.client.Recv());
  EXPECT_EQ(s.client.Opcode(), 0xFFFFFFFFu);  // closed between packets
}

TEST(SimDvrStream, DropMidFrameCutsThatFrameAfterItsHeader) {
  DvrConfig config = QuietConfig();
  // The second frame is cut: its header arrives, so `size` is known and above zero, but fewer data
  // bytes follow.
  config.dropMidFrame = 2;
  Streaming s(config);
  ASSERT_TRUE(s.client.Send(OP_CMD_VIDEO_START));
  StreamFrame frame;
  ASSERT_TRUE(ReadFrame(s.client, &frame));
  EXPECT_FALSE(ReadFrame(s.client, &frame));
  EXPECT_GT(frame.size, 0u);
  EXPECT_LT(frame.data.size(), frame.size);
  EXPECT_TRUE(s.dvr.Served("frame 2 cut"));
}

}  // namespace
}  // namespace pallux::test
