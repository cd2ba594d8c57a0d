// What the live session needs from the window that owns it, and from the
// sound output: posting messages, the frame timer, the message box of an
// ended client thread, drawing, and the decoded audio blocks.
//
// The live view implements SessionWindow over the window layer; tests
// implement it with a thread of their own standing in for the window thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pallux {

constexpr uint32_t SESSION_WM_PAINT = 0x000F;
constexpr uint32_t SESSION_WM_CLOSE = 0x0010;
constexpr uint32_t FRAME_TIMER_ID = 1;
constexpr uint32_t FRAME_TIMER_MS = 33;

class SessionWindow {
 public:
  virtual ~SessionWindow() = default;
  // Any thread: queue a message (WM_PAINT, WM_CLOSE) for the window.
  virtual void Post(uint32_t message) = 0;
  // Any thread: start (or restart) the window's timer `FRAME_TIMER_ID` every
  // `elapseMs`; `tick` then runs on the window thread at each period until
  // StopFrameTimer. The session's tick is VideoTimerProc.
  virtual void StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) = 0;
  virtual void StopFrameTimer() = 0;
  // Client thread, when it ends with an error: shows the text (a box with no
  // caption and one OK button); the session posts WM_CLOSE afterwards.
  virtual void ShowMessage(const std::u16string& text) = 0;
  // Window thread, "PaintMutex" held: the first picture of a stream is in
  // the session's bitmap and the window should draw it.
  virtual void DrawPicture() {}
  // Window thread: keeps the screen saver off while video plays.
  virtual void KeepScreenOn() {}
};

// Decoded DVR audio: 16-bit mono PCM at 8000 samples a second, in blocks of
// 2000 samples. Client thread.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void PutBlock(const int16_t* samples, size_t count) = 0;
  // The stream stopped: queued sound may finish, nothing more is queued.
  virtual void Stop() = 0;
  // After the stream's exit step: the device is closed; the next stream
  // starts again from nothing.
  virtual void End() {}
};

}  // namespace pallux
