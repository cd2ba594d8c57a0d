// The live view's side of a DVR session: the camera list box, the camera
// selection (one camera or a multi-view), the focus cell and zoom, and the
// drawing of the picture. It holds the list-box state of the session and
// runs the layout rules of channel_layout.h on a MyImage.
//
// Window thread only. The session's threads never call it, except through
// SessionWindow::DrawPicture, which also runs on the window thread. Every
// session command it posts waits (bounded) in MyImage::PostUiCmd.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/draw.h"
#include "platform/window.h"
#include "session/channel_draw.h"
#include "session/channel_layout.h"

namespace pallux {

class MyImage;

// How long WaitThreadInit waits for the login, and how long it lets the
// recorder settle after the first camera status request.
constexpr uint32_t WAIT_LOGIN_MS = 20000;
constexpr uint32_t FIRST_VIEW_SETTLE_MS = 1000;
// The window command the list posts after adding the 17 to 32 view ("Prev Cam").
constexpr uint32_t PREV_CAM_COMMAND = 40358;
// How long a saved snapshot's path stays on the picture.
constexpr uint32_t SNAPSHOT_PATH_SHOWN_MS = 2000;

// The process-wide toggle of the cursor keys (only every second call moves).
extern uint32_t g_keyToggle;

class ChannelView {
 public:
  // `session` must outlive the view. `window` receives the posted "Prev
  // Cam" command; `combo` is the camera list box (may be null in tests: the
  // list then lives only in `entries`).
  ChannelView(MyImage* session, HWND window, HWND combo);

  // Rebuilds the list box from a fresh camera list: 1, or 0 when the
  // session is gone ("ImageMutex" closed) or the recorder lists no camera.
  int FillCameraList();
  // Waits for the login and shows the first view: 1 when the live view may
  // go on, 0 when it must close (login refused, shown as "LoginFailed";
  // client thread ended; login not over within WAIT_LOGIN_MS).
  int WaitThreadInit();
  // One step to the next or previous list entry, wrapping at both ends.
  void ChangeCamera(bool previous);
  void MoveCamera(bool previous, int32_t steps);
  // The user picked `entry` in the list box itself: show it.
  void ChooseEntry(int32_t entry);
  // Cursor key (0x25..0x28) in a multi-view: moves the focus cell.
  void SetIdx(uint32_t key);
  // Zooms into the focused camera or back to the multi-view.
  void FocusSet();
  // Draws the window content into `dc` over `client`; `listTop` is the top
  // of the list box. Called with the session's "PaintMutex" held or from
  // the paint handler (which takes it).
  void DrawPicture(Dc& dc, const RECT& client, int listTop);

  // The full-screen drawing flag (1 margins, 0 fill; the select key's
  // release turns 1 into 2, which also keeps the margins).
  uint32_t UiZoomInOutFlag = 1;

  int32_t listIndex() const { return listIndex_; }
  int32_t chancount() const { return chancount_; }
  int32_t savedListIndex() const { return savedListIndex_; }
  int32_t ViewKind() const;  // of the list index; -1 for one camera
  const std::u16string& caption() const { return caption_; }
  int32_t EntryCount() const;
  std::u16string EntryText(int32_t entry) const;
  int32_t Selection() const;

 private:
  CameraPresence Presence() const;
  int32_t CodeOf(int32_t entry) const;
  void Select(int32_t entry);
  void Step(bool previous, int32_t steps);
  void Show(int32_t entry);

  MyImage* session_;
  HWND window_;
  HWND combo_;
  int32_t listIndex_ = -1;
  int32_t chancount_ = 0;
  int32_t savedListIndex_ = -1;
  std::u16string caption_;
  std::unique_ptr<Dib> picture_;  // the session's bitmap, copied for drawing
  uint32_t snapshotShownSince_ = 0;
  bool snapshotShown_ = false;
};

}  // namespace pallux
