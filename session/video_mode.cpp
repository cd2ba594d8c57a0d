// The DVR live stream on the client thread: the video request, frames into
// the ring, audio blocks decoded and handed on, and the exit step.
#include <cstring>

#include "dvr/dvr_opcodes.h"
#include "platform/time.h"
#include "platform/trace.h"
#include "session/my_image.h"

namespace pallux {
namespace {

constexpr uint32_t RING_WAIT_MS = 2;
constexpr uint32_t MIN_DECODED_AUDIO_BYTES = 3;  // blocks of 2 bytes or less are not decoded

void ClearRecvOpcode(CmdChannel* ch) { std::memset(ch->recvArea, 0, 4); }

}  // namespace

// Returns 0 at once, with nothing sent, when no camera is current, a UI command is pending or the
// info view is up. Inside the loop, the same UI and info-view checks return 0 without the exit
// step. Receive failures, ring-wait shutdown and a UI command seen after a frame all go through
// StreamExit.
int MyImage::VideoMode1(CmdChannel* ch) {
  if (CurrentCamera.load() < 0 || UiCmdFlag.load() != 0 || infoView.load() != 0) return 0;
  {
    // No frame is being decoded while the counters start again.
    std::lock_guard picture(pictureLock_);
    firstShown = 0;
    startTick = 0;
    firstFrameTime = 0;
    ring->Clear();
  }
  byteCount = 0;
  // Zeroes the first four bytes of the receive area before the start command is sent; StreamExit
  // does the same after a completed exit step.
  ClearRecvOpcode(ch);
  if (!PackSendCmd(ch, OP_CMD_VIDEO_START, 0, nullptr)) {
    // The connection is gone; trying again would only spin.
    return StreamExit(ch, ID_RECV_STREAM_ERR);
  }
  // Set only once the start command went out, and cleared first thing in StreamExit.
  ring->streaming = 1;
  if (window_) window_->StartFrameTimer(FRAME_TIMER_MS, VideoTimerProc);

  for (;;) {
    if (UiCmdFlag.load() != 0 || infoView.load() != 0) return 0;
    if (!RecvCmdPkt(ch)) return StreamExit(ch, ID_RECV_STREAM_ERR);
    const uint32_t op = ch->RecvOpcode();
    if (op == OP_CMD_VIDEO_REQ1) {
      // The ring is polled every RING_WAIT_MS until a slot frees up. A pending UI command leaves
      // with 0 and skips the exit step; ThreadActive at zero runs the exit step with no error
      // code.
      while (ring->Full()) {
        Sleep(RING_WAIT_MS);
        if (UiCmdFlag.load() != 0) {
          Trace("(VideoMode1 goto VideoJump;\n");
          return 0;
        }
        if (ThreadActive.load() == 0) {
          Trace("(VideoMode1 ThreadActive==0\n");
          return StreamExit(ch, 0);
        }
      }
      const VideoHeader header = ParseVideoHeader(ch->RecvPayload(), ch->RecvLength());
      recordingNow = header.recording;
      uint32_t mask = header.liveMask;
      // From DVR_VERSION_8300 on, the header's live mask is replaced by one built from
      // cameraStatus.
      if (m_SVRVersionNumber.load() >= DVR_VERSION_8300) mask = LiveMaskFromStatus(cameraStatus);
      const int32_t selection = listSelection.load();
      // -1 when nothing is selected; otherwise the selection minus listCameraCount, so selection 5
      // with 4 list cameras gives view 1.
      const int32_t view = selection < 0 ? -1 : selection - listCameraCount.load();
      liveMask = NarrowLiveMask(mask, view);
      {
        std::lock_guard lock(gridMutex);
        UpdateGridIndex(&grid, liveMask.load(), view, cameraStatus, &multiViewSeen);
      }

      // writeCount only grows, so the modulo wraps it around the ring; with 8 slots, for instance,
      // write 10 would land in slot 2.
      const uint32_t slot = ring->writeCount.load() % FRAME_SLOTS;
      ring->times[slot] = header.time;
      // Counts the announced size, including frames that are later discarded.
      byteCount += header.frameSize;
      const BlockResult r = RecvBlock(ch, OP_CMD_VIDEO_REQ1, header.frameSize, ring->slots[slot], FRAME_SLOT_BYTES);
      if (r == BlockResult::RecvFailed) {
        Trace("(RecvCmdPkt == FALSE)(V)\n");
        return StreamExit(ch, ID_GET_REQ_DATA_ERR);
      }
      if (r == BlockResult::WrongOpcode) {
        Trace("(OP_CMD_VIDEO_REQ1 !=)ID_GET_REQ_DATA_ERR\n");
        return StreamExit(ch, ID_GET_REQ_DATA_ERR);
      }
      // A discarded frame is not published: writeCount stays, and the slot is reused by the next
      // frame.
      if (r == BlockResult::Discarded) {
        Trace("Frame of %u bytes above the slot size discarded\n", header.frameSize);
      } else if (header.frameSize > 0) {
        // Size is stored before the release increment, so a reader that acquires writeCount sees
        // this frame's size and bytes. The size is narrowed to 16 bits. A zero-size frame is never
        // published.
        ring->sizes[slot] = static_cast<uint16_t>(header.frameSize);
        ring->writeCount.fetch_add(1, std::memory_order_release);
      }
      if (UiCmdFlag.load() != 0) {
        Trace("(VideoMode1 UiCmdFlag == 1\n");
        return StreamExit(ch, 0);
      }
    } else if (op == OP_CMD_GET_WAV_REQ1) {
      const uint32_t size = ParseAudioHeader(ch->RecvPayload(), ch->RecvLength());
      const int error = ReceiveAudio(ch, size);
      if (error != 0) return StreamExit(ch, error);
    }
    // Any other opcode is ignored.
  }
}

// Returns an error only when the receive fails or the opcode is wrong. Discarded, short or
// undecodable blocks return 0 and the stream goes on.
int MyImage::ReceiveAudio(CmdChannel* ch, uint32_t size) {
  const BlockResult r = RecvBlock(ch, OP_CMD_GET_WAV_REQ1, size, audioBlock_.data(), audioBlock_.size());
  if (r == BlockResult::RecvFailed) {
    Trace("(RecvCmdPkt == FALSE)(A)\n");
    return ID_GET_REQ_DATA_ERR;
  }
  if (r == BlockResult::WrongOpcode) {
    Trace("(OP_CMD_GET_WAV_REQ1 == AudioErr)\n");
    return ID_GET_REQ_DATA_ERR;
  }
  if (r == BlockResult::Discarded) {
    Trace("Audio block of %u bytes above the buffer size discarded\n", size);
    return 0;
  }
  // Blocks of 0 to 2 bytes are dropped before byteCount, so they are not counted.
  if (size < MIN_DECODED_AUDIO_BYTES) return 0;
  byteCount += size;
  // Decodes into 16-bit samples. A result of 0 means the block could not yield AUDIO_BLOCK_SAMPLES
  // samples.
  const size_t bytes = media::adpcm::decodeBlock16(&adpcm_, audioSamples_.data(), audioSamples_.size(),
                                                   audioBlock_.data(), size, 0, AUDIO_BLOCK_SAMPLES);
  if (bytes == 0) {
    Trace("Audio block of %u bytes too short for %u samples\n", size, AUDIO_BLOCK_SAMPLES);
    return 0;
  }
  // Set to 2 only after a block decoded; StreamExit resets it to 0.
  audioStarted = 2;
  if (audio_) audio_->PutBlock(audioSamples_.data(), AUDIO_BLOCK_SAMPLES);
  return 0;
}

// The order is: stop the timer and audio, run the UI command on the channel, then end the audio. A
// failed ClientUiCmd returns ID_SEND_CMD_ERR in place of `error`, and the opcode area is then left
// as it was.
int MyImage::StreamExit(CmdChannel* ch, int error) {
  ring->streaming = 0;
  if (window_) window_->StopFrameTimer();
  audioStarted = 0;
  if (audio_) audio_->Stop();
  const int commandDone = ClientUiCmd(ch);
  if (audio_) audio_->End();
  if (!commandDone) {
    Trace("ID_SEND_CMD_ERR\n");
    return ID_SEND_CMD_ERR;
  }
  ClearRecvOpcode(ch);
  return error;
}

}  // namespace pallux
