/*
 * Runs the live view dialog around a MyImage session, a ChannelView and a WaveSink. The session's
 * threads reach the window only through the SessionWindow methods. These methods drop out when
 * hwnd_ is null, put data for the window thread under handOverMutex_, and post a message for Proc
 * to act on. OnInitDialog records the connection in the history files, places the controls, checks
 * the network and connects. Commands and keys then go to the session and the channel view.
 * CloseSession clears hwnd_ before waiting for the threads, so nothing they report afterwards
 * reaches the window.
 */
#include "shell/live_view.h"

#include <cstdio>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/draw.h"
#include "platform/menubar.h"
#include "platform/named_mutex.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "session/channel_draw.h"
#include "session/channel_view.h"
#include "session/my_image.h"
#include "session/wave_sink.h"
#include "shell/connect_history.h"
#include "shell/live_view_menu.h"
#include "shell/live_view_resources.h"

namespace pallux {

namespace {

// Hand-over messages from the session's threads to the window thread.
constexpr UINT WM_LIVE_START_TIMER = WM_USER + 16;
constexpr UINT WM_LIVE_STOP_TIMER = WM_USER + 17;
constexpr UINT WM_LIVE_SHOW_MESSAGE = WM_USER + 18;

// The network hook is tried up to this many times, stopping at the first success.
constexpr int kNetworkAttempts = 2;
// A paint waits this long for "PaintMutex"; if the wait fails, that frame is not drawn.
constexpr uint32_t kPaintLockMs = 1000;

DialogTemplate LiveTemplate() {
  DialogTemplate t;
  t.id = IDD_LIVE;
  t.title = u"Live View";
  // Placed at the bottom corners when the dialog opens, keeping these sizes.
  t.items = {
      {IDC_CAMERA_LIST, ControlKind::ComboBox, u"", {0, 0, 140, 16}},
      {IDC_CAMERA_LABEL, ControlKind::Static, u"Camera", {0, 0, 50, 14}},
  };
  return t;
}

HMENU ControlMenu(HWND hwnd) { return GetSoftKeyMenu(hwnd, IDM_LIVE_CONTROL); }

}  // namespace

LiveView::LiveView(ShellState& state, LiveViewHooks hooks) : state_(state), hooks_(std::move(hooks)) {}

// Stops the session's threads before the members they use are destroyed.
LiveView::~LiveView() { CloseSession(); }

intptr_t LiveView::Run(HWND owner) {
  // The procedure captures this, so the view must outlive the modal run, as it does on
  // RunLiveView's stack.
  return DialogBox(LiveTemplate(), owner, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Proc(h, m, w, l); });
}

// ---- SessionWindow ----------------------------------------------------------

void LiveView::Post(uint32_t message) {
  // hwnd_ is null before the dialog opens and after CloseSession, and posts made then are dropped.
  HWND hwnd = hwnd_.load();
  if (!hwnd) return;
  // A paint request becomes an invalidation, so the frame is drawn by OnPaint instead of a posted
  // message.
  if (message == SESSION_WM_PAINT)
    InvalidateRect(hwnd);
  else
    PostMessage(hwnd, message, 0, 0);
}

// The tick and its period are stored under the lock, and the window thread creates the timer when
// WM_LIVE_START_TIMER arrives.
void LiveView::StartFrameTimer(uint32_t elapseMs, std::function<void()> tick) {
  {
    std::lock_guard<std::mutex> lock(handOverMutex_);
    frameTick_ = std::move(tick);
    frameElapseMs_ = elapseMs;
  }
  if (HWND hwnd = hwnd_.load()) PostMessage(hwnd, WM_LIVE_START_TIMER, 0, 0);
}

void LiveView::StopFrameTimer() {
  if (HWND hwnd = hwnd_.load()) PostMessage(hwnd, WM_LIVE_STOP_TIMER, 0, 0);
}

