// The live view's rules on their own: the menu enabling rules on a real
// menu bar, the camera list's shorter way round, the select key's timing and
// the preset numbering.
#include <gtest/gtest.h>

#include <string>

#include "platform/app.h"
#include "platform/menubar.h"
#include "shell/live_view_keys.h"
#include "shell/live_view_menu.h"
#include "shell/live_view_resources.h"
#include "tests/support/headless_window_env.h"

namespace pallux {
namespace {

// Builds a window with the live view's menu bar and takes the IDM_LIVE_CONTROL soft-key menu,
// which each test reads or refreshes.
class LiveMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwnd_ = CreateMainWindow(u"LiveMenuTest", u"t", [](HWND h, UINT m, WPARAM w, LPARAM l) {
      return DefWindowProc(h, m, w, l);
    });
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_TRUE(CreateMenuBar(hwnd_, LiveViewMenuBar()));
    menu_ = GetSoftKeyMenu(hwnd_, IDM_LIVE_CONTROL);
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override { DestroyWindow(hwnd_); }
  // An entry counts as enabled only when it has non-empty text and is not grayed, so an id missing
  // from the menu reads as disabled.
  bool Enabled(uint32_t id) { return GetMenuItemText(menu_, id, MF_BYCOMMAND).size() > 0 && !IsMenuItemGrayed(menu_, id, MF_BYCOMMAND); }

