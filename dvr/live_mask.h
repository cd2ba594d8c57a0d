// Which cameras of a multi-view have video, and which grid cell is current,
// as each video header of the live stream updates them. Pure functions of
// their arguments; called by the session's client thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "dvr/camera_list.h"

namespace pallux {

// Multi-views chosen in the camera list box, counted after the cameras:
// selection - camera count.
constexpr int32_t MULTI_VIEW_4 = 0;
constexpr int32_t MULTI_VIEW_9 = 1;
constexpr int32_t MULTI_VIEW_16 = 2;
constexpr int32_t MULTI_VIEW_17_32 = 3;

// Recorders of version 8300 and higher: bit i set when camera i + 1 is
// normal or recording.
uint32_t LiveMaskFromStatus(const uint8_t status[CAMERA_STATUS_BYTES]);

// Keeps the bits of the chosen multi-view: 4 -> bits 0..3, 9 -> 0..8,
// 16 -> 0..15, 17 to 32 -> bits 16..31 moved down; any other view keeps all.
uint32_t NarrowLiveMask(uint32_t mask, int32_t multiView);

struct GridState {
  int32_t gridIndex = -1;
  int32_t savedGridIndex = -1;
};

// Moves the current grid cell after a header with `liveMask`. The first time
// the 16-channel view is seen in the process (`multiViewSeen`, shared by all
// sessions) the cell is chosen afresh; from then on the 17-to-32 view keeps
// the previous cell aside and points at its first live camera, and leaving
// that view brings the previous cell back.
void UpdateGridIndex(GridState* grid, uint32_t liveMask, int32_t multiView,
                     const uint8_t status[CAMERA_STATUS_BYTES], std::atomic<uint32_t>* multiViewSeen);

}  // namespace pallux
