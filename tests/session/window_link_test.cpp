// The session on the window layer (headless): the frame timer of the view
// shows the stream, and a broken connection shows "Disconnect" before the
// view receives WM_CLOSE (both on the UI thread).
#include "session/window_link.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/app.h"
#include "session/my_image.h"
#include "tests/dvr/fake_dvr.h"

namespace pallux::test {
namespace {

TEST(WindowLink, FrameTimerShowsTheStreamAndADisconnectShowsItsBoxAndClosesTheView) {
  WindowSystemOptions options;
  options.headless = true;
  options.exitAfterMs = 20000;  // a hang ends the loop; the checks below then fail
  std::string error;
  ASSERT_TRUE(StartWindowSystem(options, &error)) << error;

  FakeDvrScript script;
  script.frames = {Bytes(400, 1), Bytes(400, 2)};
  script.repeat = true;
  auto log = std::make_shared<FakeDvrLog>();
  FakePeer peer(FakeDvr(script, log));

  std::unique_ptr<WindowLink> link;
  std::unique_ptr<MyImage> session;
  int paints = 0;
  bool closed = false;
  bool shownBeforeClear = false;
  HWND view = CreateMainWindow(u"PalluxLiveTest", u"Live", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (link && link->OnMessage(h, m, w, l)) return 0;
    if (m == WM_PAINT) ++paints;
    if (m == WM_CLOSE) {
      closed = true;
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  ASSERT_NE(view, nullptr);
  link = std::make_unique<WindowLink>(view);
  session = std::make_unique<MyImage>(nullptr, link.get(), nullptr);
  session->SetLoginInfo(u"127.0.0.1", u"1", u"admin", u"pw", u"Shop", false);
  const SocketHandle s = SocketCreateTcp();
  ASSERT_TRUE(SocketConnect(s, LoopbackAddress(), HostToNet16(peer.Port()), 2000));
  session->connect.mainSocket = s;
  ASSERT_TRUE(session->StartClientThread());
  ASSERT_TRUE(session->WaitLogin(5000));
  session->CurrentCamera = 1;  // as a camera selection leaves it

  // Once the view's timer has shown a few frames, disconnect as the view does.
  SetTimer(view, 7, 50, [&](HWND, UINT) {
    if (session->Ring().readCount.load() >= 5 && session->PictureShown.load() == 1) {
      KillTimer(view, 7);
      shownBeforeClear = true;
      session->WaitThreadClear();
    }
  });
  ::testing::internal::CaptureStdout();
  RunMessageLoop();
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_TRUE(shownBeforeClear);
  EXPECT_GE(paints, 1);
  EXPECT_TRUE(closed);
  EXPECT_NE(out.find("[msgbox] Disconnect"), std::string::npos) << out;
  session.reset();
  link.reset();
  DestroyWindow(view);
  StopWindowSystem();
}

}  // namespace
}  // namespace pallux::test
