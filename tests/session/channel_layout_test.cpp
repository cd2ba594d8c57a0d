// The channel layout rules: list entries, view codes, stepping, the focus
// cell under the cursor keys, zoom in and out, status texts.
#include "session/channel_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pallux {
namespace {

CameraPresence AllPresent(uint32_t count, uint32_t present) {
  CameraPresence c;
  c.count = count;
  // 64 or more sets every bit, since shifting a 64-bit 1 by 64 is undefined; present 8 gives 0xFF.
  c.present = present >= 64 ? ~0ull : ((1ull << present) - 1);
  return c;
}

TEST(ChannelLayout, MultiViewEntriesFollowTheBitsInOrder) {
  EXPECT_EQ(MultiViewEntries(0xF),
            (std::vector<std::u16string>{u"4 Channels", u"9 Channels", u"1~16 Channels", u"17~32 Channels"}));
  // Bits above 3 name no view, so 0xF0 lists nothing.
  EXPECT_EQ(MultiViewEntries(0b1010), (std::vector<std::u16string>{u"9 Channels", u"17~32 Channels"}));
  EXPECT_TRUE(MultiViewEntries(0xF0).empty());
}

// List entry -> code sent with the camera selection, old and new recorders.
TEST(ChannelLayout, CameraNumberOfGivesCamerasAndViewCodes) {
  struct Case {
    uint32_t version;
    int32_t entry;
    int32_t expected;
  };
  // 8 cameras, all four multi-views: entries 0..7 cameras, 8..11 views.
  const Case cases[] = {
      {8200, 0, 0},  {8200, 7, 7},  {8200, 8, 16}, {8200, 9, 17}, {8200, 10, 18}, {8200, 11, 32},
      {8300, 0, 0},  {8300, 7, 7},  {8300, 8, 32}, {8300, 9, 33}, {8300, 10, 34}, {8300, 11, 35},
      {8330, 12, 64}, {8200, -1, NO_VIEW_CODE},
  };
  for (const Case& c : cases) {
    // Versions from 8300 on count 64 cameras. The view codes are 16, 17, 18, 32 before 8300 and
    // 32..35 from 8300 on. Entry -1 gives NO_VIEW_CODE.
    const CameraPresence cams = AllPresent(c.version >= 8300 ? 64 : 32, 8);
    EXPECT_EQ(CameraNumberOf(cams, c.version, 0xF, 8, c.entry), c.expected)
        << "version " << c.version << " entry " << c.entry;
  }
}

TEST(ChannelLayout, CameraNumberOfSkipsMissingCameras) {
  CameraPresence cams;
  cams.count = 32;
  cams.present = (1u << 0) | (1u << 3) | (1u << 4);  // cameras 1, 4 and 5 exist
  // Only present cameras get entries: entry 1 is camera index 3, and entry 3, the first after the
  // three cameras, is the 4 view (16).
  EXPECT_EQ(CameraNumberOf(cams, 8200, 0x1, 3, 0), 0);
  EXPECT_EQ(CameraNumberOf(cams, 8200, 0x1, 3, 1), 3);
  EXPECT_EQ(CameraNumberOf(cams, 8200, 0x1, 3, 2), 4);
  EXPECT_EQ(CameraNumberOf(cams, 8200, 0x1, 3, 3), 16);
  EXPECT_EQ(EntryOfCamera(cams, 4), 2);
  // Camera index 2 is absent, so it has no entry.
  EXPECT_EQ(EntryOfCamera(cams, 2), -1);
}

// A recorder offering the 9 view without the 4 view: the entry reads "9
// Channels" and must select the 9 view.
TEST(ChannelLayout, MultiViewEntryKindFollowsItsText) {
  const CameraPresence cams = AllPresent(64, 4);
  // With only the 9-view bit set, entry 4 (the first after four cameras) is the 9 view, code 33 at
  // version 8300. With 0b1100, entry 5 is the 17~32 view, while entry 3 (a camera) and entry 6
  // (past the end) give -1.
  EXPECT_EQ(ViewKindOfEntry(0b0010, 4, 4), VIEW_KIND_9);
  EXPECT_EQ(CameraNumberOf(cams, 8300, 0b0010, 4, 4), 33);
  EXPECT_EQ(ViewKindOfEntry(0b1100, 4, 5), VIEW_KIND_17_32);
  EXPECT_EQ(ViewKindOfEntry(0b1100, 4, 3), -1);
  EXPECT_EQ(ViewKindOfEntry(0b1100, 4, 6), -1);
}

TEST(ChannelLayout, InitialViewPicksTheHighestMultiView) {
  struct Case {
    uint32_t version, multich;
    int32_t code;
    bool last;
  };
  const Case cases[] = {
      {8200, 0, 5, false}, {8200, 1, 16, true}, {8200, 3, 17, true}, {8200, 7, 18, true},
      {8300, 1, 32, true}, {8300, 3, 33, true}, {8300, 7, 34, true}, {8300, 15, 34, true},
  };
  for (const Case& c : cases) {
    // Without views the start code is the passed 5 and no entry is selected. Otherwise the highest
    // set view bit wins, but multich 15 at 8300 still gives 34: the 17~32 view is never the start
    // view.
    const InitialView v = InitialViewCode(c.version, c.multich, 5);
    EXPECT_EQ(v.code, c.code) << c.version << " " << c.multich;
    EXPECT_EQ(v.selectLastEntry, c.last) << c.version << " " << c.multich;
  }
}

TEST(ChannelLayout, StepEntryWrapsAtBothEnds) {
  EXPECT_EQ(StepEntry(12, 11, false), 0);
  EXPECT_EQ(StepEntry(12, 0, true), 11);
  EXPECT_EQ(StepEntry(12, 5, false), 6);
  EXPECT_EQ(StepEntry(12, 5, true), 4);
  EXPECT_EQ(StepEntry(1, 0, false), 0);
  EXPECT_EQ(StepEntry(0, 0, false), -1);
  EXPECT_EQ(StepEntry(12, 12, false), -1);
  // A count of 0, an index at the count or an index of -1 gives -1; a count of 1 stays at 0.
  EXPECT_EQ(StepEntry(12, -1, true), -1);
}

// Two calls per key press; only the second moves the focus.
int32_t Press(int32_t kind, int32_t grid, uint32_t live, uint32_t key, uint32_t* toggle) {
  grid = SetIdx(kind, grid, live, key, toggle);
  // The toggle flips on every call, so two calls always move exactly once, whatever the toggle
  // held.
  return SetIdx(kind, grid, live, key, toggle);
}

TEST(ChannelLayout, SetIdxMovesOnEverySecondCall) {
  uint32_t toggle = 0;
  // The grid index moves two per cell, so cell 0 to cell 1 is 0 to 2.
  EXPECT_EQ(SetIdx(VIEW_KIND_4, 0, 0xF, KEY_RIGHT, &toggle), 2);  // toggle 1: moves
  EXPECT_EQ(SetIdx(VIEW_KIND_4, 2, 0xF, KEY_RIGHT, &toggle), 2);  // toggle 0: stays
  EXPECT_EQ(SetIdx(VIEW_KIND_4, 2, 0xF, KEY_RIGHT, &toggle), 4);
  EXPECT_EQ(toggle, 1u);
}

TEST(ChannelLayout, SetIdxClearsFocusForOneCameraAndStillFlips) {
  uint32_t toggle = 0;
  // For one camera (kind -1) the focus is cleared, yet the toggle still flips.
  EXPECT_EQ(SetIdx(-1, 6, 0xF, KEY_RIGHT, &toggle), -1);
  EXPECT_EQ(toggle, 1u);
}

TEST(ChannelLayout, SetIdxLeftRightStepLiveCellsAndWrap) {
  struct Case {
    int32_t kind, grid;
    uint32_t live, key;
    int32_t expected;
  };
  const Case cases[] = {
      {VIEW_KIND_4, 6, 0xF, KEY_RIGHT, 0},               // right from the last live cell wraps
      {VIEW_KIND_4, 0, 0xF, KEY_LEFT, 6},                // left from the first wraps to the last
      {VIEW_KIND_9, 2, 0b100010001, KEY_RIGHT, 8},       // skips dead cells: 1 -> 4
      {VIEW_KIND_9, 8, 0b100010001, KEY_LEFT, 0},        // 4 -> 0
      {VIEW_KIND_16, 30, 0x0001, KEY_RIGHT, 0},          // only cell 0 live
      {VIEW_KIND_16, 4, 0, KEY_RIGHT, 4},                // nothing live: stays
      {VIEW_KIND_16, -1, 0xFFFF, KEY_RIGHT, 2},          // no focus yet: starts at cell 0
      {VIEW_KIND_17_32, 10, 0x8000, KEY_LEFT, 30},       // cameras 17..32 live mask moved down
  };
  for (const Case& c : cases) {
    uint32_t toggle = 0;
    EXPECT_EQ(Press(c.kind, c.grid, c.live, c.key, &toggle), c.expected)
        << "kind " << c.kind << " grid " << c.grid << " key " << c.key;
  }
}

// Down walks the column order; Up walks it backwards; both wrap.
TEST(ChannelLayout, SetIdxUpDownWalkTheColumnOrder) {
  const int32_t kinds[] = {VIEW_KIND_4, VIEW_KIND_9, VIEW_KIND_16, VIEW_KIND_17_32};
  for (int32_t kind : kinds) {
    const std::vector<int32_t>& order = ColumnOrder(kind);
    ASSERT_EQ(static_cast<int32_t>(order.size()), GridCells(kind));
    uint32_t toggle = 0;
    int32_t grid = 0;
    for (size_t i = 1; i <= order.size(); ++i) {
      grid = Press(kind, grid, 0xFFFF, KEY_DOWN, &toggle);
      // Starting from grid 0, i presses reach order[i mod n], and after n presses the walk is back
      // where it began.
      EXPECT_EQ(grid, 2 * order[i % order.size()]) << "kind " << kind << " step " << i;
    }
    const size_t n = order.size();
    for (size_t j = 1; j <= n; ++j) {
      grid = Press(kind, grid, 0xFFFF, KEY_UP, &toggle);
      // Up walks the same order backwards: j presses reach order[(n-j) mod n].
      EXPECT_EQ(grid, 2 * order[(n - j) % n]) << "kind " << kind << " up " << j;
    }
  }
}

TEST(ChannelLayout, SetIdxDownSkipsDeadCellsInColumnOrder) {
  uint32_t toggle = 0;
  // 9 view, live cells 0, 1 and 5: column order 0,3,6,1,4,7,2,5,8.
  const uint32_t live = (1u << 0) | (1u << 1) | (1u << 5);
  // Dead cells are skipped in column order. From 0, cells 3 and 6 are passed to reach 1. From 1,
  // cells 4, 7 and 2 are passed to reach 5. From 5, cell 8 is passed and the walk wraps to 0.
  EXPECT_EQ(Press(VIEW_KIND_9, 0, live, KEY_DOWN, &toggle), 2);    // 0 -> 1
  EXPECT_EQ(Press(VIEW_KIND_9, 2, live, KEY_DOWN, &toggle), 10);   // 1 -> 5
  EXPECT_EQ(Press(VIEW_KIND_9, 10, live, KEY_DOWN, &toggle), 0);   // 5 -> wraps to 0
  EXPECT_EQ(Press(VIEW_KIND_9, 0, live, KEY_UP, &toggle), 10);     // 0 -> wraps to 5
}

TEST(ChannelLayout, RotationOrdersArePermutationsOfTheCells) {
  // Each kind's rotation order must visit every cell exactly once.
  for (int32_t kind = 0; kind < VIEW_KIND_COUNT; ++kind) {
    std::vector<int32_t> seen(GridCells(kind), 0);
    for (int32_t cell : RotationOrder(kind)) {
      ASSERT_GE(cell, 0);
      ASSERT_LT(cell, GridCells(kind));
      ++seen[cell];
    }
    for (int32_t n : seen) EXPECT_EQ(n, 1) << "kind " << kind;
  }
}

TEST(ChannelLayout, FocusSetZoomsInAndBackOut) {
  FocusInput in;
  // 32 cameras take entries 0..31, and at 8300 the views follow as 32..35. Cell 5 of the 16 view
  // selects camera index 5; the second call, given the saved 34, returns there and clears the
  // saved index to -1.
  in.cameras = AllPresent(64, 32);
  in.chancount = 32;
  in.multich = 0xF;
  in.version = 8300;
  in.listIndex = 34;  // the 16 view
  in.gridIndex = 10;  // cell 5
  FocusResult in1 = FocusSet(in);
  ASSERT_TRUE(in1.changed);
  EXPECT_EQ(in1.selectCode, 5);
  EXPECT_EQ(in1.listIndex, 5);
  EXPECT_EQ(in1.savedListIndex, 34);

  in.listIndex = in1.listIndex;
  in.savedListIndex = in1.savedListIndex;
  FocusResult out = FocusSet(in);
  ASSERT_TRUE(out.changed);
  EXPECT_EQ(out.selectCode, 34);
  EXPECT_EQ(out.listIndex, 34);
  EXPECT_EQ(out.savedListIndex, -1);
}

TEST(ChannelLayout, FocusSetInTheUpperViewSelectsCameras17To32) {
  FocusInput in;
  in.cameras = AllPresent(64, 32);
  in.chancount = 32;
  in.multich = 0xF;
  in.version = 8300;
  in.listIndex = 35;
  // In the 17~32 view cell 3 maps to 16 + 3 = 19.
  in.gridIndex = 6;  // cell 3: camera 20, index 19
  const FocusResult r = FocusSet(in);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.selectCode, 19);
  EXPECT_EQ(r.listIndex, 19);
}

