/*
 * Drives the live view's camera list box on top of the pure layout functions. It reads the
 * session's camera list, version and multi-display bits, asks those functions for view codes,
 * focus cells and zoom results, and writes the outcome into the list box and the session. Select
 * keeps the box selection, listIndex_ and the session's listCameraCount and listSelection in step.
 * The focus cell in session_->grid is shared with the client thread and is read and written only
 * under gridMutex. FillCameraList sets chancount_, the boundary between camera entries and
 * multi-view entries, so it has to run before the other methods give sensible codes.
 */
#include "session/channel_view.h"

#include <cstring>

#include "dvr/camera_list.h"
#include "platform/controls.h"
#include "platform/named_mutex.h"
#include "platform/text.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "session/my_image.h"

namespace pallux {

// pallux::SetIdx flips this on every call. Because it is global, every view in the process shares
// the half-step state.
uint32_t g_keyToggle = 0;

namespace {
// Camera names and captions longer than this many UTF-16 units are cut to it.
constexpr size_t kCaptionChars = 80;
}

ChannelView::ChannelView(MyImage* session, HWND window, HWND combo)
    : session_(session), window_(window), combo_(combo) {}

// Only the first 64 list positions fit in the mask. count keeps the list's full count, and Has
// refuses indexes of 64 and above.
CameraPresence ChannelView::Presence() const {
  const CameraList& list = session_->Cameras();
  CameraPresence p;
  p.count = list.Count();
  for (uint32_t i = 0; i < p.count && i < 64; ++i)
    if (list.Present(i)) p.present |= 1ull << i;
  return p;
}

// Version and multi-display bits are read fresh on each call. chancount_ comes from the last
// FillCameraList.
int32_t ChannelView::CodeOf(int32_t entry) const {
  return CameraNumberOf(Presence(), session_->m_SVRVersionNumber.load(), session_->m_multich.load(), chancount_,
                        entry);
}

int32_t ChannelView::ViewKind() const {
  return ViewKindOfEntry(session_->m_multich.load(), chancount_, listIndex_);
}

int32_t ChannelView::EntryCount() const { return ComboBox_GetCount(combo_); }
std::u16string ChannelView::EntryText(int32_t entry) const { return ComboBox_GetLBText(combo_, entry); }
int32_t ChannelView::Selection() const { return ComboBox_GetCurSel(combo_); }

// The list box selection, the list index and what the client thread reads
// to narrow the live mask, all at once.
void ChannelView::Select(int32_t entry) {
  ComboBox_SetCurSel(combo_, entry);
  listIndex_ = ComboBox_GetCurSel(combo_);
  session_->listCameraCount = chancount_;
  session_->listSelection = listIndex_;
}

int ChannelView::FillCameraList() {
  // When the session's named mutex is gone, this returns 0 and leaves the list untouched.
  if (!NamedMutex::Exists("ImageMutex")) return 0;
  // The old selection is kept across the reset so that it can be restored if it is still in range.
  const int32_t selected = ComboBox_GetCurSel(combo_);
  ComboBox_ResetContent(combo_);
  session_->RequestCameraList();
  const CameraList& list = session_->Cameras();
  bool any = false;
  for (uint32_t i = 0; i < list.Count(); ++i) {
    // Absent cameras get no entry, so entry numbers differ from camera indexes. With present bits
    // 0b1011, entries 0, 1 and 2 show cameras 0, 1 and 3.
    if (!list.Present(i)) continue;
    any = true;
    std::u16string name = AnsiToWide(list.Name(i));
    if (name.size() > kCaptionChars) name.resize(kCaptionChars);
    ComboBox_AddString(combo_, name);
    Trace("CAM NAME:%s\n", WideToUtf8(name).c_str());
  }
  // With no camera, no multi-view entries are added either, and chancount_ 0 marks the list as
  // empty.
  if (!any) {
    Trace("NO CAMERA\n");
    chancount_ = 0;
    return 0;
  }
  // This is counted before the multi-views are added, so any entry at or above chancount_ is a
  // multi-view.
  chancount_ = ComboBox_GetCount(combo_);
  Trace("m_chancount:%d\n", chancount_);
  const uint32_t multich = session_->m_multich.load();
  for (const std::u16string& entry : MultiViewEntries(multich)) ComboBox_AddString(combo_, entry);
  // With 4 cameras and 2 views (6 entries), an old selection of 5 stays 5. If the box now holds
  // only 4 entries, it falls back to 0.
  Select(selected >= 0 && selected < ComboBox_GetCount(combo_) ? selected : 0);
  if ((multich >> VIEW_KIND_17_32) & 1u) PostMessage(window_, WM_COMMAND, MAKEWPARAM(PREV_CAM_COMMAND, 0), 0);
  return 1;
}

int ChannelView::WaitThreadInit() {
  // WaitLogin polls initPending and gives up after WAIT_LOGIN_MS.
  if (!session_->WaitLogin(WAIT_LOGIN_MS)) {
    Trace("IN WaitThreadInit() login not over within %u ms\n", WAIT_LOGIN_MS);
    return 0;
  }
  if (session_->LoginFlag.load() == 0) {
    Trace("IN WaitThreadInit() is LoginFlag = 0\n");
    MessageBox(window_, u"LoginFailed", u"", MB_OK);
    return 0;
  }
  if (session_->ThreadActive.load() == 0) return 0;
  session_->OnSmallImg();
  FillCameraList();
  session_->RequestCameraStatus();
  // This blocks the window thread for the whole settle time.
  Sleep(FIRST_VIEW_SETTLE_MS);

  const int32_t selection = ComboBox_GetCurSel(combo_);
  if (selection >= 0) {
    const InitialView view =
        InitialViewCode(session_->m_SVRVersionNumber.load(), session_->m_multich.load(), CodeOf(selection));
    // When selectLastEntry is set, view.code is a multi-view code, so the last entry is selected
    // to match it. The caption is read afterwards so that it names that entry.
    if (view.selectLastEntry) Select(ComboBox_GetCount(combo_) - 1);
    Trace("Display is UiCmdBuf1[CMD_HEADER_SIZE] = %d\n", view.code);
    caption_ = ComboBox_GetLBText(combo_, ComboBox_GetCurSel(combo_));
    session_->SelectCamera(static_cast<uint32_t>(view.code));
  }
  return 1;
}

void ChannelView::Step(bool previous, int32_t steps) {
  session_->RequestCameraList();
  // Stepping drops any zoom, so a later FocusSet zooms in again instead of out.
  savedListIndex_ = -1;
  int32_t entry = ComboBox_GetCurSel(combo_);
  const int32_t count = ComboBox_GetCount(combo_);
  if (entry < 0 || count <= 0) return;
  // With count 6, entry 5 and two forward steps, entry goes to 0 and then to 1.
  for (int32_t i = 0; i < steps; ++i) entry = StepEntry(count, entry, previous);
  Trace(previous ? "OnSelendokCameralist: OST_CMD_PREV_CAMERA\n" : "OnSelendokCameralist: OST_CMD_NEXT_CAMERA\n");
  Show(entry);
}

void ChannelView::Show(int32_t entry) {
  Select(entry);
  session_->SelectCamera(static_cast<uint32_t>(CodeOf(entry)));
  caption_ = ComboBox_GetLBText(combo_, entry);
  if (caption_.size() > kCaptionChars) caption_.resize(kCaptionChars);
  // A newly shown view starts with no focus cell. The lock is needed because the client thread
  // also uses grid.
  std::lock_guard lock(session_->gridMutex);
  session_->grid.gridIndex = -1;
}

void ChannelView::ChooseEntry(int32_t entry) {
  // An out-of-range entry is ignored before any camera list request.
  if (entry < 0 || entry >= ComboBox_GetCount(combo_)) return;
  session_->RequestCameraList();
  savedListIndex_ = -1;
  Trace("OnSelendokCameralist: %d\n", entry);
  Show(entry);
}

void ChannelView::ChangeCamera(bool previous) { Step(previous, 1); }

void ChannelView::MoveCamera(bool previous, int32_t steps) {
  // A step count of zero or less does nothing.
  if (steps > 0) Step(previous, steps);
}

void ChannelView::SetIdx(uint32_t key) {
  // The lock is held across the read and the write so the client thread cannot move the cell in
  // between.
  std::lock_guard lock(session_->gridMutex);
  Trace("SetIdx Info: cb_count= %d \t m_chancount=%d \t cur_multiidx=%d\n", ComboBox_GetCount(combo_), chancount_,
        session_->grid.gridIndex);
  session_->grid.gridIndex =
      pallux::SetIdx(ViewKind(), session_->grid.gridIndex, session_->liveMask.load(), key, &g_keyToggle);
  Trace("SetIdx<<cur_multiidx=%d\n", session_->grid.gridIndex);
}

void ChannelView::FocusSet() {
  FocusInput in;
  in.listIndex = listIndex_;
  in.savedListIndex = savedListIndex_;
  in.chancount = chancount_;
  in.multich = session_->m_multich.load();
  {
    // Only the cell is read under the lock; the lock is released before the combo box calls.
    std::lock_guard lock(session_->gridMutex);
    in.gridIndex = session_->grid.gridIndex;
  }
  in.version = session_->m_SVRVersionNumber.load();
  in.cameras = Presence();
  const FocusResult r = pallux::FocusSet(in);
  if (r.changed) {
    Trace("FocusSet>>cb_count=%d\n", r.listIndex);
    savedListIndex_ = r.savedListIndex;
    Select(r.listIndex);
    caption_ = ComboBox_GetLBText(combo_, r.listIndex);
    session_->SelectCamera(static_cast<uint32_t>(r.selectCode));
  }
  // This runs whether or not the zoom changed, so the box and the session counters are re-synced
  // either way.
  Select(listIndex_);
}

void ChannelView::DrawPicture(Dc& dc, const RECT& client, int listTop) {
  PictureInput in;
  in.client = client;
  in.listTop = listTop;
  in.pictureShown = session_->PictureShown.load();
  in.zoomFlag = UiZoomInOutFlag;
  in.viewKind = ViewKind();
  in.recording = session_->recordingNow.load() != 0;
  in.caption = caption_;
  in.status = session_->cameraStatus;
  in.statusBytes = sizeof session_->cameraStatus;

  Dib* bitmap = nullptr;
  if (in.pictureShown) {
    int width = 0, height = 0;
    const std::vector<uint8_t> bits = session_->CopyBitmap(&width, &height);
    // The bitmap is taller than wide only when the session turned it.
    in.rotated = height > width;
    // picture_ is recreated only when the size changes. If Create fails, bitmap stays null and the
    // picture is drawn without it.
    if (!picture_ || picture_->Width() != width || picture_->Height() != height) picture_ = Dib::Create(width, height);
    // The copy is made only when the session's bytes cover the whole DIB.
    if (picture_ && bits.size() >= picture_->SizeBytes()) {
      std::memcpy(picture_->Bits(), bits.data(), picture_->SizeBytes());
      bitmap = picture_.get();
    }
  }
  in.snapshotPath = session_->SnapshotPath();

  // A new snapshot's path stays over the pictures for a while: drawn on one
  // picture only, the next one would cover it before anyone could read it.
  if (session_->SnapshotDone.load() != 0) {
    snapshotShown_ = true;
    snapshotShownSince_ = GetTickCount();
  }
  // If shown at tick 10000, the path is cleared by the first draw after tick 12000.
  if (snapshotShown_ && TicksSince(snapshotShownSince_) > SNAPSHOT_PATH_SHOWN_MS) snapshotShown_ = false;

  PictureState state;
  state.infoView = session_->infoView.load();
  int32_t gridBefore;
  {
    std::lock_guard lock(session_->gridMutex);
    gridBefore = session_->grid.gridIndex;
  }
  state.gridIndex = gridBefore;
  state.snapshotDone = snapshotShown_ ? 1 : 0;
  pallux::DrawPicture(dc, bitmap, in, &state);
  session_->infoView = state.infoView;
  {
    // The drawing's correction of the cell stands only when the client thread
    // did not move the cell meanwhile.
    std::lock_guard lock(session_->gridMutex);
    if (session_->grid.gridIndex == gridBefore) session_->grid.gridIndex = state.gridIndex;
  }
  session_->SnapshotDone = state.snapshotDone;
  // The next draw uses a bitmap only after the session sets PictureShown again.
  session_->PictureShown = 0;
  // listIndex_ is updated straight from the box, without Select, so the session's listSelection is
  // not touched here.
  listIndex_ = ComboBox_GetCurSel(combo_);
}

}  // namespace pallux
