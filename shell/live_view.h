// The live view: modal dialog 102 that owns one live session while it is
// open. It creates the session, runs the connect step and the DVR start,
// turns menu commands and keys into session operations, shows what the
// session's threads post to it, and disconnects and deletes the session when
// it closes.
//
// UI thread, except the SessionWindow operations that say "any thread".
// Only DVRs are served; a video server's greeting is refused as a failed
// connection.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/window.h"
#include "session/session_window.h"
#include "shell/live_view_keys.h"
#include "shell/shell_state.h"

namespace pallux {

class MyImage;
class ChannelView;

// What the opening asks of the outside world; tests replace it.
struct LiveViewHooks {
  // Brings the data connection up; false when it cannot (each call is one
  // attempt, the view makes two). Loopback and a network that is up pass.
  std::function<bool()> ensureNetwork = [] { return true; };
};

class LiveView final : public SessionWindow {
 public:
  LiveView(ShellState& state, LiveViewHooks hooks);
  ~LiveView() override;
  LiveView(const LiveView&) = delete;
  LiveView& operator=(const LiveView&) = delete;

  // Runs dialog 102 above `owner` until it closes; returns the dialog result.
  intptr_t Run(HWND owner);

  // ---- SessionWindow ----
  void Post(uint32_t message) override;                                          // any thread
  void StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) override;  // any thread
  void StopFrameTimer() override;                                                // any thread
  void ShowMessage(const std::u16string& text) override;                         // any thread
  void DrawPicture() override;  // window thread, session's picture lock held: asks for a paint
  void KeepScreenOn() override;

  // For tests: the session and its layout while the view is open (null
  // otherwise), and the dialog.
  MyImage* Session() const { return session_.get(); }
  ChannelView* Channel() const { return channel_.get(); }
  HWND Window() const { return hwnd_.load(); }
  bool DisconnectShown() const { return disconnectShown_; }

 private:
  intptr_t Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnInitDialog(HWND hwnd);
  void ConnectDvr(HWND hwnd);
  void OnCommand(HWND hwnd, uint32_t id);
  bool OnKeyDown(HWND hwnd, UINT key);
  bool OnKeyUp(HWND hwnd, UINT key);
  void OnPaint(HWND hwnd);
  void RefreshMenus(HWND hwnd);
  void ToggleStatusScreen(HWND hwnd);
  void ResetServerInfo(HWND hwnd);
  void ListAll(HWND hwnd);
  void DrawCentered(HWND hwnd, const std::u16string& text);
  void CloseSession();
  void Fail(HWND hwnd, const char16_t* text);

  ShellState& state_;
  LiveViewHooks hooks_;
  std::atomic<HWND> hwnd_{nullptr};
  // The camera's sound; declared before the session, which feeds it until it ends.
  std::unique_ptr<AudioSink> audio_;
  std::unique_ptr<MyImage> session_;
  std::unique_ptr<ChannelView> channel_;
  SelectKey selectKey_;
  bool disconnectShown_ = false;
  bool clearBackground_ = true;

  // Handed over from the session's threads to the window thread.
  std::mutex handOverMutex_;
  std::function<void()> frameTick_;
  uint32_t frameElapseMs_ = 0;
  std::u16string pendingMessage_;
};

// The seam of the main window: the live view for the connection values.
void RunLiveView(HWND owner, ShellState& state, LiveViewHooks hooks = {});

}  // namespace pallux
