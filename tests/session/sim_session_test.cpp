// End to end over loopback: a MyImage against pallux-sim's DVR, run
// in-process on free ports. The whole DVR path: connect step, side channel,
// login, camera list, selection, stream, commands, snapshot, sound, faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/dvr_opcodes.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sim/dvr/dvr_server.h"
#include "sim/dvr/test_picture.h"
#include "session/wave_sink.h"
#include "tests/session/picture_check.h"
#include "tests/session/session_fixture.h"
#include "tests/support/case_name.h"

namespace pallux::test {
namespace {

// Starts an in-process simulated DVR and logs its lines. It builds a MyImage with the test window
// and either the given sink or a RecordingAudio, aimed at the server's main port.
struct SimSession {
  explicit SimSession(sim::DvrConfig config, const std::u16string& userName = u"admin",
                      const std::u16string& userPassword = u"1234", AudioSink* sink = nullptr) {
    // The server calls this from its own threads, so lines is guarded by linesMutex, and Served
    // reads it under the same lock.
    config.log = [this](const std::string& line) {
      std::lock_guard lock(linesMutex);
      lines.push_back(line);
    };
    std::string error;
    // If creation fails, server stays null and the port below becomes 1, so the connect fails in
    // the test rather than crashing here.
    server = sim::DvrServer::Create(config, 0, 0, 0, &error);
    EXPECT_NE(server, nullptr) << error;
    session = std::make_unique<MyImage>(nullptr, &window, sink ? sink : &audio);
    session->SetLoginInfo(u"127.0.0.1", Utf8ToWide(std::to_string(server ? server->Ports().main : 1)), userName,
                          userPassword, u"Shop", false);
  }
  // The client thread is cleared first so it stops using the socket, then the session goes, and
  // the server stops last.
  ~SimSession() {
    session->WaitThreadClear();
    session.reset();
    if (server) server->Stop();
  }
  // The connect step and, for a DVR, its continuation, as the live view runs them.
  bool ConnectDvr() {
    // Connect must succeed with errorCode 0, and the greeting's sync must be DVR_SYNC before
    // StartDvr; a too-many-users greeting stops here.
    if (session->Connect() != 0 || session->connect.errorCode != 0) return false;
    if (session->connect.identify.sync != DVR_SYNC) return false;
    return session->StartDvr() == 1 && session->WaitLogin(5000);
  }
  // Polls the server's log for any line that contains part.
  bool Served(const std::string& part, uint32_t timeoutMs = 3000) {
    return WaitUntil(
        [&] {
          std::lock_guard lock(linesMutex);
          for (const std::string& l : lines) {
            if (l.find(part) != std::string::npos) return true;
          }
          return false;
        },
        timeoutMs);
  }

  std::mutex linesMutex;
  std::vector<std::string> lines;
  std::unique_ptr<sim::DvrServer> server;
  TestWindow window;
  RecordingAudio audio;
  std::unique_ptr<MyImage> session;
};

// One user, admin/1234, four cameras, and a fixed rsaSeed so each run is the same.
sim::DvrConfig Config() {
  sim::DvrConfig c;
  c.users = {{"admin", "1234"}};
  c.cameraCount = 4;
  c.rsaSeed = 7;
  return c;
}

TEST(SimSession, LogsInSelectsAndShowsTheCamerasPictureWhileCommandsGoThrough) {
  SimSession sim(Config());
  ASSERT_TRUE(sim.ConnectDvr());
  MyImage& s = *sim.session;
  ASSERT_EQ(s.m_bConnected.load(), 1u);
  EXPECT_EQ(s.LoginFlag.load(), 1u);
  EXPECT_EQ(s.ioModules.moduleCount, 1);

  s.RequestCameraList();
  const std::vector<std::string> names = sim.server->State().Names();
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(s.Cameras().Present(i));
    EXPECT_EQ(s.Cameras().Name(i), names[i]);
  }
  // Pausing the window timer keeps the session from showing frames on its own, so the slot read
  // below is the one ShowNextFrame consumes.
  sim.window.Pause(true);
  s.SelectCamera(0);
  EXPECT_EQ(s.CurrentCamera.load(), 0);
  EXPECT_EQ(s.CameraPtz.load(), 1u);
  FrameRing& ring = s.Ring();
  ASSERT_TRUE(WaitUntil([&] { return ring.writeCount.load() >= 3; }, 5000));