TEST(ChannelLayout, FocusSetSelectsTheEntryOfTheCameraWhenSomeAreMissing) {
  FocusInput in;
  in.cameras.count = 32;
  // Indexes 0, 2 and 3 are present, so their entries are 0, 1 and 2, and entry 3 is the 4 view.
  // Cell 3 is the third entry (2); cell 1 has no entry, so nothing changes.
  in.cameras.present = 0b1101;  // cameras 1, 3, 4
  in.chancount = 3;
  in.multich = 0x1;
  in.version = 8200;
  in.listIndex = 3;
  in.gridIndex = 6;  // cell 3: camera index 3 is the third entry
  FocusResult r = FocusSet(in);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.selectCode, 3);
  EXPECT_EQ(r.listIndex, 2);

  in.gridIndex = 2;  // cell 1: camera index 1 is not in the list
  r = FocusSet(in);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.listIndex, 3);
  EXPECT_EQ(r.savedListIndex, -1);
}

TEST(ChannelLayout, FocusSetDoesNothingForOneCameraShown) {
  FocusInput in;
  in.cameras = AllPresent(32, 8);
  in.chancount = 8;
  in.multich = 0x1;
  in.listIndex = 2;
  // Entry 2 is a camera, not a view, so there is nothing to zoom into or out of.
  EXPECT_FALSE(FocusSet(in).changed);
}

TEST(ChannelLayout, CameraStatusCells) {
  // The number is padded to two digits. Statuses 0, 3 and 4 add their words, status 7 only a
  // space.
  EXPECT_EQ(CameraStatusCell(1, 0), u"01 Normal    ");
  EXPECT_EQ(CameraStatusCell(32, 4), u"32 Connection Lost");
  EXPECT_EQ(CameraStatusCell(17, 3), u"17 Recording ");
  EXPECT_EQ(CameraStatusCell(9, 7), u"09 ");
}

}  // namespace
}  // namespace pallux
