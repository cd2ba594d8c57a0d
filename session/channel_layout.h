// The channel layout of the live view as pure functions: which entries the
// camera list box holds (cameras, then the multi-views the recorder offers),
// what camera number or view code an entry stands for, stepping through the
// list, moving the focus cell of a multi-view with the cursor keys, and
// zooming into the focused camera and back out.
//
// Nothing here touches a window, a socket or a lock: the caller (the live
// view's glue, on the window thread) reads the session, calls these and
// applies the result. All functions are safe on any thread.
//
// The 17 to 32 view: its cells 0..15 show cameras 17..32 on a 4 x 4 grid,
// exactly as the 16 view shows cameras 1..16. The live mask handed in is the
// one narrowed to the view (bits 16..31 moved down to 0..15), so cell c is
// live when bit c is set; Up/Down walk the 16 view's column order, a rotated
// picture uses the 16 view's rotation order, and zooming into cell c selects
// camera index 16 + c.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pallux {

constexpr uint32_t VIEW_CODE_NEW_VERSION = 8300;  // recorders from here use codes 32..35
constexpr int32_t NO_VIEW_CODE = -1;

// Multi-view kinds, numbered by their position after the cameras in the list.
constexpr int32_t VIEW_KIND_4 = 0;
constexpr int32_t VIEW_KIND_9 = 1;
constexpr int32_t VIEW_KIND_16 = 2;
constexpr int32_t VIEW_KIND_17_32 = 3;
constexpr int32_t VIEW_KIND_COUNT = 4;

// Camera status texts by status byte, padded to 10 characters except the last.
constexpr int32_t CAMERA_STATUS_TEXT_COUNT = 5;
extern const char16_t* const kCameraStatusText[CAMERA_STATUS_TEXT_COUNT];

// Which cameras the recorder's list holds: `count` entries (32 or 64), bit i
// of `present` set when entry i exists.
struct CameraPresence {
  uint32_t count = 0;
  uint64_t present = 0;
  bool Has(uint32_t index) const { return index < count && index < 64 && ((present >> index) & 1u) != 0; }
};

// The texts of the multi-view entries for the recorder's multi-display bits,
// in list order: bit 0 "4 Channels", bit 1 "9 Channels", bit 2 "1~16
// Channels", bit 3 "17~32 Channels". Other bits are ignored.
std::vector<std::u16string> MultiViewEntries(uint32_t multich);

// The view code of multi-view kind `kind` (0..3) for a recorder of
// `version`: 16/17/18 below 8300, 32/33/34/35 from 8300; NO_VIEW_CODE for
// the 17 to 32 view below 8300 and for any other kind.
int32_t MultiViewCode(uint32_t version, int32_t kind);

// The multi-view kind of list entry `entry`: the kind of the k-th multi-view
// bit set in `multich`, k = entry - chancount; -1 for a camera entry or an
// entry past the multi-views. (With bit 0 clear the first multi-view entry is
// the one its text names, not the 4 view.)
int32_t ViewKindOfEntry(uint32_t multich, int32_t chancount, int32_t entry);

// Grid side of a multi-view kind: 2, 3, 4, 4; 0 for anything else.
int32_t GridSide(int32_t kind);
// Number of cells of a multi-view kind (side squared); 0 for anything else.
int32_t GridCells(int32_t kind);

// The camera number or view code that list entry `entry` stands for. A
// camera entry gives the camera's index among all list positions (present
// or not). An entry past the cameras gives the view code of its multi-view
// (position - chancount); an entry without a code gives the end of the walk
// (32 below 8300, 64 from 8300). A negative entry gives NO_VIEW_CODE.
int32_t CameraNumberOf(const CameraPresence& cameras, uint32_t version, uint32_t multich, int32_t chancount,
                       int32_t entry);

// The list entry that shows camera index `camera`: the number of present
// cameras before it. -1 when the camera is not in the list.
int32_t EntryOfCamera(const CameraPresence& cameras, int32_t camera);

// The view the live view opens with: the camera code of the selection, or,
// when the recorder offers multi-views, the code of the highest multi-view
// bit (bit 3 gives the 16 view's code: the 17 to 32 view is reached from it).
struct InitialView {
  int32_t code = NO_VIEW_CODE;
  bool selectLastEntry = false;  // the list then selects its last entry
};
InitialView InitialViewCode(uint32_t version, uint32_t multich, int32_t selectionCode);

// One step through a list of `count` entries from `current`, wrapping at
// both ends. -1 when the list is empty or `current` is not an entry.
int32_t StepEntry(int32_t count, int32_t current, bool previous);

// Key codes of SetIdx.
constexpr uint32_t KEY_LEFT = 0x25;
constexpr uint32_t KEY_UP = 0x26;
constexpr uint32_t KEY_RIGHT = 0x27;
constexpr uint32_t KEY_DOWN = 0x28;

// Moves the focus cell after a cursor key. `gridIndex` is twice the focus
// cell (-1 none). `keyToggle` flips on every call; only calls that leave it
// at 1 move the focus (the handset reported each key twice). With one
// camera shown (viewKind -1) the focus is cleared. Left/Right step
// to the previous/next live cell by number, Up/Down along the view's column
// order, wrapping; without a live cell the focus stays. Returns the new
// gridIndex.
int32_t SetIdx(int32_t viewKind, int32_t gridIndex, uint32_t liveMask, uint32_t key, uint32_t* keyToggle);

// The column order (Up/Down) and the rotation order (a rotated picture's
// cell placement) of a multi-view kind; empty for anything else.
const std::vector<int32_t>& ColumnOrder(int32_t kind);
const std::vector<int32_t>& RotationOrder(int32_t kind);

// Zoom into the focused camera or back out to the multi-view.
struct FocusInput {
  int32_t listIndex = -1;
  int32_t savedListIndex = -1;
  int32_t chancount = 0;
  uint32_t multich = 0;
  int32_t gridIndex = -1;
  uint32_t version = 0;
  CameraPresence cameras;
};
struct FocusResult {
  bool changed = false;           // false: nothing to do (state as it was)
  int32_t listIndex = -1;         // new list index, also the list box selection
  int32_t savedListIndex = -1;
  int32_t selectCode = NO_VIEW_CODE;  // camera number or view code to select; NO_VIEW_CODE none
};
// Zoom in (savedListIndex -1, a multi-view shown): the focused cell's camera
// (16 more in the 17 to 32 view) is selected and its list entry becomes the
// list index; the multi-view entry is kept in savedListIndex. A cell whose
// camera is not in the list is refused (changed false). Zoom out
// (savedListIndex names a multi-view): that entry and its view code (0 when
// it has none) come back and savedListIndex is cleared.
FocusResult FocusSet(const FocusInput& in);

// The status screen's two columns for row i (1..16): camera 2i-1 and 2i,
// "NN TEXT". A status byte outside 0..4 gives the number with no text.
std::u16string CameraStatusCell(int32_t camera, uint8_t status);

}  // namespace pallux
