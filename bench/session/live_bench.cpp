// The live path of a DVR session against pallux-sim (a separate process, so
// that the CPU counted is the client's): 25 fps CIF from the simulator,
// through the client thread, the ring, the 33 ms timer, the decoder and the
// bitmap. The peer is the decoder front end alone on CIF recorder frames.
//
//   live_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/video_decoder.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "platform/time.h"
#include "session/my_image.h"
#include "sim/dvr/test_picture.h"
#include "sim/frames/recorder_encoder.h"

extern char** environ;

namespace pallux {
namespace {

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

uint64_t Ms(const SYSTEMTIME& t) {
  FILETIME ft{};
  SystemTimeToFileTime(t, &ft);
  return ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

// pallux-sim as a child process; its first line names the ports.
struct SimProcess {
  pid_t pid = -1;
  uint16_t port = 0;
  SimProcess() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {PALLUX_SIM_PROGRAM, "--dvr", "0", "--quiet", "--fps", "25", nullptr};
    if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    unsigned main = 0;
    if (f && std::fgets(line, sizeof line, f) && std::sscanf(line, "dvr listening: main=%u", &main) == 1) {
      port = static_cast<uint16_t>(main);
    }
    if (f) std::fclose(f);
  }
  ~SimProcess() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The window thread: a 33 ms timer that shows frames and measures, for each
// frame that reaches the bitmap, the time since the simulator stamped it.
class BenchWindow : public SessionWindow {
 public:
  ~BenchWindow() override { StopFrameTimer(); }
  void Post(uint32_t) override {}
  void ShowMessage(const std::u16string&) override {}
  void StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) override {
    StopFrameTimer();
    stop_ = false;
    timer_ = std::thread([this, elapseMs, tick] {
      uint32_t next = GetTickCount();
      while (!stop_.load()) {
        MyImage* s = g_pMyImage.load();
        const uint32_t before = s ? s->Ring().readCount.load() : 0;
        const bool due = s && before != s->Ring().writeCount.load();
        const SYSTEMTIME stamp = due ? s->Ring().times[before % FRAME_SLOTS] : SYSTEMTIME{};
        tick();
        if (due && s->Ring().readCount.load() != before) {
          SYSTEMTIME now{};
          GetLocalTime(&now);
          delaySumMs += static_cast<double>(Ms(now)) - static_cast<double>(Ms(stamp));
          shown += 1;
        }
        next += elapseMs;
        const int32_t wait = static_cast<int32_t>(next - GetTickCount());
        if (wait > 0) Sleep(static_cast<uint32_t>(wait));
      }
    });
  }
  void StopFrameTimer() override {
    stop_ = true;
    if (timer_.joinable() && timer_.get_id() != std::this_thread::get_id()) timer_.join();
  }

  std::atomic<uint64_t> shown{0};
  std::atomic<double> delaySumMs{0};

 private:
  std::thread timer_;
  std::atomic<bool> stop_{false};
};

void BM_LivePathCif(benchmark::State& state) {
  SimProcess sim;
  if (sim.port == 0) {
    state.SkipWithError("pallux-sim did not start");
    return;
  }
  BenchWindow window;
  auto session = std::make_unique<MyImage>(nullptr, &window, nullptr);
  session->SetLoginInfo(u"127.0.0.1", Utf8ToWide(std::to_string(sim.port)), u"admin", u"", u"Bench", false);
  if (session->Connect() != 0 || !session->StartDvr() || !session->WaitLogin(5000) ||
      session->m_bConnected.load() != 1) {
    state.SkipWithError("login failed");
    return;
  }
  session->OnCif();
  session->SelectCamera(0);
  // Settle: the first key frames and the pacing anchor.
  const uint32_t settle = GetTickCount();
  while (window.shown.load() < 25 && TicksSince(settle) < 5000) Sleep(5);
  const uint64_t shown0 = window.shown.load();
  const double delay0 = window.delaySumMs.load();
  const double cpu0 = ProcessCpuMs();
  const uint32_t wall0 = GetTickCount();
  // One long iteration: this thread only sleeps, so the process CPU is the
  // session's threads.
  for (auto _ : state) Sleep(10000);
  const double cpu = ProcessCpuMs() - cpu0;
  const double wall = TicksSince(wall0);
  const double frames = static_cast<double>(window.shown.load() - shown0);
  state.counters["client_cpu_ms_per_frame"] = frames > 0 ? cpu / frames : 0;
  state.counters["client_cpu_percent_of_core"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["send_to_bitmap_ms"] = frames > 0 ? (window.delaySumMs.load() - delay0) / frames : 0;
  state.counters["fps_shown"] = wall > 0 ? 1000.0 * frames / wall : 0;
  state.counters["width"] = session->Width();
  session->WaitThreadClear();
}
BENCHMARK(BM_LivePathCif)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: the decoder front end alone, per frame, on the simulator's CIF
// pictures of camera 1 coded as it codes them.
void BM_DecodeOnlyCif(benchmark::State& state) {
  constexpr int w = 320, h = 240;
  auto encoder = sim::RecorderEncoder::Open(w, h, 25, 50);
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> picture;
  SYSTEMTIME t{2026, 12, 6, 12, 12, 0, 0, 0};
  for (int i = 0; i < 50; ++i) {
    t.wSecond = static_cast<uint16_t>(i * 40 / 1000);
    t.wMilliseconds = static_cast<uint16_t>(i * 40 % 1000);
    sim::RenderCamera(0, "Camera 1", t, w, h, &picture);
    sim::FlipRows(&picture, w, h);
    frames.push_back(encoder->Encode(picture, sim::FrameOptions{}));
  }
  std::vector<uint8_t> block(media::kDecoderBlockBytes);
  media::VideoDecoder decoder(block.data());
  media::BitmapInfoHeader in, out;
  in.biWidth = out.biWidth = w;
  in.biHeight = out.biHeight = h;
  in.biCompression = media::kQ264Tag;
  decoder.Open(&in, &out);
  std::vector<uint8_t> output(w * h * 3);
  media::DecompressParams params;
  params.lpbiInput = &in;
  params.lpbiOutput = &out;
  params.lpOutput = output.data();
  size_t i = 0;
  const double cpu0 = ProcessCpuMs();
  for (auto _ : state) {
    std::vector<uint8_t>& f = frames[i++ % frames.size()];
    in.biSizeImage = static_cast<uint32_t>(f.size());
    params.lpInput = f.data();
    benchmark::DoNotOptimize(decoder.Decompress(&params));
  }
  state.counters["cpu_ms_per_frame"] = (ProcessCpuMs() - cpu0) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeOnlyCif)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pallux
