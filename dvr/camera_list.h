// What the recorder says about its cameras: the camera list (two layouts,
// chosen by the recorder's version), the current-camera record of a camera
// selection, and the camera status bytes. Parsing only; the session keeps
// the results. Every function reads at most the payload length it is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pallux {

constexpr uint32_t CAMERA_NAME_BYTES = 64;
constexpr uint32_t CAMERA_LIST_OLD_COUNT = 32;  // recorders below version 8300
constexpr uint32_t CAMERA_LIST_NEW_COUNT = 64;  // version 8300 and higher
constexpr uint32_t CAMERA_LIST_OLD_BYTES = CAMERA_LIST_OLD_COUNT * (CAMERA_NAME_BYTES + 4);  // 2176
constexpr uint32_t CAMERA_LIST_NEW_BYTES = CAMERA_LIST_NEW_COUNT * (CAMERA_NAME_BYTES + 4);  // 4352
constexpr uint32_t CAMERA_STATUS_BYTES = 64;

// Camera status byte values.
constexpr uint8_t CAMERA_STATUS_NORMAL = 0;
constexpr uint8_t CAMERA_STATUS_INACTIVE = 1;
constexpr uint8_t CAMERA_STATUS_LOST = 2;
constexpr uint8_t CAMERA_STATUS_RECORDING = 3;
constexpr uint8_t CAMERA_STATUS_CONNECTION_LOST = 4;

// One buffer of each layout; the payload goes into the one that fits the
// recorder's version. Entry i is camera i + 1.
struct CameraList {
  uint8_t oldLayout[CAMERA_LIST_OLD_BYTES] = {};
  uint8_t newLayout[CAMERA_LIST_NEW_BYTES] = {};
  uint32_t version = 0;  // the version the list was stored for

  uint32_t Count() const;  // 32 or 64
  // Camera `index`'s name, NUL-terminated within its 64 bytes (the last byte
  // is forced to 0 when the recorder filled the field); "" out of range.
  const char* Name(uint32_t index) const;
  bool Present(uint32_t index) const;
};

// Stores a list payload: cleared first, then at most the layout's size
// copied. Returns true when at least one camera is present (the list check).
bool StoreCameraList(CameraList* list, uint32_t version, const uint8_t* payload, size_t length);

// The seven words of the reply to a camera selection, in wire order.
struct CameraRecord {
  int32_t CurrentCamera = -1;
  uint32_t CameraPtz = 0;
  int32_t CameraId = -1;
  int32_t CameraAddr = -1;
  uint32_t cameraAudio = 0;
  uint32_t PtzMenuBitMask = 0;
  uint32_t cameraOption = 0;
};
constexpr uint32_t CAMERA_RECORD_BYTES = 28;

// False (record unchanged) when the payload is shorter than the seven words.
bool ParseCameraRecord(const uint8_t* payload, size_t length, CameraRecord* record);

// Copies the status payload, at most 64 bytes; bytes the payload lacks are
// left as they were. Returns the number of bytes copied.
size_t StoreCameraStatus(uint8_t status[CAMERA_STATUS_BYTES], const uint8_t* payload, size_t length);

}  // namespace pallux