// Only the latest unshown text is kept: a second call before the window thread runs replaces the
// first.
void LiveView::ShowMessage(const std::u16string& text) {
  {
    std::lock_guard<std::mutex> lock(handOverMutex_);
    pendingMessage_ = text;
  }
  if (HWND hwnd = hwnd_.load()) PostMessage(hwnd, WM_LIVE_SHOW_MESSAGE, 0, 0);
}

void LiveView::DrawPicture() {
  // The session calls this with its picture lock held, so the bitmap is
  // read by the paint that follows, not here.
  if (HWND hwnd = hwnd_.load()) InvalidateRect(hwnd);
}

void LiveView::KeepScreenOn() { SystemIdleTimerReset(); }

// ---- Opening ----------------------------------------------------------------

void LiveView::OnInitDialog(HWND hwnd) {
  if (!CreateMenuBar(hwnd, LiveViewMenuBar())) Trace("[SmartPhone] menu bar %d not created\n", IDR_LIVE_MENUBAR);
  // A session that already exists is kept, so a repeated WM_INITDIALOG does not connect twice.
  if (session_) return;

  // Set before the session exists, so the session's first reports can reach the window.
  hwnd_ = hwnd;
  Trace("[SmartPhone] live view %d: %s:%s\n", IDD_LIVE, WideToUtf8(state_.values.host).c_str(),
        WideToUtf8(state_.values.port).c_str());
  // The sink is created first because the session is given its pointer.
  audio_ = std::make_unique<WaveSink>();
  session_ = std::make_unique<MyImage>(state_.decoderBlock.get(), this, audio_.get());
  const ConnectValues& v = state_.values;
  session_->SetLoginInfo(v.host, v.port, v.user, v.password, v.path, false);
  const HistoryEntry entry{v.host, v.port, v.user, v.password, v.path};
  // The connection is recorded before the network check and the connect, so a failed attempt is
  // saved to the history too.
  SaveLastConnection(entry, false);
  state_.history.SaveHistory(entry);

  // The camera list at the bottom right, its label at the bottom left.
  HWND combo = GetDlgItem(hwnd, IDC_CAMERA_LIST);
  HWND label = GetDlgItem(hwnd, IDC_CAMERA_LABEL);
  RECT client, c, l;
  // With a 240 by 268 client and a combo measuring 140 by 16, the combo moves to (100, 252) and
  // keeps its size.
  if (GetClientRect(hwnd, &client) && GetWindowRect(combo, &c) && GetWindowRect(label, &l)) {
    const int cw = c.right - c.left, ch = c.bottom - c.top, lw = l.right - l.left, lh = l.bottom - l.top;
    MoveWindow(combo, client.right - cw, client.bottom - ch, cw, ch);
    MoveWindow(label, 0, client.bottom - lh, lw, lh);
  }
  channel_ = std::make_unique<ChannelView>(session_.get(), hwnd, combo);

  bool network = false;
  for (int i = 0; i < kNetworkAttempts && !network; ++i) network = hooks_.ensureNetwork();
  if (!network) {
    MessageBox(hwnd, u"Network Unavailable", u"", MB_OK);
    // The close is posted rather than done at once, so it runs after initialisation returns.
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    state_.history.m_bSelected = false;
    return;
  }
  SetCursor(CursorKind::Wait);
  ConnectDvr(hwnd);
  SetCursor(CursorKind::Arrow);
  state_.history.m_bSelected = false;  // the Load choice is used once
}

