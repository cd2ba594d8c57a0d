// The DVR client thread: login on the main connection, then the command loop
// between pending user commands and the live stream; and the start and the
// stop of the session's threads.
#include <memory>
#include <new>

#include "dvr/dvr_login.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "session/flag_sleep.h"
#include "session/my_image.h"

namespace pallux {
namespace {

constexpr size_t NARROW_LOGIN_BYTES = 80;
constexpr uint32_t INFO_VIEW_PAINT_MS = 1000;
constexpr uint32_t CLIENT_JOIN_MS = 1000;
constexpr uint32_t PTZ_JOIN_MS = 1000;
// Nothing to do in a pass (no camera chosen, no command): wait this long
// before the next pass instead of spinning.
constexpr uint32_t IDLE_PASS_MS = 5;

std::string Narrow(const std::u16string& text) {
  std::string s = WideToAnsi(text);
  if (s.size() > NARROW_LOGIN_BYTES) s.resize(NARROW_LOGIN_BYTES);
  return s;
}

}  // namespace

uint32_t ClientThread(MyImage* s) {
  int error = 0;
  std::unique_ptr<RsaHelper> rsa(new (std::nothrow) RsaHelper());
  {
    std::lock_guard picture(s->pictureLock_);
    s->jpegEncoder_.reset(new (std::nothrow) media::JpegEncoder(100));
    s->jpegReady_ = s->jpegEncoder_ != nullptr;
  }
  if (!s->jpegReady_ || !rsa) error = ID_MEMORY_NOT_ENOUGH_ERR;

  const std::string narrowUser = Narrow(s->user);
  const std::string narrowPassword = Narrow(s->password);
  CmdChannel* ch = s->channel_.get();
  ch->socket = s->TakeMainSocket();

  if (error == 0) {
    DvrLoginResult login;
    const int result = DvrLogin(ch, rsa.get(), narrowUser.c_str(), narrowPassword.c_str(), &login);
    s->m_SVRVersionNumber = login.m_SVRVersionNumber;
    s->m_multich = login.m_multich;
    s->ioModules = login.modules;
    s->LoginFlag = login.LoginFlag;
    if (result == 0) {
      s->m_bConnected = 1;
      NamedMutexLock lock(*s->imageMutex_, 5000);
      s->ThreadActive = 1;
      s->initPending = 0;
    } else {
      // A connection that broke before the login began is shown as a
      // disconnect, so that the user is not left before an empty view.
      error = result == DVR_LOGIN_START_FAILED ? ID_DISCONNECT_TEXT : result;
    }
  }

  while (error == 0 && s->ThreadActive.load() == 1) {
    if (!s->ClientUiCmd(ch)) {
      Trace("ClientUiCmd is False\n");
      error = ID_SEND_CMD_ERR;
      break;
    }
    if (s->infoView.load() == 0) {
      if (s->CurrentCamera.load() < 0 && s->UiCmdFlag.load() == 0) {
        Sleep(IDLE_PASS_MS);
        continue;
      }
      const int r = s->VideoMode1(ch);
      if (r != 0) error = r;
    } else {
      if (s->window_) s->window_->Post(SESSION_WM_PAINT);
      SleepWhileFlag(s->ThreadActive, INFO_VIEW_PAINT_MS, 20);
    }
  }
  s->EndClientThread(error);
  return static_cast<uint32_t>(error);
}

void MyImage::EndClientThread(int error) {
  PictureShown = 0;
  ThreadActive = 0;
  initPending = 0;
  clientError = error;
  CloseDvrSocket();
  channel_->socket = INVALID_SOCKET_HANDLE;
  if (error != 0) {
    Trace("ClientThread ends with %d\n", error);
    if (window_) {
      window_->ShowMessage(SessionErrorText(error));
      window_->Post(SESSION_WM_CLOSE);
    }
  }
}

int MyImage::StartClientThread() {
  clientThread_ = Thread::Create([this] { return ClientThread(this); }, true);
  if (!clientThread_) return 0;
  clientThread_->Resume();
  return 1;
}

int MyImage::StartDvr() {
  const INIT_IDENTIFY& id = connect.identify;
  const std::string narrowHost = WideToAnsi(host);
  // A word that is no port gives port 0, which no connect reaches.
  auto toPort = [](uint32_t word) { return static_cast<uint16_t>(word <= 0xFFFF ? word : 0); };
  pClientPasv = std::make_unique<ClientPasv>(narrowHost.c_str(), toPort(id.dev_id), toPort(id.version));
  if (pClientPasv->Init(CLIENT_KIND_PASV) == -1) Trace("Failed 1\n");
  uint16_t value = 0;
  if (!pClientPasv->Pwd(connect.connectRecord.password, connect.connectRecord.user, &value)) {
    Trace("Failed 2\n");
  } else {
    Trace("pClientPasv->Pwd SUCESS and Start ClientThread of MyImage\n");
    ptzThread_ = Thread::Create([this] { return PtzThread(this); }, true);
    if (ptzThread_) ptzThread_->Resume();
  }
  return StartClientThread();
}

bool MyImage::WaitLogin(uint32_t timeoutMs) {
  const uint32_t start = GetTickCount();
  while (initPending.load() != 0) {
    if (TicksSince(start) >= timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

void MyImage::WaitThreadClear() {
  // 1. Stop the loop and wake a receive in progress; the socket is closed
  //    once the thread that uses it has ended.
  ThreadActive = 0;
  ShutdownDvrSocket();
  // 2. Bounded wait for the client thread.
  if (clientThread_) {
    if (clientThread_->Join(CLIENT_JOIN_MS)) {
      clientThread_.reset();
    } else {
      Trace("ClientThread did not end within %u ms\n", CLIENT_JOIN_MS);
    }
  }
  if (!clientThread_) CloseDvrSocket();
  // 3. The video server's threads and sockets.
  staStop = 1;
  dataStop = 1;
  for (std::atomic<SocketHandle>* sock : {&connect.mainSocket, &staSocket, &videoSocket}) {
    if (const SocketHandle h = sock->exchange(INVALID_SOCKET_HANDLE); h != INVALID_SOCKET_HANDLE) {
      SocketShutdown(h);
      SocketClose(h);
    }
  }
  // 4. The PTZ thread; a side-channel exchange in progress is ended.
  ptzRun = 0;
  if (pClientPasv) pClientPasv->Shutdown();
  if (ptzThread_ && ptzThread_->Join(PTZ_JOIN_MS)) ptzThread_.reset();
  // 5. Commands are refused from now on.
  imageOpen_ = false;
  PictureShown = 0;
  UiCmdFlag = 0;
  CurrentCamera = -1;
  CameraPtz = 0;
  CameraId = -1;
  CameraAddr = -1;
  // 6. The snapshot encoder.
  std::lock_guard picture(pictureLock_);
  jpegReady_ = false;
  if (!clientThread_) jpegEncoder_.reset();
}

}  // namespace pallux
