// The frame timer on the window thread: takes frames out of the ring at the
// pace of their time stamps, decodes them into the session's picture, takes
// a requested snapshot, and copies the picture into the bitmap.
#include <cstring>

#include "platform/text.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "session/my_image.h"
#include "session/snapshot.h"

namespace pallux {
namespace {

constexpr uint32_t SLACK_WIDE_MS = 66;  // 320-pixel pictures may run this far behind
constexpr uint32_t SLACK_MS = 33;
constexpr uint32_t PAINT_LOCK_MS = 5;
// A frame time this far from the pace (the recorder's clock was set) starts
// the pacing again from that frame instead of holding the ring.
constexpr uint64_t PACING_JUMP_MS = 10000;

uint64_t FrameTime100ns(const SYSTEMTIME& t) {
  FILETIME ft{};
  if (!SystemTimeToFileTime(t, &ft)) return 0;
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

void VideoTimerProc() {
  if (MyImage* s = g_pMyImage.load()) s->ShowNextFrame();
}

void MyImage::ShowNextFrame() {
  if (window_) window_->KeepScreenOn();
  if (m_bConnected.load() != 1) return;
  std::lock_guard picture(pictureLock_);
  const uint32_t slack = width_ == 320 ? SLACK_WIDE_MS : SLACK_MS;
  const uint32_t now = GetTickCount();
  const uint32_t elapsed = firstShown ? now - startTick : 0;

  const uint32_t read = ring->readCount.load();
  if (read == ring->writeCount.load(std::memory_order_acquire) || ring->streaming.load() != 1) return;
  // A camera with sound shows no video before its first audio block.
  if (audioStarted.load() != 2 && cameraAudio.load() != 0) return;

  const uint32_t slot = read % FRAME_SLOTS;
  const uint64_t frameTime = FrameTime100ns(ring->times[slot]);
  bool restart = firstShown == 0;
  if (!restart) {
    if (frameTime < firstFrameTime) {
      restart = true;  // the recorder's clock went back
    } else {
      const uint64_t offset = (frameTime - firstFrameTime) / 10000;
      if (offset > elapsed + PACING_JUMP_MS) {
        restart = true;
      } else if (offset > static_cast<uint64_t>(elapsed) + slack) {
        return;  // not due yet
      }
    }
  }
  if (restart) {
    startTick = now;
    firstFrameTime = frameTime;
    if (firstShown == 0 && window_) window_->Post(SESSION_WM_PAINT);
  }
  ShowFrameOfSlot(slot);
  firstShown = 1;
}

// pictureLock_ held.
void MyImage::ShowFrameOfSlot(uint32_t slot) {
  inputFormat_->biSizeImage = ring->sizes[slot];
  decodeParams_.lpInput = ring->slots[slot];
  decoder_->Decompress(&decodeParams_);
  ring->readCount.fetch_add(1, std::memory_order_release);
  if (SnapshotRequest.load() != 0) TakeSnapshot();

  NamedMutexLock paint(*paintMutex_, PAINT_LOCK_MS);
  if (!paint.Owned()) return;  // a busy painter: the copy waits for the next frame
  const size_t row = static_cast<size_t>(width_) * 3;
  const size_t stride = (row + 3) & ~size_t{3};
  for (int y = 0; y < height_; ++y) std::memcpy(dib_.data() + y * stride, outputBuffer_.data() + y * row, row);
  if (PictureShown.load() == 0) {
    PictureShown = 1;
    if (window_) window_->DrawPicture();
  }
}

// pictureLock_ held.
void MyImage::TakeSnapshot() {
  if (!jpegReady_.load() || !jpegEncoder_) return;
  uint32_t length = 0;
  if (!jpegEncoder_->Encode(outputBuffer_.data(), inputBuffer_.data(), inputBuffer_.size(), width_, height_,
                            &length)) {
    Trace("Snapshot: picture could not be encoded\n");
    SnapshotRequest = 0;
    return;
  }
  const std::string path = SaveSnapshot(siteName, inputBuffer_.data(), length);
  snapshotPath_ = Utf8ToWide(path).substr(0, SNAPSHOT_PATH_CHARS - 1);
  SnapshotRequest = 0;
  SnapshotDone = 1;
}

}  // namespace pallux
