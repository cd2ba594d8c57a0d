// A MyImage logged in to the scripted DVR over loopback, with a test window
// whose timer thread stands in for the window thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/socket.h"
#include "platform/time.h"
#include "session/my_image.h"
#include "tests/dvr/fake_dvr.h"
#include "tests/session/test_window.h"

namespace pallux::test {

class RecordingAudio : public AudioSink {
 public:
  void PutBlock(const int16_t* samples, size_t count) override {
    std::lock_guard lock(mutex_);
    blocks_.emplace_back(samples, samples + count);
  }
  void Stop() override { ++stops_; }
  std::vector<std::vector<int16_t>> Blocks() {
    std::lock_guard lock(mutex_);
    return blocks_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<int16_t>> blocks_;
  std::atomic<int> stops_{0};
};

// Polls `done` every 5 ms for at most timeoutMs.
template <typename F>
bool WaitUntil(F done, uint32_t timeoutMs) {
  const uint32_t start = GetTickCount();
  while (!done()) {
    if (TicksSince(start) >= timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

struct LiveSession {
  explicit LiveSession(const FakeDvrScript& script)
      : log(std::make_shared<FakeDvrLog>()), peer(FakeDvr(script, log)) {
    session = std::make_unique<MyImage>(nullptr, &window, &audio);
    session->SetLoginInfo(u"127.0.0.1", u"1", u"admin", u"secret", u"Shop", false);
    const SocketHandle s = SocketCreateTcp();
    EXPECT_TRUE(SocketConnect(s, LoopbackAddress(), HostToNet16(peer.Port()), 2000));
    session->connect.mainSocket = s;
  }
  ~LiveSession() {
    session->WaitThreadClear();
    session.reset();
    peer.WaitDone(5000);
  }
  // Starts the client thread and waits for the login's end.
  bool Login() {
    if (!session->StartClientThread()) return false;
    return session->WaitLogin(5000) && session->m_bConnected.load() == 1;
  }

  std::shared_ptr<FakeDvrLog> log;
  FakePeer peer;
  TestWindow window;
  RecordingAudio audio;
  std::unique_ptr<MyImage> session;
};

}  // namespace pallux::test