  // Shown by hand while the timer is paused: the slot's time says which
  // picture the simulator coded, so the source can be rendered again.
  const SYSTEMTIME t = ring.times[ring.readCount.load() % FRAME_SLOTS];
  s.ShowNextFrame();
  int w = 0, h = 0;
  const Bytes bitmap = s.CopyBitmap(&w, &h);
  ASSERT_EQ(w, 176);
  ASSERT_EQ(h, 144);
  std::vector<uint8_t> source;
  sim::RenderCamera(0, names[0], t, w, h, &source);
  sim::FlipRows(&source, w, h);  // the bitmap holds the bottom row first
  std::vector<uint8_t> other;
  sim::RenderCamera(1, names[1], t, w, h, &other);
  sim::FlipRows(&other, w, h);
  const double psnr = Psnr(bitmap.data(), source.data(), source.size());
  EXPECT_GT(psnr, 28.0);
  // The picture must match camera 0's render and also beat camera 1's by 5 dB, so any well-coded
  // picture would not pass.
  EXPECT_GT(psnr, Psnr(bitmap.data(), other.data(), other.size()) + 5);
  sim.window.Pause(false);

  // Commands between frames: the simulator carries them out.
  s.OnRecordStart();
  EXPECT_TRUE(sim.server->State().Recording(0));
  s.OnHighQuality();
  // The simulator logs the quality it applied, so OnHighQuality is checked through the log line.
  EXPECT_TRUE(sim.Served("quality 75"));
  s.RequestCameraStatus();
  EXPECT_EQ(s.cameraStatus[0], CAMERA_STATUS_RECORDING);
  // At least 10 requests were served, which shows the commands and the stream shared one
  // connection.
  EXPECT_GE(sim.server->State().Served().size(), 10u);
  EXPECT_TRUE(WaitUntil([&] { return ring.readCount.load() >= 10; }, 5000));
  EXPECT_EQ(s.clientError.load(), 0);
}

TEST(SimSession, SidePathPollsRightsAndTriggersAnOutput) {
  SimSession sim(Config());
  ASSERT_TRUE(sim.ConnectDvr());
  MyImage& s = *sim.session;
  s.SelectCamera(0);  // camera 1 has a dome
  // Polls until both flags are 1, since the side path sets them some time after the selection.
  ASSERT_TRUE(WaitUntil([&] { return s.m_bALlowIo.load() == 1 && s.m_bAllowPTZ.load() == 1; }, 3000));
  s.OnTriggerIo(1, 1);
  // The server counts exactly one trigger at OutputTriggers(0, 0) for OnTriggerIo(1, 1).
  EXPECT_EQ(sim.server->State().OutputTriggers(0, 0), 1u);
}

TEST(SimSession, SnapshotOfTheNextPictureIsAJpegFileLibjpegReads) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pallux-sim-snapshot";
  std::filesystem::remove_all(dir);
  SetDataDir(dir.string());
  {
    SimSession sim(Config());
    ASSERT_TRUE(sim.ConnectDvr());
    sim.session->SelectCamera(2);
    sim.session->RequestSnapshot();
    ASSERT_TRUE(WaitUntil([&] { return sim.session->SnapshotDone.load() == 1; }, 5000));
    const std::string path = WideToUtf8(sim.session->SnapshotPath());
    EXPECT_EQ(path.rfind(dir.string() + "/Shop/", 0), 0u) << path;
    int w = 0, h = 0;
    Bytes rgb;
    ASSERT_TRUE(ReadJpeg(path, &w, &h, &rgb));
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 144);
  }
  SetDataDir("");
  std::filesystem::remove_all(dir);
}

TEST(SimSession, CameraWithSoundFeedsDecodedBlocksAndShowsVideo) {
  SimSession sim(Config());
  ASSERT_TRUE(sim.ConnectDvr());
  sim.session->SelectCamera(1);  // camera 2 has sound
  EXPECT_EQ(sim.session->cameraAudio.load(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return sim.audio.Blocks().size() >= 2; }, 5000));
  const auto blocks = sim.audio.Blocks();
  // The first block holds 2000 samples, and the second is checked for more than 100 samples beyond
  // ±1000.
  EXPECT_EQ(blocks[0].size(), 2000u);
  // A tone, not silence.
  int loud = 0;
  for (int16_t v : blocks[1]) loud += (v > 1000 || v < -1000);
  EXPECT_GT(loud, 100);
  EXPECT_TRUE(WaitUntil([&] { return sim.session->Ring().readCount.load() >= 3; }, 5000));
}

TEST(SimSession, SoundIsPlayedOnceThirteenBlocksAreBuffered) {
  auto driver = NullAudioOutDriver::Create();
  // WaveSink plays through a driver that only counts opens and finished buffers and keeps the
  // bytes played.
  WaveSink sink(driver.get());
  {
    SimSession sim(Config(), u"admin", u"1234", &sink);
    ASSERT_TRUE(sim.ConnectDvr());
    sim.session->SelectCamera(1);  // camera 2 has sound
    // 13 blocks of a quarter second arrive in real time.
    ASSERT_TRUE(WaitUntil([&] { return driver->Opens() == 1 && driver->BuffersDone() >= 1; }, 8000));
    const std::string played = driver->Played();
    ASSERT_GE(played.size(), 4000u);
    int loud = 0;
    for (size_t i = 0; i + 1 < 4000; i += 2) {
      // Rebuilds the first 2000 samples as little-endian 16-bit values from the played bytes.
      const int16_t v = static_cast<int16_t>(static_cast<uint8_t>(played[i]) | (played[i + 1] << 8));
      loud += (v > 1000 || v < -1000);
    }
    EXPECT_GT(loud, 100);  // the tone, not silence
  }
}

