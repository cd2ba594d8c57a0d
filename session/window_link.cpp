/*
 * Bridges the session's client thread and the live view's window. Calls from any thread either
 * post a plain message or post the registered link message with a code in wParam. OnMessage then
 * does the timer and message-box work on the UI thread. The tick callback, the interval and the
 * pending text are shared under mutex_: StartFrameTimer stores them before posting, and OnMessage
 * copies them out before acting. A text kept by ShowMessage is shown only when a close is later
 * sent through Post.
 */
#include "session/window_link.h"

#include "platform/app.h"

namespace pallux {
namespace {

// wParam of the link's registered message.
constexpr WPARAM LINK_START_TIMER = 1;
constexpr WPARAM LINK_STOP_TIMER = 2;
constexpr WPARAM LINK_FORWARD = 3;  // lParam: the message to hand on

}  // namespace

WindowLink::WindowLink(HWND view)
    : view_(view), uiThread_(std::this_thread::get_id()), linkMessage_(RegisterWindowMessage(u"PalluxSessionLink")) {}

WindowLink::~WindowLink() {
  // On any other thread the destructor leaves the timer alone.
  if (OnUiThread()) KillTimer(view_, FRAME_TIMER_ID);
}

void WindowLink::Post(uint32_t message) {
  // A close goes through the link so that a message box kept for it is
  // shown first, on the UI thread.
  if (message == SESSION_WM_CLOSE) {
    // The close message travels in lParam and is reposted by OnMessage once the box is dismissed.
    PostMessage(view_, linkMessage_, LINK_FORWARD, static_cast<LPARAM>(message));
  } else {
    PostMessage(view_, message, 0, 0);
  }
}

void WindowLink::StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) {
  {
    std::lock_guard lock(mutex_);
    tick_ = std::move(tick);
    elapseMs_ = elapseMs;
  }
  PostMessage(view_, linkMessage_, LINK_START_TIMER, 0);
}

void WindowLink::StopFrameTimer() {
  // Killed directly on the UI thread; from other threads the kill is posted, so it runs after any
  // start still queued.
  if (OnUiThread()) {
    KillTimer(view_, FRAME_TIMER_ID);
  } else {
    PostMessage(view_, linkMessage_, LINK_STOP_TIMER, 0);
  }
}

void WindowLink::ShowMessage(const std::u16string& text) {
  std::lock_guard lock(mutex_);
  pendingText_ = text;
}

void WindowLink::DrawPicture() { InvalidateRect(view_); }

void WindowLink::KeepScreenOn() { SystemIdleTimerReset(); }

bool WindowLink::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != linkMessage_ || hwnd != view_) return false;
  switch (wParam) {
    case LINK_START_TIMER: {
      std::function<void()> tick;
      uint32_t elapse = 0;
      {
        std::lock_guard lock(mutex_);
        // The timer lambda keeps its own copy, so a later StartFrameTimer changes nothing until
        // its own message arrives.
        tick = tick_;
        elapse = elapseMs_;
      }
      if (tick) SetTimer(view_, FRAME_TIMER_ID, elapse, [tick](HWND, UINT) { tick(); });
      break;
    }
    case LINK_STOP_TIMER:
      KillTimer(view_, FRAME_TIMER_ID);
      break;
    case LINK_FORWARD: {
      std::u16string text;
      {
        std::lock_guard lock(mutex_);
        // Swapping empties pendingText_, so each text is shown at most once.
        text.swap(pendingText_);
      }
      if (!text.empty()) MessageBox(view_, text, u"", MB_OK);
      PostMessage(view_, static_cast<UINT>(lParam), 0, 0);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace pallux
