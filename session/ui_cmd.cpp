// The pending user command: composed and posted by the window thread,
// carried out by the client thread between two passes of its loop.
#include <cstring>

#include "dvr/dvr_opcodes.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "session/my_image.h"

namespace pallux {
namespace {

// Stores the word in the machine's byte order.
void PutWord(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }

}  // namespace

void MyImage::PostCommand(uint32_t opcode, const void* payload, uint32_t length) {
  // A payload that is too long, or missing while length is non-zero, is dropped and nothing is
  // posted.
  if (length > UI_CMD_PAYLOAD_BYTES || (length != 0 && payload == nullptr)) return;
  // Cleared first, so payload bytes past length are zero.
  UiCmdBuf = UiCommand{};
  UiCmdBuf.opcode = opcode;
  UiCmdBuf.length = length;
  if (length != 0) std::memcpy(UiCmdBuf.payload, payload, length);
  PostUiCmd();
}

// Two phases: place the command when no other is pending, then wait until the client thread clears
// UiCmdFlag or stops.
void MyImage::PostUiCmd() {
  if (!imageOpen_ || !imageMutex_) return;
  bool placed = false;
  // Up to 6000 attempts, each waiting up to 1 ms for the lock plus a 1 ms sleep.
  for (uint32_t attempt = 0; attempt < POST_UI_CMD_ATTEMPTS && !placed; ++attempt) {
    if (!imageMutex_->Lock(1)) {
      Sleep(1);
      continue;
    }
    if (UiCmdFlag.load() == 1) {
      // Another command is still pending: give the client thread time to
      // finish it rather than spending every attempt at once.
      imageMutex_->Unlock();
      Sleep(1);
      continue;
    }
    // Copied under "ImageMutex", so the client thread never reads a half-written command.
    UiCmd = UiCmdBuf;
    UiCmdFlag = 1;
    imageMutex_->Unlock();
    placed = true;
  }
  if (!placed) Trace("PostUiCmd: command %u dropped\n", UiCmdBuf.opcode);
  // Runs even when placing failed. It then waits for the command that was already pending. Each
  // pass sleeps 10 ms.
  for (uint32_t pass = 0; pass < POST_UI_CMD_WAIT_PASSES; ++pass) {
    if (imageMutex_->Lock(1)) {
      imageMutex_->Unlock();
      if (UiCmdFlag.load() == 0 || ThreadActive.load() == 0) break;
    }
    Sleep(10);
  }
}

int MyImage::ClientUiCmd(CmdChannel* ch) {
  // Lock(0) does not wait, so a busy "ImageMutex" only delays the command to a later pass of the
  // client loop.
  if (!imageMutex_ || !imageMutex_->Lock(0)) return 1;
  if (UiCmdFlag.load() == 0) {
    imageMutex_->Unlock();
    return 1;
  }
  // The working copy lets "ImageMutex" be released during the exchange. PostUiCmd places nothing
  // new while UiCmdFlag is still 1.
  UiCmdBuf1 = UiCmd;
  imageMutex_->Unlock();
  Trace("ClientUiCmd: UiCmdFlag = 1, opcode %u\n", UiCmdBuf1.opcode);

  if (!PackSendCmd(ch, UiCmdBuf1.opcode, UiCmdBuf1.length, UiCmdBuf1.payload)) {
    // Clearing the flag on every failure path releases the waiting PostUiCmd.
    UiCmdFlag = 0;
    return 0;
  }
  for (;;) {
    if (!RecvCmdPkt(ch)) {
      UiCmdFlag = 0;
      return 0;
    }
    const uint32_t op = ch->RecvOpcode();
    if (op == RESPOND_ACK) break;
    // Frame and audio packets still in flight from the stream.
    if (op == OP_CMD_GET_WAV_REQ1 || op == OP_CMD_VIDEO_REQ1) continue;
    UiCmdFlag = 0;
    return 0;
  }
  // Runs only after RESPOND_ACK, and reads that packet's payload.
  FinishCommand(ch);
  UiCmdFlag = 0;
  return 1;
}

void MyImage::FinishCommand(CmdChannel* ch) {
  const uint8_t* payload = ch->RecvPayload();
  const uint32_t length = ch->RecvLength();
  switch (UiCmdBuf1.opcode) {
    case OP_CMD_GET_CAMERA_LIST:
      StoreCameraList(&cameraList, m_SVRVersionNumber.load(), payload, length);
      break;
    case OP_CMD_SELECT_CAMERA:
      StoreCameraRecord(payload, length);
      break;
    case OP_CMD_SET_IMAGE_SIZE: {
      uint32_t index = 0;
      std::memcpy(&index, UiCmdBuf1.payload, 4);
      // Index 2 and any unsupported index both get 160 x 120.
      int w = 160, h = 120;
      if (index == 0) {
        w = 320;
        h = 240;
      } else if (index == 1) {
        w = 176;
        h = 144;
      } else if (index != 2) {
        Trace("NOT SUPPORT IMAGE SIZE\n");
      }
      // While rotated, index 1 gives 144 x 176.
      if (rotated_.load()) std::swap(w, h);
      ResetPicture(w, h);
      break;
    }
    case OP_CMD_ROTATE: {
      int w = 0, h = 0;
      {
        std::lock_guard picture(pictureLock_);
        w = width_;
        h = height_;
      }
      // Width and height swap from the current picture, whatever the payload says.
      ResetPicture(h, w);
      break;
    }
    case OP_CMD_GET_CAMERA_STATUS:
      StoreCameraStatus(cameraStatus, payload, length);
      break;
    default:
      break;
  }
}

void MyImage::StoreCameraRecord(const uint8_t* payload, size_t length) {
  CameraRecord r;
  // A record that fails to parse leaves the previous camera fields in place.
  if (!ParseCameraRecord(payload, length, &r)) {
    Trace("Camera record of %zu bytes ignored\n", length);
    return;
  }
  CurrentCamera = r.CurrentCamera;
  CameraPtz = r.CameraPtz;
  CameraId = r.CameraId;
  CameraAddr = r.CameraAddr;
  cameraAudio = r.cameraAudio;
  PtzMenuBitMask = r.PtzMenuBitMask;
  cameraOption = r.cameraOption;
}

// ---- Window-side commands ---------------------------------------------------

void MyImage::RequestCameraList() { PostCommand(OP_CMD_GET_CAMERA_LIST, nullptr, 0); }
void MyImage::SelectCamera(uint32_t camera) { PostCommand(OP_CMD_SELECT_CAMERA, &camera, 4); }

static void Quality(MyImage* s, uint32_t a, uint32_t b) {
  uint8_t payload[8];
  PutWord(payload, a);
  PutWord(payload + 4, b);
  s->PostCommand(OP_CMD_SET_QUALITY, payload, 8);
}
void MyImage::OnHighQuality() { Quality(this, 75, 1); }
void MyImage::OnMiddleQuality() { Quality(this, 50, 2); }
void MyImage::OnLowQuality() { Quality(this, 30, 2); }

static void ImageSize(MyImage* s, uint32_t index) { s->PostCommand(OP_CMD_SET_IMAGE_SIZE, &index, 4); }
void MyImage::OnLargerImg() { ImageSize(this, 0); }
void MyImage::OnMediumImg() { ImageSize(this, 1); }
void MyImage::OnSmallImg() { ImageSize(this, 2); }
// Two separate commands, each waiting for its own completion before the next is posted.
void MyImage::OnCif() {
  OnLowQuality();
  OnLargerImg();
}
void MyImage::OnQcif() { OnSmallImg(); }

void MyImage::OnRotate() {
  if (!imageOpen_) return;
  // rotated_ flips before the command is sent. FinishCommand swaps the picture only once the
  // recorder acknowledges.
  const uint32_t value = rotated_.load() ^ 1u;
  rotated_ = value;
  PostCommand(OP_CMD_ROTATE, &value, 4);
}

void MyImage::OnRecordStartAll() { PostCommand(OP_CMD_RECORD_START_ALL, nullptr, 0); }
void MyImage::OnRecordStart() { PostCommand(OP_CMD_RECORD_START, nullptr, 0); }
void MyImage::OnRecordStopAll() { PostCommand(OP_CMD_RECORD_STOP_ALL, nullptr, 0); }
void MyImage::OnRecordStop() { PostCommand(OP_CMD_RECORD_STOP, nullptr, 0); }
void MyImage::RequestCameraStatus() { PostCommand(OP_CMD_GET_CAMERA_STATUS, nullptr, 0); }

}  // namespace pallux