void LiveView::Fail(HWND hwnd, const char16_t* text) {
  MessageBox(hwnd, text, u"", MB_OK);
  PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void LiveView::ConnectDvr(HWND hwnd) {
  if (session_->Connect() == 1) {
    // A logged-in video server: its live view is not served here.
    Trace("[SmartPhone] video server live view not available\n");
    Fail(hwnd, u"Connect Failed");
    return;
  }
  const int32_t error = session_->connect.errorCode;
  const uint32_t sync = session_->connect.identify.sync;
  // Error codes are tested before the identify word; only a DVR identify with none of these errors
  // goes on to start the client.
  if (error == VS_ERR_CONNECT || error == VS_ERR_NO_SOCKET) return Fail(hwnd, u"Connect Failed");
  if (error == VS_ERR_LOGIN) return Fail(hwnd, u"Login Failed");
  if (sync == IDENTIFY_TOO_MANY_USERS) return Fail(hwnd, u"Too Many Users");
  if (sync != IDENTIFY_DVR) return Fail(hwnd, u"Connect Failed");

  // A thread that does not start is only traced; WaitThreadInit below decides whether the view
  // stays open.
  if (session_->StartDvr() == 0) Trace("[SmartPhone] client thread not started\n");
  if (channel_->WaitThreadInit())
    PostMessage(hwnd, WM_LIVE_REFRESH_MENUS, 0, 0);
  else
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

// ---- Commands -----------------------------------------------------------------

void LiveView::OnCommand(HWND hwnd, uint32_t id) {
  MyImage* s = session_.get();
  // Stop is handled even without a session.
  if (id == IDM_LIVE_STOP) {
    CloseSession();
    EndDialog(hwnd, IDOK);
    return;
  }
  if (!s) return;
  const int preset = PresetIndexOf(id);
  if (id >= IDM_OUTPUT_FIRST && id <= IDM_OUTPUT_LAST) {
    // An id inside module m's run of IO_OUTPUTS_PER_MODULE ids triggers module m + 1:
    // kOutputStart[2] + 1 gives OnTriggerIo(3, 1).
    for (int m = 7; m >= 0; --m) {
      if (id >= kOutputStart[m] && id < kOutputStart[m] + IO_OUTPUTS_PER_MODULE) {
        s->OnTriggerIo(m + 1, static_cast<int>(id - kOutputStart[m]));
        return;
      }
    }
  }
  switch (id) {
    case IDM_HIGH_QUALITY: s->OnHighQuality(); return;
    case IDM_MID_QUALITY: s->OnMiddleQuality(); return;
    case IDM_LOW_QUALITY: s->OnLowQuality(); return;
    case IDM_ROTATE: s->OnRotate(); return;
    case IDM_SNAPSHOT: s->RequestSnapshot(); return;
    case IDM_FULL_SCREEN:
      // Toggles between 0 and 1; the background is cleared so the next paint does not leave the
      // previous picture's edges.
      channel_->UiZoomInOutFlag = channel_->UiZoomInOutFlag == 0 ? 1 : 0;
      clearBackground_ = true;
      InvalidateRect(hwnd);
      return;
    case IDM_CIF: s->OnCif(); return;
    case IDM_QCIF: s->OnQcif(); return;
    case IDM_RECORD_START: s->OnRecordStart(); return;
    case IDM_RECORD_STOP: s->OnRecordStop(); return;
    case IDM_RECORD_START_ALL: s->OnRecordStartAll(); return;
    case IDM_RECORD_STOP_ALL: s->OnRecordStopAll(); return;
    case IDM_NEXT_CAM:
    case IDM_PREV_CAM:
      // The status screen is closed before the camera changes.
      ResetServerInfo(hwnd);
      channel_->ChangeCamera(id == IDM_PREV_CAM);
      RefreshMenus(hwnd);
      return;
    case IDM_LIST_ALL:
      ResetServerInfo(hwnd);
      ListAll(hwnd);
      // Posted, so the menus are rebuilt after the modal list has gone.
      PostMessage(hwnd, WM_LIVE_REFRESH_MENUS, 0, 0);
      return;
    case IDM_SERVER_INFO: ToggleStatusScreen(hwnd); return;
    default: break;
  }
  // PTZ entries: the session's PTZ actions serve them once they exist.
  const bool ptz = preset >= 0 || (id >= IDM_SPEED_STEP1 && id <= IDM_SPEED_STEP5) ||
                   (id >= IDM_PTZ_UP && id <= IDM_ZOOM_OUT) || id == IDM_PTZ_AUTO || id == IDM_PTZ_HOME;
  if (ptz) {
    Trace("[SmartPhone] PTZ command %u (preset %d) not served yet\n", id, preset);
    return;
  }
  // Ids that no branch takes are only traced.
  Trace("iMsg:%d-wParam:%d-lParam:%d\n", static_cast<int>(WM_COMMAND), static_cast<int>(id), 0);
}

void LiveView::ToggleStatusScreen(HWND hwnd) {
  // Zero means the status screen is off. Turning it on changes the menu text and asks the session
  // for camera status.
  if (session_->infoView.load() == 0) {
    session_->infoView = INFO_VIEW_REQUESTED;
    SetServerInfoText(ControlMenu(hwnd), true);
    session_->RequestCameraStatus();
  } else {
    SetServerInfoText(ControlMenu(hwnd), false);
    session_->infoView = INFO_VIEW_OFF;
    clearBackground_ = true;
  }
  InvalidateRect(hwnd);
}

void LiveView::ResetServerInfo(HWND hwnd) {
  // Nothing to undo when the status screen is already off.
  if (session_->infoView.load() == 0) return;
  SetServerInfoText(ControlMenu(hwnd), false);
  session_->infoView = INFO_VIEW_OFF;
  clearBackground_ = true;
}

void LiveView::ListAll(HWND hwnd) {
  // Read before the modal list opens; the list procedure fills and selects from these values.
  const int32_t count = channel_->EntryCount();
  const int32_t current = channel_->Selection();
  DialogTemplate t;
  t.id = IDD_CAMERA_LIST;
  t.title = u"Camera List";
  t.items = {{IDC_CAMERA_LIST_BOX, ControlKind::ListBox, u"", {0, 0, 240, 320}}};
  // Stays -1 when the list is cancelled; a camera moves only when ShorterWay returns steps above
  // zero.
  int32_t chosen = -1;
  DialogBox(t, hwnd, [&](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> intptr_t {
    if (msg == WM_INITDIALOG) {
      CreateMenuBar(dlg, {110, IDM_CAMERA_LIST_CANCEL, u"Cancel", IDM_CAMERA_LIST_SELECT, u"Select", {}});
      HWND list = GetDlgItem(dlg, IDC_CAMERA_LIST_BOX);
      for (int32_t i = 0; i < count; ++i) ListBox_AddString(list, channel_->EntryText(i));
      ListBox_SetCurSel(list, current);
      return 1;
    }
    if (msg == WM_COMMAND) {
      const uint16_t id = LOWORD(wParam);
      if (id == IDM_CAMERA_LIST_SELECT || (id == IDC_CAMERA_LIST_BOX && HIWORD(wParam) == LBN_DBLCLK)) {
        chosen = ListBox_GetCurSel(GetDlgItem(dlg, IDC_CAMERA_LIST_BOX));
        EndDialog(dlg, IDOK);
        return 1;
      }
      if (id == IDM_CAMERA_LIST_CANCEL) {
        EndDialog(dlg, IDCANCEL);
        return 1;
      }
    }
    return 0;
  });
  const CameraMove move = ShorterWay(count, current, chosen);
  // session_ is checked again because the session can be closed while the modal list is open.
  if (session_ && move.steps > 0) channel_->MoveCamera(move.previous, move.steps);
}

void LiveView::RefreshMenus(HWND hwnd) {
  if (!session_) return;
  LiveMenuInputs in;
  in.dvr = session_->connect.identify.sync == IDENTIFY_DVR;
  in.currentCamera = session_->CurrentCamera.load();
  in.cameraPtz = session_->CameraPtz.load() != 0;
  in.ptzMenuMask = session_->PtzMenuBitMask.load();
  // A DVR reports its preset count in the camera record's last word.
  in.presetCount = static_cast<int32_t>(session_->cameraOption.load());
  in.modules = &session_->ioModules;
  RefreshLiveMenus(ControlMenu(hwnd), in);
}

// ---- Keys -------------------------------------------------------------------

bool LiveView::OnKeyDown(HWND hwnd, UINT key) {
  if (!session_) return false;
  if (key == VK_RETURN || key == VK_ACTION) {
    // The timer starts only on the first press, so auto-repeated key-downs do not restart it.
    if (selectKey_.pressTick() == 0) SetTimer(hwnd, SELECT_KEY_TIMER_ID, SELECT_KEY_TIMER_MS);
    if (selectKey_.OnPress(GetTickCount())) session_->heldKeyMask = HELD_HOME;
    return true;
  }
  if (key >= VK_LEFT && key <= VK_DOWN) {
    // Down sets its bit before moving the focus, the others after.
    if (key == VK_DOWN) session_->heldKeyMask = HeldMaskOfKey(key);
    channel_->SetIdx(key);
    if (key != VK_DOWN) session_->heldKeyMask = HeldMaskOfKey(key);
    // An arrow key cancels a pending select-key press.
    selectKey_.Clear();
    InvalidateRect(hwnd);
    return true;
  }
  if (key == '1' || key == '3' || key == '4' || key == '6') {
    session_->heldKeyMask = HeldMaskOfKey(key);
    return true;
  }
  // 7 and 9 are taken on key down, but the camera changes on key up.
  return key == '7' || key == '9';
}

bool LiveView::OnKeyUp(HWND hwnd, UINT key) {
  if (!session_) return false;
  if (key == VK_RETURN || key == VK_ACTION) {
    KillTimer(hwnd, SELECT_KEY_TIMER_ID);
    // Cleared only if Home is still the held key, so another key's mask is not wiped.
    if (session_->heldKeyMask.load() == HELD_HOME) session_->heldKeyMask = 0;
    // OnRelease can flip the zoom flag through this pointer; when it returns true, the focus is
    // reset and the background cleared.
    if (selectKey_.OnRelease(GetTickCount(), &channel_->UiZoomInOutFlag)) {
      channel_->FocusSet();
      clearBackground_ = true;
      InvalidateRect(hwnd);
    }
    return true;
  }
  if ((key >= VK_LEFT && key <= VK_DOWN) || key == '1' || key == '3' || key == '4' || key == '6') {
    session_->heldKeyMask = 0;
    return true;
  }
  if (key == '7' || key == '9') {
    session_->heldKeyMask = 0;
    // 7 moves to the previous camera and 9 to the next, matching IDM_PREV_CAM and IDM_NEXT_CAM.
    channel_->ChangeCamera(key == '7');
    RefreshMenus(hwnd);
    return true;
  }
  return false;
}

// ---- Painting and messages -------------------------------------------------------

void LiveView::OnPaint(HWND hwnd) {
  auto dc = GetDC(hwnd);
  RECT client;
  if (!dc || !GetClientRect(hwnd, &client)) return;
  if (!session_ || !channel_) {
    dc->FillRect(client, GetSysColor(COLOR_WINDOW));
    return;
  }
  if (clearBackground_) {
    dc->FillRect(client, GetSysColor(COLOR_WINDOW));
    clearBackground_ = false;
  }
  RECT list;
  GetWindowRect(GetDlgItem(hwnd, IDC_CAMERA_LIST), &list);
  // The same named mutex can be held by the session's drawing. When the bounded wait fails, the
  // frame is skipped until the next invalidation.
  std::shared_ptr<NamedMutex> paint = NamedMutex::Open("PaintMutex");
  NamedMutexLock lock(*paint, kPaintLockMs);
  if (lock.Owned()) channel_->DrawPicture(*dc, client, list.top);
}

void LiveView::DrawCentered(HWND hwnd, const std::u16string& text) {
  auto dc = GetDC(hwnd);
  RECT client;
  if (!dc || !GetClientRect(hwnd, &client)) return;
  dc->FillRect(client, GetSysColor(COLOR_WINDOW));
  DrawCenteredText(*dc, client, text);
}

void LiveView::CloseSession() {
  if (!session_) return;
  // What the threads report while they are being stopped is not shown.
  hwnd_ = nullptr;
  // The threads are waited for before the channel view and the session are freed; the channel view
  // goes first because it holds the session's pointer.
  session_->WaitThreadClear();
  channel_.reset();
  session_.reset();
}

intptr_t LiveView::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: OnInitDialog(hwnd); return 1;
    case WM_COMMAND:
      // Combo notifications arrive with the list's id and act only on CBN_SELENDOK; every other
      // WM_COMMAND goes to OnCommand.
      if (LOWORD(wParam) == IDC_CAMERA_LIST) {
        // A camera picked in the list box itself.
        if (HIWORD(wParam) == CBN_SELENDOK && channel_) {
          ResetServerInfo(hwnd);
          channel_->ChooseEntry(channel_->Selection());
          RefreshMenus(hwnd);
        }
        return 1;
      }
      OnCommand(hwnd, LOWORD(wParam));
      return 1;
    case WM_KEYDOWN: return OnKeyDown(hwnd, static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_KEYUP: return OnKeyUp(hwnd, static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_PAINT: OnPaint(hwnd); return 1;
    case WM_TIMER:
      // A select key held past the timer's check sets the Home mask.
      if (wParam == SELECT_KEY_TIMER_ID && session_ && selectKey_.OnTimer(GetTickCount()))
        session_->heldKeyMask = HELD_HOME;
      return 1;
    case WM_LIVE_REFRESH_MENUS: RefreshMenus(hwnd); return 1;
    case WM_LIVE_VIDEO_LOST: DrawCentered(hwnd, u"Video Lost"); return 1;
    case WM_LIVE_BAD_RESOLUTION: DrawCentered(hwnd, u"Error!!  Please Setup Resolution"); return 1;
    case WM_LIVE_COUNTERS:
      if (session_) {
        char text[32];
        // Two zero-padded ten-digit numbers: a byte count of 1234 and camera 2 show as "0000001234
        // 0000000002".
        std::snprintf(text, sizeof text, "%010d %010d", static_cast<int>(session_->byteCount.load()),
                      static_cast<int>(session_->CurrentCamera.load()));
        DrawCentered(hwnd, Utf8ToWide(text));
      }
      return 1;
    case WM_LIVE_CLOSE:
      // The flag shows the box once even when several close messages are queued.
      if (!disconnectShown_) {
        disconnectShown_ = true;
        MessageBox(hwnd, u"Disconnect", u"", MB_OK);
        CloseSession();
        EndDialog(hwnd, IDOK);
      }
      return 1;
    case WM_LIVE_START_TIMER: {
      std::function<void()> tick;
      uint32_t elapse = 0;
      {
        // Copied under the lock, so a later StartFrameTimer cannot change the function the new
        // timer calls.
        std::lock_guard<std::mutex> lock(handOverMutex_);
        tick = frameTick_;
        elapse = frameElapseMs_;
      }
      if (tick && session_) SetTimer(hwnd, FRAME_TIMER_ID, elapse, [tick](HWND, UINT) { tick(); });
      return 1;
    }
    case WM_LIVE_STOP_TIMER: KillTimer(hwnd, FRAME_TIMER_ID); return 1;
    case WM_LIVE_SHOW_MESSAGE: {
      std::u16string text;
      {
        std::lock_guard<std::mutex> lock(handOverMutex_);
        // Swapping empties the pending text, so each text is shown once.
        text.swap(pendingMessage_);
      }
      if (!text.empty()) MessageBox(hwnd, text, u"", MB_OK);
      return 1;
    }
    case WM_CLOSE:
      CloseSession();
      // Ends with IDCANCEL, where Stop and Disconnect end with IDOK.
      EndDialog(hwnd, IDCANCEL);
      return 1;
    case WM_DESTROY:
      // Both timers are killed and the session closed here too; CloseSession returns at once when
      // the session is already gone.
      KillTimer(hwnd, FRAME_TIMER_ID);
      KillTimer(hwnd, SELECT_KEY_TIMER_ID);
      CloseSession();
      return 1;
    default: return 0;
  }
}

void RunLiveView(HWND owner, ShellState& state, LiveViewHooks hooks) {
  // The view lives for the whole modal run; its destructor closes the session once the dialog
  // ends.
  LiveView view(state, std::move(hooks));
  view.Run(owner);
}

}  // namespace pallux