// One version case: the server version and whether the multi-display value 0x7 reaches m_multich.
struct VersionCase {
  const char* name;
  uint32_t version;
  bool reportsCount;
};

class SimVersion : public ::testing::TestWithParam<VersionCase> {};

// 8200 and 8300 report 0x7 while 8250 reports 0; the camera list has 64 entries from 8300 on and
// 32 below it.
TEST_P(SimVersion, MultiDisplayCountFollowsTheVersion) {
  sim::DvrConfig c = Config();
  c.version = GetParam().version;
  c.multiDisplay = 0x7;
  SimSession sim(c);
  ASSERT_TRUE(sim.ConnectDvr());
  EXPECT_EQ(sim.session->m_SVRVersionNumber.load(), GetParam().version);
  EXPECT_EQ(sim.session->m_multich.load(), GetParam().reportsCount ? 0x7u : 0u);
  sim.session->RequestCameraList();
  EXPECT_EQ(sim.session->Cameras().Count(), GetParam().version >= 8300 ? 64u : 32u);
  EXPECT_TRUE(sim.session->Cameras().Present(3));
}

INSTANTIATE_TEST_SUITE_P(Versions, SimVersion,
                         ::testing::Values(VersionCase{"v8200", 8200, true}, VersionCase{"v8250", 8250, false},
                                           VersionCase{"v8300", 8300, true}),
                         CaseName());

TEST(SimSession, WrongPasswordGivesTheLoginText) {
  SimSession sim(Config(), u"admin", u"wrong");
  // ConnectDvr still succeeds, because WaitLogin returns once the login ends; the refusal shows
  // only through the close message.
  ASSERT_TRUE(sim.ConnectDvr());
  ASSERT_TRUE(sim.window.WaitPosted(SESSION_WM_CLOSE, 5000));
  EXPECT_EQ(sim.session->m_bConnected.load(), 0u);
  ASSERT_EQ(sim.window.Messages().size(), 1u);
  EXPECT_EQ(sim.window.Messages()[0], u"Name Or Password Error, Re-Connect Again");
}

TEST(SimSession, TooManyUsersIsToldByTheGreeting) {
  sim::DvrConfig c = Config();
  c.tooManyUsers = true;
  SimSession sim(c);
  // The connect step itself succeeds with errorCode 0, and only the sync in the greeting marks the
  // refusal.
  EXPECT_EQ(sim.session->Connect(), 0);
  EXPECT_EQ(sim.session->connect.errorCode, 0);
  EXPECT_EQ(sim.session->connect.identify.sync, DVR_SYNC_TOO_MANY_USERS);
}

TEST(SimSession, DropInTheMiddleOfAFrameShowsDisconnectAndClearsWithinBounds) {
  sim::DvrConfig c = Config();
  // The simulator drops the connection part way through a frame, which gives ID_GET_REQ_DATA_ERR.
  c.dropMidFrame = 5;
  SimSession sim(c);
  ASSERT_TRUE(sim.ConnectDvr());
  sim.session->SelectCamera(0);
  ASSERT_TRUE(sim.window.WaitPosted(SESSION_WM_CLOSE, 5000));
  EXPECT_EQ(sim.session->clientError.load(), ID_GET_REQ_DATA_ERR);
  ASSERT_EQ(sim.window.Messages().size(), 1u);
  EXPECT_EQ(sim.window.Messages()[0], u"Disconnect");
  const uint32_t start = GetTickCount();
  sim.session->WaitThreadClear();
  EXPECT_LT(TicksSince(start), 4000u);
}

TEST(SimSession, DisconnectWhileWaitingForTheNextFrame) {
  sim::DvrConfig c = Config();
  // With a blocked receive, the clear yields ID_RECV_STREAM_ERR, unlike the mid-frame drop above.
  c.fps = 1;  // the client thread spends most of its time blocked in a receive
  SimSession sim(c);
  ASSERT_TRUE(sim.ConnectDvr());
  sim.session->SelectCamera(0);
  ASSERT_TRUE(WaitUntil([&] { return sim.session->Ring().writeCount.load() >= 1; }, 5000));
  const uint32_t start = GetTickCount();
  sim.session->WaitThreadClear();
  EXPECT_LT(TicksSince(start), 4000u);
  EXPECT_EQ(sim.session->clientError.load(), ID_RECV_STREAM_ERR);
  ASSERT_EQ(sim.window.Messages().size(), 1u);
  EXPECT_EQ(sim.window.Messages()[0], u"Disconnect");
}

}  // namespace
}  // namespace pallux::test
