/*
 * Maps the live view's list entries and multi-view grid cells to camera numbers and view codes.
 * The list holds the present cameras first, then one entry for each view kind whose bit is set in
 * multich. ViewKindOfEntry, CameraNumberOf, EntryOfCamera and MultiViewCode translate between
 * entries, kinds and selection codes, with the code set chosen by the recorder version. Grid focus
 * is kept as gridIndex, twice the cell number: SetIdx moves it over live cells with the arrow
 * keys, ColumnOrder and RotationOrder give the cell sequences for vertical steps and rotated
 * drawing, and FocusSet switches between a multi-view and its focused camera.
 */
#include "session/channel_layout.h"

#include <array>

namespace pallux {

// Indexed by the status byte; the first four texts are padded with spaces to ten characters.
const char16_t* const kCameraStatusText[CAMERA_STATUS_TEXT_COUNT] = {
    u"Normal    ", u"Inactive  ", u"Lost      ", u"Recording ", u"Connection Lost"};

namespace {

// Indexed by view kind, which is also the kind's bit number in multich.
constexpr std::array<const char16_t*, VIEW_KIND_COUNT> kViewEntryText = {
    u"4 Channels", u"9 Channels", u"1~16 Channels", u"17~32 Channels"};

// Codes by kind; the old recorders have no 17 to 32 view.
constexpr std::array<int32_t, VIEW_KIND_COUNT> kOldCodes = {16, 17, 18, NO_VIEW_CODE};
constexpr std::array<int32_t, VIEW_KIND_COUNT> kNewCodes = {32, 33, 34, 35};

bool IsViewKind(int32_t kind) { return kind >= 0 && kind < VIEW_KIND_COUNT; }

// Cells outside 0..31 never count as live, since the mask has 32 bits.
bool IsLive(uint32_t liveMask, int32_t cell) { return cell >= 0 && cell < 32 && ((liveMask >> cell) & 1u) != 0; }

// Left/Right: the next live cell above (or below) x by number, wrapping to
// the first (or last) live cell; -1 when none is live.
int32_t StepByNumber(int32_t cells, int32_t x, uint32_t liveMask, bool forward) {
  if (forward) {
    for (int32_t c = x + 1; c < cells; ++c)
      if (IsLive(liveMask, c)) return c;
    // For example, cells 4, x 3 and live mask 0b0101 find nothing above 3 and wrap to 0. The wrap
    // can return x itself when x is the only live cell.
    for (int32_t c = 0; c < cells; ++c)
      if (IsLive(liveMask, c)) return c;
  } else {
    for (int32_t c = x - 1; c >= 0; --c)
      if (IsLive(liveMask, c)) return c;
    for (int32_t c = cells - 1; c >= 0; --c)
      if (IsLive(liveMask, c)) return c;
  }
  return -1;
}

// Up/Down: the nearest live cell earlier (or later) in the column order,
// wrapping to the last (or first) live one; -1 when none is live.
int32_t StepByColumn(const std::vector<int32_t>& order, int32_t x, uint32_t liveMask, bool forward) {
  const int32_t n = static_cast<int32_t>(order.size());
  // p stays 0 when x is not in the order, so the search starts from the first entry.
  int32_t p = 0;
  for (int32_t i = 0; i < n; ++i)
    if (order[i] == x) p = i;
  if (forward) {
    // For example, with order {0,2,1,3} and all cells live, stepping forward from cell 2 (p = 1)
    // gives cell 1, the top of the next column.
    for (int32_t i = p + 1; i < n; ++i)
      if (IsLive(liveMask, order[i])) return order[i];
    for (int32_t i = 0; i < n; ++i)
      if (IsLive(liveMask, order[i])) return order[i];
  } else {
    for (int32_t i = p - 1; i >= 0; --i)
      if (IsLive(liveMask, order[i])) return order[i];
    for (int32_t i = n - 1; i >= 0; --i)
      if (IsLive(liveMask, order[i])) return order[i];
  }
  return -1;
}

// A view kind's entry among the 4, 9 and 16 views' tables; the 17-32 view
// uses the 16 view's.
const std::vector<int32_t>& OrderOfKind(int32_t kind, const std::vector<int32_t>& four,
                                        const std::vector<int32_t>& nine, const std::vector<int32_t>& sixteen) {
  // An unknown kind gets a static empty table, so the returned reference stays valid and loops
  // over it run zero times.
  static const std::vector<int32_t> kNone;
  switch (kind) {
    case VIEW_KIND_4: return four;
    case VIEW_KIND_9: return nine;
    case VIEW_KIND_16:
    case VIEW_KIND_17_32: return sixteen;
    default: return kNone;
  }
}

}  // namespace

std::vector<std::u16string> MultiViewEntries(uint32_t multich) {
  std::vector<std::u16string> entries;
  // Texts are added in bit order, the same order ViewKindOfEntry uses for the view entries.
  for (int32_t bit = 0; bit < VIEW_KIND_COUNT; ++bit)
    if ((multich >> bit) & 1u) entries.emplace_back(kViewEntryText[bit]);
  return entries;
}

int32_t MultiViewCode(uint32_t version, int32_t kind) {
  if (!IsViewKind(kind)) return NO_VIEW_CODE;
  // For example, kind 2 (the 16 view) has code 18 on an old recorder and 34 on a new one.
  return version >= VIEW_CODE_NEW_VERSION ? kNewCodes[kind] : kOldCodes[kind];
}

int32_t ViewKindOfEntry(uint32_t multich, int32_t chancount, int32_t entry) {
  // For example, with multich 0b1010 and chancount 8, entry 8 is kind 1, entry 9 is kind 3, and
  // entry 10 gives -1.
  if (entry < chancount || chancount < 0) return -1;
  int32_t k = entry - chancount;
  for (int32_t bit = 0; bit < VIEW_KIND_COUNT; ++bit) {
    if (((multich >> bit) & 1u) == 0) continue;
    if (k == 0) return bit;
    --k;
  }
  return -1;
}

int32_t GridSide(int32_t kind) {
  // The 17-32 view is a 4x4 grid like the 16 view.
  static constexpr std::array<int32_t, VIEW_KIND_COUNT> kSide = {2, 3, 4, 4};
  return IsViewKind(kind) ? kSide[kind] : 0;
}

int32_t GridCells(int32_t kind) { return GridSide(kind) * GridSide(kind); }

int32_t CameraNumberOf(const CameraPresence& cameras, uint32_t version, uint32_t multich, int32_t chancount,
                       int32_t entry) {
  if (entry < 0) return NO_VIEW_CODE;
  int32_t seen = 0;
  // Only present cameras take entries, so entry n is the (n+1)th present camera, among indexes
  // below 64.
  for (uint32_t i = 0; i < cameras.count && i < 64; ++i) {
    if (!cameras.Has(i)) continue;
    if (seen == entry) return static_cast<int32_t>(i);
    ++seen;
  }
  // Past the cameras: a multi-view, or the end of the walk when it has no code.
  const int32_t end = version >= VIEW_CODE_NEW_VERSION ? 64 : 32;
  const int32_t code = MultiViewCode(version, ViewKindOfEntry(multich, chancount, entry));
  return code == NO_VIEW_CODE ? end : code;
}

int32_t EntryOfCamera(const CameraPresence& cameras, int32_t camera) {
  if (camera < 0 || !cameras.Has(static_cast<uint32_t>(camera))) return -1;
  int32_t entry = 0;
  // The entry is the number of present cameras below this one; for example, with cameras 0, 2 and
  // 5 present, camera 5 is entry 2.
  for (int32_t i = 0; i < camera; ++i)
    if (cameras.Has(static_cast<uint32_t>(i))) ++entry;
  return entry;
}

InitialView InitialViewCode(uint32_t version, uint32_t multich, int32_t selectionCode) {
  InitialView view;
  view.code = selectionCode;
  // With none of the four view bits set, the selection code is kept and selectLastEntry is not set
  // here.
  if ((multich & 0xFu) == 0) return view;
  int32_t highest = 0;
  for (int32_t bit = 0; bit < VIEW_KIND_COUNT; ++bit)
    if ((multich >> bit) & 1u) highest = bit;
  // The 17 to 32 view opens as the 16 view; the window then steps back to it.
  view.code = highest == VIEW_KIND_17_32 ? 34 : MultiViewCode(version, highest);
  view.selectLastEntry = true;
  return view;
}

// Steps cyclically; for example, with count 5, previous from 0 gives 4 and next from 4 gives 0. A
// current value out of range gives -1.
int32_t StepEntry(int32_t count, int32_t current, bool previous) {
  if (count <= 0 || current < 0 || current >= count) return -1;
  if (previous) return current == 0 ? count - 1 : current - 1;
  return current + 1 >= count ? 0 : current + 1;
}

// Cells are listed column by column, top to bottom, so a down step walks down a column and then
// moves to the top of the next column.
const std::vector<int32_t>& ColumnOrder(int32_t kind) {
  static const std::vector<int32_t> k4 = {0, 2, 1, 3};
  static const std::vector<int32_t> k9 = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  static const std::vector<int32_t> k16 = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
  return OrderOfKind(kind, k4, k9, k16);
}

// Position p of the rotated grid shows cell order[p]; for example, the top-left position of the 4
// view shows cell 2.
const std::vector<int32_t>& RotationOrder(int32_t kind) {
  static const std::vector<int32_t> k4 = {2, 0, 3, 1};
  static const std::vector<int32_t> k9 = {6, 3, 0, 7, 4, 1, 8, 5, 2};
  static const std::vector<int32_t> k16 = {12, 8, 4, 0, 13, 9, 5, 1, 14, 10, 6, 2, 15, 11, 7, 3};
  return OrderOfKind(kind, k4, k9, k16);
}

// keyToggle flips on every call, including single-camera calls, and only a call that leaves it at
// 1 moves the focus, so every second call acts.
int32_t SetIdx(int32_t viewKind, int32_t gridIndex, uint32_t liveMask, uint32_t key, uint32_t* keyToggle) {
  *keyToggle ^= 1u;
  if (!IsViewKind(viewKind)) return -1;  // one camera shown
  if (gridIndex < 0) gridIndex = 0;
  if (*keyToggle != 1u) return gridIndex;

  const int32_t cells = GridCells(viewKind);
  int32_t x = gridIndex / 2;
  // An index past the grid is clamped to the last cell before stepping.
  if (x >= cells) x = cells - 1;
  int32_t next = -1;
  switch (key) {
    case KEY_RIGHT: next = StepByNumber(cells, x, liveMask, true); break;
    case KEY_LEFT: next = StepByNumber(cells, x, liveMask, false); break;
    case KEY_DOWN: next = StepByColumn(ColumnOrder(viewKind), x, liveMask, true); break;
    case KEY_UP: next = StepByColumn(ColumnOrder(viewKind), x, liveMask, false); break;
    default: break;
  }
  // With no live cell to move to, gridIndex stays; otherwise the cell is doubled back into
  // gridIndex form, for example cell 3 gives 6.
  return next < 0 ? gridIndex : 2 * next;
}

FocusResult FocusSet(const FocusInput& in) {
  FocusResult out;
  out.listIndex = in.listIndex;
  out.savedListIndex = in.savedListIndex;
  // savedListIndex -1 means no camera was entered from a view. If a multi-view is shown, its
  // focused cell's camera is selected and the view's entry is saved for the way back.
  if (in.savedListIndex == -1) {
    const int32_t kind = ViewKindOfEntry(in.multich, in.chancount, in.listIndex);
    if (kind < 0) return out;  // one camera is shown already
    const int32_t cells = GridCells(kind);
    int32_t cell = in.gridIndex < 0 ? 0 : in.gridIndex / 2;
    if (cell >= cells) cell = cells - 1;
    int32_t camera = cell;
    // In the new code set the 17-32 view's cells are cameras 16 to 31.
    if (kind == VIEW_KIND_17_32 && in.version >= VIEW_CODE_NEW_VERSION) camera += 16;
    const int32_t entry = EntryOfCamera(in.cameras, camera);
    if (entry < 0) return out;  // the cell's camera is not in the list
    out.changed = true;
    out.savedListIndex = in.listIndex;
    out.listIndex = entry;
    out.selectCode = camera;
    return out;
  }
  // A saved entry that is a view entry is restored and its code selected, or 0 when the kind has
  // no code; a saved camera entry leaves everything unchanged.
  if (in.savedListIndex >= in.chancount) {
    const int32_t code = MultiViewCode(in.version, ViewKindOfEntry(in.multich, in.chancount, in.savedListIndex));
    out.changed = true;
    out.listIndex = in.savedListIndex;
    out.savedListIndex = -1;
    out.selectCode = code == NO_VIEW_CODE ? 0 : code;
  }
  return out;
}

std::u16string CameraStatusCell(int32_t camera, uint8_t status) {
  std::u16string cell;
  // Two digits, then a space: camera 7 gives "07 " and camera 123 gives "23 ". A status without a
  // text leaves only the number.
  const int32_t tens = (camera / 10) % 10;
  cell += static_cast<char16_t>(u'0' + tens);
  cell += static_cast<char16_t>(u'0' + camera % 10);
  cell += u' ';
  if (status < CAMERA_STATUS_TEXT_COUNT) cell += kCameraStatusText[status];
  return cell;
}

}  // namespace pallux
