/*
 * Sets up and tears down the live session and owns the hand-off of its sockets. The constructor
 * uses or allocates the decoder block, opens the named mutexes, builds a 176 x 144 picture and
 * then publishes itself in g_pMyImage. The destructor clears the run flags, wakes and joins the
 * PTZ thread and then the client thread, and closes what they left behind. socketMutex_ and
 * clearing_ keep TakeMainSocket, ShutdownDvrSocket and CloseDvrSocket in order, so the main socket
 * is either moved to the client thread or left in connect for the destructor to close.
 */
#include "session/my_image.h"

#include <algorithm>
#include <cstring>

#include "platform/socket.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace pallux {

// The current session. The destructor clears it only while it still points at that session.
std::atomic<MyImage*> g_pMyImage{nullptr};
std::atomic<uint32_t> multiViewSeen{0};

namespace {

// Guards g_recorder. SetLoginInfo copies the recorder under this lock and calls the copy outside
// it.
std::mutex g_recorderLock;
HistoryRecorder g_recorder;

// Keeps at most maxChars - 1 characters, so 40 keeps 39. An empty source leaves *to as it was.
void CopyText(const std::u16string& from, std::u16string* to, size_t maxChars) {
  if (!from.empty()) *to = from.substr(0, maxChars - 1);
}

}  // namespace

MyImage::MyImage(void* decoderBlock, SessionWindow* window, AudioSink* audio)
    : window_(window), audio_(audio), decoderBlock_(decoderBlock) {
  // With no caller block, the session allocates its own, and ownDecoderBlock_ frees it with the
  // session.
  if (!decoderBlock_) {
    ownDecoderBlock_ = std::make_unique<uint8_t[]>(media::kDecoderBlockBytes);
    decoderBlock_ = ownDecoderBlock_.get();
  }
  imageMutex_ = NamedMutex::Open("ImageMutex");
  paintMutex_ = NamedMutex::Open("PaintMutex");
  // Must come after "PaintMutex" is opened, because ResetPicture locks *paintMutex_.
  ResetPicture(176, 144);
  g_pMyImage = this;
  audioBlock_.assign(AUDIO_BUFFER_BYTES, 0);
  // Sized for int16_t samples, half as many as the block's bytes.
  audioSamples_.assign(AUDIO_BUFFER_BYTES / 2, 0);
  channel_ = std::make_unique<CmdChannel>();
  ring = std::make_unique<FrameRing>();
  ptzMutex_ = NamedMutex::Open("ClientMutexPtz");
}

MyImage::~MyImage() {
  if (window_) window_->StopFrameTimer();
  // Both flags go to 0 first, so each thread loop sees the stop on its next pass.
  ptzRun = 0;
  ThreadActive = 0;
  // A PTZ thread that still runs ends within its next pass; its exchanges
  // end at once once the side channel is shut down.
  if (pClientPasv) pClientPasv->Shutdown();
  // Waits at most 5000 ms. The PTZ loop's sleeps wake within 10 ms once ptzRun is 0.
  if (ptzThread_) ptzThread_->Join(5000);
  // Sets clearing_ so TakeMainSocket can no longer move the main socket, and wakes a receive that
  // is blocked on either socket.
  ShutdownDvrSocket();
  if (clientThread_) clientThread_->Join(5000);
  // Closed only after the client thread was joined or its wait timed out.
  CloseDvrSocket();
  pClientPasv.reset();
  if (ptzMutex_) {
    // Lock, then Unlock, waits until any OnTriggerIo exchange still holding "ClientMutexPtz" has
    // finished.
    ptzMutex_->Lock();  // no PTZ exchange is under way past this point
    ptzMutex_->Unlock();
  }
  ptzThread_.reset();
  clientThread_.reset();
  // The main socket is still here when the client thread never took it.
  if (const SocketHandle s = connect.mainSocket.exchange(INVALID_SOCKET_HANDLE); s != INVALID_SOCKET_HANDLE) {
    SocketClose(s);
  }
  MyImage* self = this;
  // Clears the pointer only if it still holds this session, so a newer session stays published.
  g_pMyImage.compare_exchange_strong(self, nullptr);
}

void MyImage::SetHistoryRecorder(HistoryRecorder recorder) {
  std::lock_guard lock(g_recorderLock);
  g_recorder = std::move(recorder);
}

void MyImage::SetLoginInfo(const std::u16string& hostText, const std::u16string& portText,
                           const std::u16string& userText, const std::u16string& passwordText,
                           const std::u16string& site, bool forPlayback) {
  CopyText(hostText, &host, LOGIN_HOST_CHARS);
  CopyText(portText, &port, LOGIN_TEXT_CHARS);
  CopyText(site, &siteName, LOGIN_TEXT_CHARS);
  if (userText.empty()) {
    user = u"Guest";
    password.clear();
  } else {
    CopyText(userText, &user, LOGIN_TEXT_CHARS);
    CopyText(passwordText, &password, LOGIN_TEXT_CHARS);
  }
  // The call runs outside g_recorderLock, so a recorder that installs another recorder does not
  // deadlock.
  HistoryRecorder recorder;
  {
    std::lock_guard lock(g_recorderLock);
    recorder = g_recorder;
  }
  if (recorder) recorder(LoginRecord{host, port, user, password, siteName}, forPlayback);
}

