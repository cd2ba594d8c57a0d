// Menu bar 105 of the live view and its enabling rules, and the camera
// select switch of the camera list dialog. UI thread only.
#pragma once

#include <cstdint>

#include "dvr/io_modules.h"
#include "platform/menubar.h"

namespace pallux {

// The bar: "Stop" on the left, "Control" on the right with Image, Movement,
// Speed, Camera, GoPreset, Record, Server Info, Chage Camera, IO Modules.
MenuBarTemplate LiveViewMenuBar();

// What the enabling rules look at.
struct LiveMenuInputs {
  bool dvr = true;             // identify word 0x11223344
  uint32_t deviceType = 0;     // 51 keeps the PTZ and output entries gray
  int32_t currentCamera = -1;  // Start/Stop need a camera below 32
  bool cameraPtz = false;
  uint32_t ptzMenuMask = 0;
  int32_t presetCount = 0;
  const IoModuleTable* modules = nullptr;
};

// Applies the enabling rules to the Control menu.
void RefreshLiveMenus(HMENU control, const LiveMenuInputs& in);

// "Server Info" <-> "ImageView": deletes the entry and inserts it again at
// its place with the other text.
void SetServerInfoText(HMENU control, bool statusScreenOn);

// The camera list dialog's switch: from `current` to `chosen` among `count`
// entries by the shorter way round.
struct CameraMove {
  bool previous = false;
  int32_t steps = 0;
};
CameraMove ShorterWay(int32_t count, int32_t current, int32_t chosen);

}  // namespace pallux
