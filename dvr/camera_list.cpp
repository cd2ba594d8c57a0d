/*
 * Parses the recorder's camera list, camera-selection record and status bytes into storage the
 * caller owns. StoreCameraList records the version first, and that version then steers Count, Name
 * and Present to one of two buffers. Each buffer holds Count 64-byte names followed by Count
 * 4-byte presence flags. Words are copied with memcpy, so unaligned payloads are read in host byte
 * order.
 */
#include "dvr/camera_list.h"

#include <algorithm>
#include <cstring>

#include "dvr/dvr_opcodes.h"
#include "platform/trace.h"

namespace pallux {
namespace {

// Name and Present both go through this, so they read the buffer that StoreCameraList filled for
// the stored version.
const uint8_t* Layout(const CameraList& list) {
  return list.version >= DVR_VERSION_8300 ? list.newLayout : list.oldLayout;
}

}  // namespace

uint32_t CameraList::Count() const {
  return version >= DVR_VERSION_8300 ? CAMERA_LIST_NEW_COUNT : CAMERA_LIST_OLD_COUNT;
}

const char* CameraList::Name(uint32_t index) const {
  if (index >= Count()) return "";
  return reinterpret_cast<const char*>(Layout(*this) + index * CAMERA_NAME_BYTES);
}

bool CameraList::Present(uint32_t index) const {
  if (index >= Count()) return false;
  uint32_t flag = 0;
  // The flags follow all the names. For example, new layout index 3 reads bytes 64*64 + 12 = 4108
  // to 4111, and any value but 1 counts as absent.
  std::memcpy(&flag, Layout(*this) + Count() * CAMERA_NAME_BYTES + 4 * index, 4);
  return flag == 1;
}

bool StoreCameraList(CameraList* list, uint32_t version, const uint8_t* payload, size_t length) {
  if (!list) return false;
  // The version is set first because Count, used below, depends on it.
  list->version = version;
  uint8_t* dest = version >= DVR_VERSION_8300 ? list->newLayout : list->oldLayout;
  const size_t size = version >= DVR_VERSION_8300 ? CAMERA_LIST_NEW_BYTES : CAMERA_LIST_OLD_BYTES;
  std::memset(dest, 0, size);
  // A short or null payload leaves the rest of the buffer zero, so those cameras read as absent
  // and nameless.
  if (payload) std::memcpy(dest, payload, std::min(size, length));
  // A name that fills its field would run into the next one when shown.
  for (uint32_t i = 0; i < list->Count(); ++i) dest[i * CAMERA_NAME_BYTES + CAMERA_NAME_BYTES - 1] = 0;
  bool any = false;
  for (uint32_t i = 0; i < list->Count(); ++i) any = any || list->Present(i);
  Trace(any ? "Camera List Check OK\n" : "Camera List Check FAIL\n");
  return any;
}

bool ParseCameraRecord(const uint8_t* payload, size_t length, CameraRecord* record) {
  if (!payload || !record || length < CAMERA_RECORD_BYTES) return false;
  uint32_t w[7];
  // The seven words are taken in host byte order, and the record's fields are written only after
  // the length check.
  std::memcpy(w, payload, sizeof w);
  record->CurrentCamera = static_cast<int32_t>(w[0]);
  record->CameraPtz = w[1];
  record->CameraId = static_cast<int32_t>(w[2]);
  record->CameraAddr = static_cast<int32_t>(w[3]);
  record->cameraAudio = w[4];
  record->PtzMenuBitMask = w[5];
  record->cameraOption = w[6];
  Trace("CurrentCamera: %d\n", record->CurrentCamera);
  Trace("CameraId: %d\n", record->CameraId);
  Trace("CameraAddr: %d\n", record->CameraAddr);
  Trace("CameraPtz: %d\n", static_cast<int>(record->CameraPtz));
  Trace("PtzMenuBitMask=%x\n", record->PtzMenuBitMask);
  return true;
}

size_t StoreCameraStatus(uint8_t status[CAMERA_STATUS_BYTES], const uint8_t* payload, size_t length) {
  if (!status || !payload) return 0;
  const size_t n = std::min<size_t>(CAMERA_STATUS_BYTES, length);
  std::memcpy(status, payload, n);
  return n;
}

}  // namespace pallux
