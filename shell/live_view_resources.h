// Identifiers of the live view: dialog 102 and its controls, menu bar 105
// and its commands, the camera list dialog 113, and the messages that the
// session's threads post to the view.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace pallux {

// ---- Dialog 102 ----
inline constexpr int IDD_LIVE = 102;
inline constexpr int IDC_CAMERA_LIST = 1005;  // combo box
inline constexpr int IDC_CAMERA_LABEL = 1006;  // static "Camera"

// ---- Menu bar 105 ----
inline constexpr int IDR_LIVE_MENUBAR = 105;
inline constexpr uint32_t IDM_LIVE_STOP = 40030;     // left soft key
inline constexpr uint32_t IDM_LIVE_CONTROL = 40016;  // right soft key's button

inline constexpr uint32_t IDM_HIGH_QUALITY = 40339;
inline constexpr uint32_t IDM_MID_QUALITY = 40340;
inline constexpr uint32_t IDM_LOW_QUALITY = 40341;
inline constexpr uint32_t IDM_ROTATE = 40041;
inline constexpr uint32_t IDM_SNAPSHOT = 40040;
inline constexpr uint32_t IDM_FULL_SCREEN = 40355;
inline constexpr uint32_t IDM_CIF = 40412;
inline constexpr uint32_t IDM_QCIF = 40413;

inline constexpr uint32_t IDM_PTZ_UP = 40045;
inline constexpr uint32_t IDM_PTZ_DOWN = 40046;
inline constexpr uint32_t IDM_PTZ_LEFT = 40047;
inline constexpr uint32_t IDM_PTZ_RIGHT = 40048;
inline constexpr uint32_t IDM_PTZ_AUTO = 40055;
inline constexpr uint32_t IDM_PTZ_HOME = 40056;
inline constexpr uint32_t IDM_SPEED_STEP1 = 41101;  // to 41105
inline constexpr uint32_t IDM_SPEED_STEP5 = 41105;
inline constexpr uint32_t IDM_AUTO_FOCUS = 40049;
inline constexpr uint32_t IDM_FOCUS_FAR = 40050;
inline constexpr uint32_t IDM_FOCUS_NEAR = 40051;
inline constexpr uint32_t IDM_ZOOM_IN = 40052;
inline constexpr uint32_t IDM_ZOOM_OUT = 40053;
inline constexpr uint32_t IDM_GO_PRESET1 = 40067;   // GoPreset1..16: 40067..40082
inline constexpr uint32_t IDM_GO_PRESET16 = 40082;
inline constexpr uint32_t IDM_GO_PRESET17 = 40415;  // GoPreset17..64: 40415..40462
inline constexpr uint32_t IDM_GO_PRESET64 = 40462;

inline constexpr uint32_t IDM_RECORD_START = 40343;
inline constexpr uint32_t IDM_RECORD_STOP = 40344;
inline constexpr uint32_t IDM_RECORD_START_ALL = 40346;
inline constexpr uint32_t IDM_RECORD_STOP_ALL = 40347;
inline constexpr uint32_t IDM_NEXT_CAM = 40357;
inline constexpr uint32_t IDM_PREV_CAM = 40358;
inline constexpr uint32_t IDM_LIST_ALL = 41011;
inline constexpr uint32_t IDM_SERVER_INFO = 40345;
inline constexpr int SERVER_INFO_POSITION = 6;  // in the Control menu

// Output entries: module m (1..8) owns 16 identifiers from its start.
inline constexpr uint32_t IO_OUTPUTS_PER_MODULE = 16;
inline constexpr uint32_t kOutputStart[8] = {40084, 40116, 40148, 40179, 40211, 40243, 40275, 40307};
inline constexpr uint32_t IDM_OUTPUT_FIRST = 40084;  // every output entry lies in 40084..40337
inline constexpr uint32_t IDM_OUTPUT_LAST = 40337;

// Preset index of a GoPreset command, -1 for any other id.
constexpr int PresetIndexOf(uint32_t id) {
  if (id >= IDM_GO_PRESET1 && id <= IDM_GO_PRESET16) return static_cast<int>(id - IDM_GO_PRESET1);
  if (id >= IDM_GO_PRESET17 && id <= IDM_GO_PRESET64) return static_cast<int>(id - 40399);
  return -1;
}
// Command id of GoPreset k (1..64).
constexpr uint32_t GoPresetId(int k) {
  return k <= 16 ? IDM_GO_PRESET1 + static_cast<uint32_t>(k - 1) : 40399u + static_cast<uint32_t>(k - 1);
}

// ---- Camera list dialog 113, menu bar 110 ----
inline constexpr int IDD_CAMERA_LIST = 113;
inline constexpr int IDC_CAMERA_LIST_BOX = 1022;
inline constexpr uint32_t IDM_CAMERA_LIST_SELECT = 41001;
inline constexpr uint32_t IDM_CAMERA_LIST_CANCEL = 41002;

// ---- Messages posted to the view ----
inline constexpr UINT WM_LIVE_REFRESH_MENUS = WM_USER + 1;
inline constexpr UINT WM_LIVE_VIDEO_LOST = WM_USER + 2;
inline constexpr UINT WM_LIVE_BAD_RESOLUTION = WM_USER + 3;
inline constexpr UINT WM_LIVE_COUNTERS = WM_USER + 4;
inline constexpr UINT WM_LIVE_CLOSE = WM_USER + 5;

// The select key's timer.
inline constexpr UINT SELECT_KEY_TIMER_ID = 2;
inline constexpr uint32_t SELECT_KEY_TIMER_MS = 250;

// The greeting words of the connect step.
inline constexpr uint32_t IDENTIFY_DVR = 0x11223344;
inline constexpr uint32_t IDENTIFY_TOO_MANY_USERS = 0x44332211;
// Device type that turns the PTZ and output entries off.
inline constexpr uint32_t DEVICE_TYPE_NO_PTZ = 51;

}  // namespace pallux
