// The live stream of one connection, after OP_CMD_VIDEO_START: a header
// packet and data packets per frame (OP_CMD_VIDEO_REQ1), ADPCM blocks
// (OP_CMD_GET_WAV_REQ1) for a camera with sound, paced at the configured
// rate. The stream pauses as soon as the client sends anything (a command),
// between two frames, so that a command is never answered in the middle of
// a frame.
//
// Runs on the connection's thread; the stop flag is seen within ~20 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dvr/cmd_channel.h"
#include "platform/time.h"
#include "sim/dvr/dvr_state.h"
#include "sim/dvr/picture_encoder.h"

namespace pallux::sim {

constexpr uint32_t VIDEO_HEADER_BYTES = 28;  // size, SYSTEMTIME, recording flag, live mask
constexpr uint32_t VIDEO_CHUNK_BYTES = 8192;  // payload of each data packet
constexpr uint32_t AUDIO_BLOCK_MS = 250;      // 2000 samples at 8 kHz
// Clients keep each frame in a slot of this many bytes and drop larger ones,
// so the stream codes coarser until its frames fit.
constexpr size_t MAX_FRAME_BYTES = 16384;

// What the client has chosen on this connection.
struct ViewSettings {
  uint32_t code = 0;  // the number it selected (camera index or view code)
  int camera = -1;    // camera index when one camera is shown
  int grid = 0;       // 2, 3 or 4 for a multi-view
  int firstCamera = 0;
  int sizeIndex = 1;  // 0 320x240, 1 176x144, others 160x120
  bool rotated = false;
  int quality = 50;
};

// Picture size of the settings, after rotation.
void PictureSize(const ViewSettings& view, int* width, int* height);

// The picture the stream sends for these settings at `time`: top row first,
// as the client shows it.
void RenderView(const DvrState& state, const ViewSettings& view, const SYSTEMTIME& time,
                std::vector<uint8_t>* picture);

enum class StreamEnd {
  Paused,   // the client sent something: serve it
  Dropped,  // a fault switch cut the connection
  Broken,   // a send failed or no encoder could be made
  Stopped,  // the server is stopping
};

class LiveStream {
 public:
  // `framesSent` counts whole frames over the connection's life (fault switches).
  LiveStream(DvrState& state, CmdChannel& channel, const std::atomic<bool>& stop, uint32_t& framesSent,
             std::string who)
      : state_(state), channel_(channel), stop_(stop), framesSent_(framesSent), who_(std::move(who)) {}

  StreamEnd Run(const ViewSettings& view);

 private:
  std::unique_ptr<PictureEncoder> OpenEncoder(const ViewSettings& view, int quality);
  // Codes the picture; when the frame is too large for a client's slot,
  // opens a coarser encoder and codes the picture again. Empty on failure.
  std::vector<uint8_t> Code(const ViewSettings& view);
  // Sends one frame; false when the connection must end (fault or failure).
  bool SendFrame(const ViewSettings& view, StreamEnd* end);
  bool SendAudioBlock(int camera, uint32_t blockNumber);
  // Sleeps until `dueTick`, returning early (false) when the client sent
  // something or the server stops.
  bool WaitUntil(uint32_t dueTick);

  DvrState& state_;
  CmdChannel& channel_;
  const std::atomic<bool>& stop_;
  uint32_t& framesSent_;
  std::string who_;
  std::unique_ptr<PictureEncoder> encoder_;
  int quality_ = 50;
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> wire_;  // the packets of one frame or audio block
};

}  // namespace pallux::sim