  HWND hwnd_ = nullptr;
  HMENU menu_ = nullptr;
};

TEST_F(LiveMenuTest, OutputEntriesAreNamedAndNumberedByModule) {
  // 40099 is 40084 + 15, the sixteenth output of the first module; the module 3 and module 8
  // entries are expected without the space.
  EXPECT_EQ(GetMenuItemText(menu_, 40084, MF_BYCOMMAND), u"Output 1");
  EXPECT_EQ(GetMenuItemText(menu_, 40099, MF_BYCOMMAND), u"Output 16");  // module 1
  EXPECT_EQ(GetMenuItemText(menu_, 40163, MF_BYCOMMAND), u"Output16");   // module 3
  EXPECT_EQ(GetMenuItemText(menu_, 40179, MF_BYCOMMAND), u"Output 1");   // module 4 starts 31 later
  EXPECT_EQ(GetMenuItemText(menu_, 40322, MF_BYCOMMAND), u"Output16");   // module 8
  EXPECT_EQ(GetMenuItemText(menu_, GoPresetId(21), MF_BYCOMMAND), u"GoPreset21");
  EXPECT_EQ(GetMenuItemText(menu_, IDM_SERVER_INFO, MF_BYCOMMAND), u"ServerInfo");
  EXPECT_EQ(FindMenuItemPosition(menu_, IDM_SERVER_INFO), SERVER_INFO_POSITION);
}

TEST_F(LiveMenuTest, DvrWithoutDomeGraysPtzAndEnablesRecording) {
  LiveMenuInputs in;
  // Camera 3 with default inputs: image, server info and recording entries are enabled, while PTZ,
  // preset and output entries are grayed.
  in.currentCamera = 3;
  RefreshLiveMenus(menu_, in);
  for (uint32_t id : {IDM_HIGH_QUALITY, IDM_CIF, IDM_QCIF, IDM_ROTATE, IDM_SERVER_INFO, IDM_RECORD_START,
                      IDM_RECORD_STOP, IDM_RECORD_START_ALL, IDM_RECORD_STOP_ALL})
    EXPECT_TRUE(Enabled(id)) << id;
  for (uint32_t id : {IDM_PTZ_UP, IDM_PTZ_HOME, IDM_ZOOM_IN, IDM_SPEED_STEP1, GoPresetId(1), IDM_OUTPUT_FIRST})
    EXPECT_FALSE(Enabled(id)) << id;
  // A multi-view (code 32 and up) has no single camera to record.
  in.currentCamera = 32;
  RefreshLiveMenus(menu_, in);
  EXPECT_FALSE(Enabled(IDM_RECORD_START));
  EXPECT_TRUE(Enabled(IDM_RECORD_START_ALL));
}

TEST_F(LiveMenuTest, VideoServerGraysImageAndRecordEntries) {
  LiveMenuInputs in;
  in.dvr = false;
  in.currentCamera = 0;
  RefreshLiveMenus(menu_, in);
  for (uint32_t id : {IDM_HIGH_QUALITY, IDM_MID_QUALITY, IDM_LOW_QUALITY, IDM_CIF, IDM_QCIF, IDM_ROTATE,
                      IDM_RECORD_START, IDM_RECORD_STOP_ALL, IDM_SERVER_INFO})
    EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(LiveMenuTest, PtzMaskAndPresetCountPickTheEntries) {
  IoModuleTable modules;
  modules.moduleCount = 2;
  modules.modules[0].outputPinCount = 2;
  modules.modules[1].outputPinCount = 16;
  LiveMenuInputs in;
  in.currentCamera = 0;
  in.cameraPtz = true;
  // This mask must enable exactly the speed steps, up, down and zoom out among the checked
  // entries, leaving left, home and focus far gray.
  in.ptzMenuMask = 4 | 16 | 128 | 0x800;
  // presetCount 20 enables GoPreset1 to GoPreset20 and grays GoPreset21.
  in.presetCount = 20;
  // Module 0 has 2 outputs and module 1 has 16; with moduleCount 2, the first output of a third
  // module stays gray.
  in.modules = &modules;
  RefreshLiveMenus(menu_, in);
  EXPECT_TRUE(Enabled(IDM_SPEED_STEP1));
  EXPECT_TRUE(Enabled(IDM_SPEED_STEP5));
  EXPECT_TRUE(Enabled(IDM_PTZ_UP));
  EXPECT_TRUE(Enabled(IDM_PTZ_DOWN));
  EXPECT_FALSE(Enabled(IDM_PTZ_LEFT));
  EXPECT_TRUE(Enabled(IDM_ZOOM_OUT));
  EXPECT_FALSE(Enabled(IDM_PTZ_HOME));
  EXPECT_FALSE(Enabled(IDM_FOCUS_FAR));
  EXPECT_TRUE(Enabled(GoPresetId(1)));
  EXPECT_TRUE(Enabled(GoPresetId(20)));
  EXPECT_FALSE(Enabled(GoPresetId(21)));
  EXPECT_TRUE(Enabled(kOutputStart[0] + 1));
  EXPECT_FALSE(Enabled(kOutputStart[0] + 2));
  EXPECT_TRUE(Enabled(kOutputStart[1] + 15));
  EXPECT_FALSE(Enabled(kOutputStart[2]));

  // Device type 51: no PTZ, no outputs.
  in.deviceType = DEVICE_TYPE_NO_PTZ;
  RefreshLiveMenus(menu_, in);
  EXPECT_FALSE(Enabled(IDM_SPEED_STEP1));
  EXPECT_FALSE(Enabled(GoPresetId(1)));
}

TEST_F(LiveMenuTest, ServerInfoTextSwapsInPlace) {
  SetServerInfoText(menu_, true);
  EXPECT_EQ(GetMenuItemText(menu_, IDM_SERVER_INFO, MF_BYCOMMAND), u"ImageView");
  EXPECT_EQ(FindMenuItemPosition(menu_, IDM_SERVER_INFO), SERVER_INFO_POSITION);
  SetServerInfoText(menu_, false);
  EXPECT_EQ(GetMenuItemText(menu_, IDM_SERVER_INFO, MF_BYCOMMAND), u"ServerInfo");
  // Swapping the text leaves nine entries, so the item is changed in place, not inserted or
  // removed.
  EXPECT_EQ(GetMenuItemCount(menu_), 9);
}

TEST(LiveViewRules, ShorterWayRound) {
  struct Case {
    int32_t count, current, chosen;
    bool previous;
    int32_t steps;
  };
  // With 10 cameras, going back from 1 to 8 takes 3 steps (1, 0, 9, 8) against 7 forward. From 1
  // to 6 both ways take 5, and forward is chosen. Staying on the current camera, choosing one
  // outside 0 to count - 1, or having a single camera gives 0 steps.
  const Case cases[] = {
      {10, 1, 8, true, 3}, {10, 1, 6, false, 5}, {10, 8, 1, false, 3}, {10, 6, 1, true, 5},
      {10, 4, 4, false, 0}, {10, 1, -1, false, 0}, {10, 1, 10, false, 0}, {1, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    const CameraMove m = ShorterWay(c.count, c.current, c.chosen);
    EXPECT_EQ(m.steps, c.steps) << c.count << " " << c.current << " " << c.chosen;
    // The direction is checked only when there is a move to make.
    if (c.steps > 0) {
      EXPECT_EQ(m.previous, c.previous) << c.count << " " << c.current << " " << c.chosen;
    }
  }
}

TEST(LiveViewRules, PresetNumbering) {
  // Preset ids run 40067 to 40082 for indexes 0 to 15, then from 40415 for index 16 onward. So
  // 40419 is index 20 and 40462 is index 63, while 40083 and 40414 fall in the gap.
  EXPECT_EQ(PresetIndexOf(40067), 0);
  EXPECT_EQ(PresetIndexOf(40082), 15);
  EXPECT_EQ(PresetIndexOf(40419), 20);  // GoPreset21
  EXPECT_EQ(PresetIndexOf(40462), 63);
  EXPECT_EQ(PresetIndexOf(40083), -1);
  EXPECT_EQ(PresetIndexOf(40414), -1);
  // GoPresetId and PresetIndexOf must undo each other for all 64 presets.
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(PresetIndexOf(GoPresetId(k)), k - 1);
}

TEST(LiveViewRules, SelectKeyLongPressIsHome) {
  SelectKey key;
  // A press at 1000 arms the key. OnTimer turns true only once more than 2000 ms have passed: at
  // 3001, not at 3000.
  EXPECT_FALSE(key.OnPress(1000));
  EXPECT_FALSE(key.OnPress(2500));   // repeat within 2 s
  EXPECT_FALSE(key.OnTimer(3000));
  EXPECT_TRUE(key.OnTimer(3001));
  EXPECT_TRUE(key.OnPress(3001));    // repeat past 2 s
  uint32_t zoom = 2;
  // Releasing after a long press returns false, leaves zoom at 2 and clears pressTick.
  EXPECT_FALSE(key.OnRelease(3100, &zoom));  // long press: no zoom
  EXPECT_EQ(key.pressTick(), 0u);
}

TEST(LiveViewRules, SelectKeyShortReleaseZoomsOnceArmed) {
  struct Case {
    uint32_t zoomBefore, heldMs;
    bool focus;
    uint32_t zoomAfter;
  };
  // Held 100 ms with zoom 1, the release raises zoom to 2 without focus. With zoom 2, a release
  // before 1000 ms returns true and keeps the zoom, and at 1000 ms it returns false. Zoom 0 stays
  // 0.
  const Case cases[] = {{1, 100, false, 2}, {2, 100, true, 2}, {2, 999, true, 2}, {2, 1000, false, 2}, {0, 100, false, 0}};
  for (const Case& c : cases) {
    SelectKey key;
    key.OnPress(50000);
    uint32_t zoom = c.zoomBefore;
    EXPECT_EQ(key.OnRelease(50000 + c.heldMs, &zoom), c.focus) << c.zoomBefore << " " << c.heldMs;
    EXPECT_EQ(zoom, c.zoomAfter);
  }
  SelectKey idle;  // a release without a press
  uint32_t zoom = 2;
  // A release with no press before it returns false.
  EXPECT_FALSE(idle.OnRelease(10, &zoom));
}

TEST(LiveViewRules, HeldKeyMasks) {
  // Keys 1, 3, 4 and 6 hold zoom and focus, and the arrow key codes 0x25 to 0x28 hold left, up,
  // right and down. Any other key gives 0.
  EXPECT_EQ(HeldMaskOfKey('1'), HELD_ZOOM_OUT);
  EXPECT_EQ(HeldMaskOfKey('3'), HELD_ZOOM_IN);
  EXPECT_EQ(HeldMaskOfKey('4'), HELD_FOCUS_NEAR);
  EXPECT_EQ(HeldMaskOfKey('6'), HELD_FOCUS_FAR);
  EXPECT_EQ(HeldMaskOfKey(0x25), HELD_LEFT);
  EXPECT_EQ(HeldMaskOfKey(0x26), HELD_UP);
  EXPECT_EQ(HeldMaskOfKey(0x27), HELD_RIGHT);
  EXPECT_EQ(HeldMaskOfKey(0x28), HELD_DOWN);
  EXPECT_EQ(HeldMaskOfKey('7'), 0u);
}

}  // namespace
}  // namespace pallux
