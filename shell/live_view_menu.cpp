/*
 * Builds the live view's Control menu and applies its enabling rules, and computes the camera
 * list's shortest switch. RefreshLiveMenus first grays every image, record, PTZ, speed and preset
 * entry, then re-enables entries by server kind, camera index, PTZ mask bits and the I/O module
 * table. SetServerInfoText swaps one entry's text by deleting and reinserting it at a fixed
 * position.
 */
#include "shell/live_view_menu.h"

#include <string>

#include "shell/live_view_resources.h"

namespace pallux {

namespace {

// Gives one or two digits, so it is correct only for 0..99; the menus use at most 64.
std::u16string Number(int n) {
  std::u16string s;
  if (n >= 10) s += static_cast<char16_t>(u'0' + n / 10);
  s += static_cast<char16_t>(u'0' + n % 10);
  return s;
}

MenuItem Popup(const char16_t* text, std::vector<MenuItem> items) {
  MenuItem m;
  m.text = text;
  m.submenu = std::move(items);
  return m;
}

MenuItem IoModulesMenu() {
  std::vector<MenuItem> modules;
  for (int m = 1; m <= 8; ++m) {
    std::vector<MenuItem> outputs;
    for (int n = 1; n <= static_cast<int>(IO_OUTPUTS_PER_MODULE); ++n) {
      // Modules 3 to 8 name their sixteenth entry without the space.
      const std::u16string text = (n == 16 && m >= 3) ? u"Output16" : u"Output " + Number(n);
      // Each module's entries start at its own kOutputStart value. The third field creates the
      // entry grayed; RefreshLiveMenus enables entries later.
      outputs.push_back({kOutputStart[m - 1] + static_cast<uint32_t>(n - 1), text, true});  // gray until allowed
    }
    // Each module is a popup holding a single "ForceOutput" popup with that module's outputs.
    modules.push_back(Popup((u"Module " + Number(m)).c_str(), {Popup(u"ForceOutput", std::move(outputs))}));
  }
  return Popup(u"IO Modules", std::move(modules));
}

void Enable(HMENU menu, uint32_t id, bool on) { EnableMenuItem(menu, id, on ? MF_ENABLED : MF_GRAYED); }

}  // namespace

MenuBarTemplate LiveViewMenuBar() {
  std::vector<MenuItem> presets;
  // GoPresetId places presets 1..16 and 17..64 in two separate id ranges, so the ids here are not
  // one contiguous block.
  for (int k = 1; k <= 64; ++k) presets.push_back({GoPresetId(k), u"GoPreset" + Number(k)});
  std::vector<MenuItem> steps;
  // The step ids are consecutive from IDM_SPEED_STEP1, matching the id range that RefreshLiveMenus
  // walks.
  for (int k = 1; k <= 5; ++k) steps.push_back({IDM_SPEED_STEP1 + static_cast<uint32_t>(k - 1), u"Step:" + Number(k)});

  MenuBarTemplate bar;
  bar.id = IDR_LIVE_MENUBAR;
  bar.leftId = IDM_LIVE_STOP;
  bar.leftText = u"Stop";
  bar.rightId = IDM_LIVE_CONTROL;
  bar.rightText = u"Control";
  bar.rightMenu = {
      Popup(u"Image", {{IDM_HIGH_QUALITY, u"HighQuality"},
                       {IDM_MID_QUALITY, u"MidQuality"},
                       {IDM_LOW_QUALITY, u"LowQuality"},
                       {IDM_ROTATE, u"Rotate"},
                       {IDM_SNAPSHOT, u"Snapshot"},
                       {IDM_FULL_SCREEN, u"Full Screen"},
                       {IDM_CIF, u"CIF"},
                       {IDM_QCIF, u"QCIF"}}),
      Popup(u"Movement", {{IDM_PTZ_UP, u"Up"},
                          {IDM_PTZ_DOWN, u"Down"},
                          {IDM_PTZ_LEFT, u"Left"},
                          {IDM_PTZ_RIGHT, u"Right"},
                          {IDM_PTZ_AUTO, u"Auto"},
                          {IDM_PTZ_HOME, u"Home"}}),
      Popup(u"Speed", std::move(steps)),
      Popup(u"Camera", {{IDM_AUTO_FOCUS, u"AutoFocus"},
                        {IDM_FOCUS_FAR, u"Far"},
                        {IDM_FOCUS_NEAR, u"Near"},
                        {IDM_ZOOM_IN, u"ZoomIn"},
                        {IDM_ZOOM_OUT, u"ZoomOut"}}),
      Popup(u"GoPreset", std::move(presets)),
      Popup(u"Record", {{IDM_RECORD_START, u"Start"},
                        {IDM_RECORD_STOP, u"Stop"},
                        {IDM_RECORD_START_ALL, u"Start All"},
                        {IDM_RECORD_STOP_ALL, u"Stop All"}}),
      {IDM_SERVER_INFO, u"ServerInfo"},
      Popup(u"Chage Camera", {{IDM_NEXT_CAM, u"Next Cam"}, {IDM_PREV_CAM, u"Prev Cam"}, {IDM_LIST_ALL, u"List All"}}),
      IoModulesMenu(),
  };
  return bar;
}

// Everything is grayed before anything is enabled, so each call starts from the same state
// whatever the previous camera allowed.
void RefreshLiveMenus(HMENU menu, const LiveMenuInputs& in) {
  // 1. Image entries and the record entries by server kind.
  for (uint32_t id : {IDM_HIGH_QUALITY, IDM_MID_QUALITY, IDM_LOW_QUALITY, IDM_CIF, IDM_QCIF, IDM_ROTATE,
                      IDM_SERVER_INFO})
    Enable(menu, id, in.dvr);
  for (uint32_t id : {IDM_RECORD_START, IDM_RECORD_STOP, IDM_RECORD_START_ALL, IDM_RECORD_STOP_ALL})
    Enable(menu, id, false);

  // 2. Every PTZ entry gray.
  for (uint32_t id : {IDM_PTZ_HOME, IDM_AUTO_FOCUS, IDM_PTZ_UP, IDM_PTZ_DOWN, IDM_PTZ_LEFT, IDM_PTZ_RIGHT,
                      IDM_ZOOM_IN, IDM_ZOOM_OUT, IDM_FOCUS_NEAR, IDM_FOCUS_FAR, IDM_PTZ_AUTO})
    Enable(menu, id, false);
  for (uint32_t id = IDM_SPEED_STEP1; id <= IDM_SPEED_STEP5; ++id) Enable(menu, id, false);
  for (int k = 1; k <= 64; ++k) Enable(menu, GoPresetId(k), false);

  // 3. Recording on a DVR.
  if (in.dvr) {
    Enable(menu, IDM_RECORD_START_ALL, true);
    Enable(menu, IDM_RECORD_STOP_ALL, true);
    // Start and Stop act on one camera and need an index in 0..31; -1 means no camera, so only the
    // "All" entries apply then.
    const bool oneCamera = in.currentCamera >= 0 && in.currentCamera < 32;
    Enable(menu, IDM_RECORD_START, oneCamera);
    Enable(menu, IDM_RECORD_STOP, oneCamera);
  }

  // 4. The rest needs a dome on a device that allows it.
  if (in.deviceType == DEVICE_TYPE_NO_PTZ || !in.cameraPtz) return;

  // 5. PTZ entries by the camera's PTZ menu mask.
  for (uint32_t id = IDM_SPEED_STEP1; id <= IDM_SPEED_STEP5; ++id) Enable(menu, id, true);
  // Each mask bit enables one entry or one pair. For example, mask 0x0C enables Up, Down, Left and
  // Right and nothing else.
  const uint32_t mask = in.ptzMenuMask;
  if (mask & 1u) Enable(menu, IDM_PTZ_HOME, true);
  if (mask & 2u) Enable(menu, IDM_AUTO_FOCUS, true);
  if (mask & 4u) {
    Enable(menu, IDM_PTZ_UP, true);
    Enable(menu, IDM_PTZ_DOWN, true);
  }
  if (mask & 8u) {
    Enable(menu, IDM_PTZ_LEFT, true);
    Enable(menu, IDM_PTZ_RIGHT, true);
  }
  if (mask & 16u) {
    Enable(menu, IDM_ZOOM_IN, true);
    Enable(menu, IDM_ZOOM_OUT, true);
  }
  if (mask & 32u) {
    Enable(menu, IDM_FOCUS_NEAR, true);
    Enable(menu, IDM_FOCUS_FAR, true);
  }
  if (mask & 64u) Enable(menu, IDM_PTZ_AUTO, true);
  if (mask & 128u) {
    // Only the first presetCount presets are enabled, clamped to the 64 built entries; a count of
    // 0 or less enables none.
    const int presets = in.presetCount > 64 ? 64 : in.presetCount;
    for (int k = 1; k <= presets; ++k) Enable(menu, GoPresetId(k), true);
  }

  // 6. Outputs: the modules' output counts, when the mask allows outputs.
  for (uint32_t id = IDM_OUTPUT_FIRST; id <= IDM_OUTPUT_LAST; ++id) Enable(menu, id, false);
  // Output entries are grayed just above, so bit 0x800 being clear or the table being null leaves
  // them all gray. An early return in step 4 does not touch them at all.
  if ((mask & 0x800u) == 0 || !in.modules) return;
  // The module count is clamped to IO_MAX_MODULES before indexing modules[].
  const uint32_t modules = in.modules->moduleCount < IO_MAX_MODULES ? in.modules->moduleCount : IO_MAX_MODULES;
  for (uint32_t m = 0; m < modules; ++m) {
    // An output entry is enabled only below the module's pin count. A module with 4 pins enables
    // its entries 1..4 and leaves 5..16 gray.
    const uint32_t outputs = in.modules->modules[m].outputPinCount;
    for (uint32_t n = 0; n < IO_OUTPUTS_PER_MODULE; ++n)
      Enable(menu, kOutputStart[m] + n, n < outputs && in.deviceType != DEVICE_TYPE_NO_PTZ);
  }
}

// Deleting and then inserting at SERVER_INFO_POSITION puts the entry back at the same place with
// the other text.
void SetServerInfoText(HMENU menu, bool statusScreenOn) {
  DeleteMenu(menu, IDM_SERVER_INFO, MF_BYCOMMAND);
  InsertMenu(menu, SERVER_INFO_POSITION, MF_BYPOSITION | MF_STRING, IDM_SERVER_INFO,
             statusScreenOn ? u"ImageView" : u"ServerInfo");
}

// Out-of-range or equal indices return zero steps.
CameraMove ShorterWay(int32_t count, int32_t current, int32_t chosen) {
  CameraMove move;
  if (count <= 0 || current < 0 || chosen < 0 || current >= count || chosen >= count || current == chosen)
    return move;
  const int32_t d = chosen > current ? chosen - current : current - chosen;
  // This compares direct distance with half the count. With count 10, current 2 and chosen 9, d is
  // 7, which is above 5, so it moves previous 3 steps. With chosen 7, d is 5, so it moves next 5
  // steps.
  if (d <= count / 2) {
    move.previous = chosen < current;
    move.steps = d;
  } else {
    move.previous = chosen > current;
    move.steps = count - d;
  }
  return move;
}

}  // namespace pallux
