/*
 * Builds the live-camera bitmask from per-camera status bytes, narrows it to a multi-view's
 * cameras, and moves the current grid cell as video headers arrive; GridState carries the current
 * and set-aside cells between calls.
 */
#include "dvr/live_mask.h"

namespace pallux {
namespace {

bool ShowsVideo(uint8_t status) { return status == CAMERA_STATUS_NORMAL || status == CAMERA_STATUS_RECORDING; }

}  // namespace

uint32_t LiveMaskFromStatus(const uint8_t status[CAMERA_STATUS_BYTES]) {
  uint32_t mask = 0;
  // Only the first 32 status bytes are read, one mask bit each.
  for (uint32_t i = 0; i < 32; ++i) {
    if (ShowsVideo(status[i])) mask |= 1u << i;
  }
  return mask;
}

uint32_t NarrowLiveMask(uint32_t mask, int32_t multiView) {
  switch (multiView) {
    case MULTI_VIEW_4: return mask & 0xFu;
    case MULTI_VIEW_9: return mask & 0x1FFu;
    case MULTI_VIEW_16: return mask & 0xFFFFu;
    // Camera 17 moves to bit 0: 0x00030000 becomes 0x3.
    case MULTI_VIEW_17_32: return mask >> 16;
    default: return mask;
  }
}

void UpdateGridIndex(GridState* grid, uint32_t liveMask, int32_t multiView,
                     const uint8_t status[CAMERA_STATUS_BYTES], std::atomic<uint32_t>* multiViewSeen) {
  // The lowest live bit among 0..15 picks the cell, doubled: mask 0b100 gives cell 4; a mask with
  // only higher bits gives cell 0.
  if (grid->gridIndex == -1 && liveMask != 0) {
    grid->gridIndex = 0;
    for (int bit = 0; bit < 16; ++bit) {
      if (liveMask & (1u << bit)) {
        grid->gridIndex = 2 * bit;
        break;
      }
    }
  }
  if (grid->gridIndex == -1) return;
  // Only the first sighting in the process resets the cell, which the next header chooses afresh.
  if (multiView == MULTI_VIEW_16 && multiViewSeen->load() == 0) {
    multiViewSeen->store(1);
    grid->gridIndex = -1;
  }
  if (multiViewSeen->load() != 1) return;
  if (multiView == MULTI_VIEW_17_32) {
    // Saved once, so later headers in this view keep the original cell aside.
    if (grid->savedGridIndex == -1) {
      grid->savedGridIndex = grid->gridIndex;
      int32_t first = 0;  // no live camera among 17..32: the first cell
      for (int32_t camera = 17; camera <= 32; ++camera) {
        // If camera 19 is the first live one, the cell is 2.
        if (ShowsVideo(status[camera - 1])) {
          first = camera - 17;
          break;
        }
      }
      grid->gridIndex = first;
    }
  } else if (grid->savedGridIndex != -1) {
    grid->gridIndex = grid->savedGridIndex;
    grid->savedGridIndex = -1;
  }
}

}  // namespace pallux
