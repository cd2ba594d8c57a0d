// The session's window side over the window layer. Messages go to the live
// view's window; what must run on the UI thread (the frame timer, the
// message box before the view closes) is posted to the view as a registered
// message, which the view's procedure hands to OnMessage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window.h"
#include "session/session_window.h"

namespace pallux {

class WindowLink : public SessionWindow {
 public:
  // UI thread. `view` is the live view's window.
  explicit WindowLink(HWND view);
  ~WindowLink() override;

  // Any thread.
  void Post(uint32_t message) override;
  void StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) override;
  void StopFrameTimer() override;
  // Kept until the WM_CLOSE that follows it is posted; shown on the UI
  // thread just before the view receives that WM_CLOSE.
  void ShowMessage(const std::u16string& text) override;
  void DrawPicture() override;
  void KeepScreenOn() override;

  // UI thread: the view's procedure calls this first; true when the message
  // was the link's (the procedure then returns 0).
  bool OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }

  HWND view_;
  std::thread::id uiThread_;
  UINT linkMessage_;
  std::mutex mutex_;
  std::function<void()> tick_;
  uint32_t elapseMs_ = 0;
  std::u16string pendingText_;
};

}  // namespace pallux