int MyImage::Connect() {
  const LoginTexts texts{host, port, user, password};
  // VsConnect receives its own copy of the record, taken before it is handed &connect.
  const ConnectRecord record = connect.connectRecord;
  return VsConnect(&connect, record, texts);
}

int MyImage::ResetPicture(int newWidth, int newHeight) {
  // Rejects an out-of-range size with 1 and leaves the current picture untouched.
  if (newWidth <= 0 || newHeight <= 0 || newWidth > 4096 || newHeight > 4096) return 1;
  std::lock_guard picture(pictureLock_);
  // Lock order is picture lock, then "PaintMutex", the same order CopyBitmap and ShowFrameOfSlot
  // use.
  NamedMutexLock paint(*paintMutex_, 1000);
  const size_t pictureBytes = static_cast<size_t>(newWidth) * newHeight * 3;
  inputBuffer_.assign(INPUT_BUFFER_BYTES, 0);
  // Never smaller than OUTPUT_BUFFER_BYTES. For example, 640 x 480 x 3 = 921600 bytes.
  outputBuffer_.assign(std::max<size_t>(OUTPUT_BUFFER_BYTES, pictureBytes), 0);
  width_ = newWidth;
  height_ = newHeight;
  inputFormat_ = std::make_unique<media::BitmapInfoHeader>();
  inputFormat_->biWidth = newWidth;
  inputFormat_->biHeight = newHeight;
  inputFormat_->biCompression = media::kQ264Tag;
  outputFormat_ = std::make_unique<media::BitmapInfoHeader>();
  outputFormat_->biWidth = newWidth;
  outputFormat_->biHeight = newHeight;
  outputFormat_->biCompression = 0;
  outputFormat_->biSizeImage = OUTPUT_BUFFER_BYTES;
  decoder_ = std::make_unique<media::VideoDecoder>(decoderBlock_);
  const int opened = decoder_->Open(inputFormat_.get(), outputFormat_.get());
  decodeParams_ = media::DecompressParams{};
  decodeParams_.lpbiInput = inputFormat_.get();
  decodeParams_.lpbiOutput = outputFormat_.get();
  decodeParams_.lpOutput = outputBuffer_.data();
  // 24-bit rows padded to 4 bytes, bottom row first.
  const size_t stride = (static_cast<size_t>(newWidth) * 3 + 3) & ~size_t{3};
  dib_.assign(stride * newHeight, 0);
  // Only the decoder's Open result decides the return value.
  return opened == 0 ? 0 : 1;
}

int MyImage::Width() const {
  std::lock_guard picture(pictureLock_);
  return width_;
}

int MyImage::Height() const {
  std::lock_guard picture(pictureLock_);
  return height_;
}

std::vector<uint8_t> MyImage::CopyBitmap(int* w, int* h) {
  std::lock_guard picture(pictureLock_);
  NamedMutexLock paint(*paintMutex_, 1000);
  if (w) *w = width_;
  if (h) *h = height_;
  return dib_;
}

std::u16string MyImage::SnapshotPath() {
  std::lock_guard picture(pictureLock_);
  return snapshotPath_;
}

uint32_t MyImage::ClientExitCode() const {
  // 0 while no client thread was created.
  return clientThread_ ? clientThread_->GetExitCode() : 0;
}

void MyImage::ShutdownDvrSocket() {
  std::lock_guard lock(socketMutex_);
  // Set under socketMutex_, so no TakeMainSocket can slip in after this point.
  clearing_ = true;
  if (dvrSocket_ != INVALID_SOCKET_HANDLE) SocketShutdown(dvrSocket_);
  if (const SocketHandle s = connect.mainSocket.load(); s != INVALID_SOCKET_HANDLE) SocketShutdown(s);
}

SocketHandle MyImage::TakeMainSocket() {
  std::lock_guard lock(socketMutex_);
  // During clearing the socket stays in connect.mainSocket, where the destructor closes it.
  if (clearing_) return INVALID_SOCKET_HANDLE;
  // The handle moves out of connect into dvrSocket_, which CloseDvrSocket closes later.
  dvrSocket_ = connect.mainSocket.exchange(INVALID_SOCKET_HANDLE);
  return dvrSocket_;
}

void MyImage::CloseDvrSocket() {
  std::lock_guard lock(socketMutex_);
  if (dvrSocket_ != INVALID_SOCKET_HANDLE) {
    SocketShutdown(dvrSocket_);
    SocketClose(dvrSocket_);
    // Reset so a second call does nothing.
    dvrSocket_ = INVALID_SOCKET_HANDLE;
  }
}

}  // namespace pallux
