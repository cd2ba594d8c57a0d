/*
 * Runs one connection's live stream. Run opens an encoder, then loops. It sends any audio block
 * that is due ahead of the next frame, and waits for each frame's tick through WaitUntil.
 * WaitUntil also watches the socket, so a byte from the client pauses the stream. Each frame is
 * rendered by RenderView, flipped, coded by Code (which may lower quality_ and reopen the
 * encoder), then packed into wire_ as a header packet plus data packets and sent in one send.
 * framesSent_ belongs to the connection, so the fault switches count frames across every stream on
 * it.
 */
#include "sim/dvr/live_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/time.h"
#include "sim/dvr/dvr_opcodes.h"
#include "sim/dvr/send_packet.h"
#include "sim/dvr/test_picture.h"
#include "sim/dvr/tone_audio.h"
#include "util/byte_order.h"

namespace pallux::sim {
namespace {

// Longest single wait, and so the bound on how late stop_ or client input is noticed.
constexpr uint32_t kPollMs = 20;

// Signed tick difference: positive when `tick` is still ahead of now.
int32_t TicksUntil(uint32_t tick) { return static_cast<int32_t>(tick - GetTickCount()); }

}  // namespace

// sizeIndex 0 gives 320x240, 1 gives 176x144, and any other value 160x120. Rotation swaps the two,
// so a rotated index 1 is 144x176.
void PictureSize(const ViewSettings& view, int* width, int* height) {
  int w = 160, h = 120;
  if (view.sizeIndex == 0) w = 320, h = 240;
  if (view.sizeIndex == 1) w = 176, h = 144;
  *width = view.rotated ? h : w;
  *height = view.rotated ? w : h;
}

void RenderView(const DvrState& state, const ViewSettings& view, const SYSTEMTIME& time,
                std::vector<uint8_t>* picture) {
  int width = 0, height = 0;
  PictureSize(view, &width, &height);
  // The scene is drawn upright and then turned, as a turned camera would show it.
  const int sceneWidth = view.rotated ? height : width;
  const int sceneHeight = view.rotated ? width : height;
  std::vector<uint8_t> scene;
  if (view.grid > 0) {
    RenderMultiView(view.grid, view.firstCamera, state.Names(), state.PresentFlags(), time, sceneWidth, sceneHeight,
                    &scene);
  } else {
    RenderCamera(view.camera, state.Name(view.camera), time, sceneWidth, sceneHeight, &scene);
  }
  // Turns the upright sceneWidth x sceneHeight picture into the width x height picture that
  // PictureSize reports.
  if (view.rotated) {
    RotateClockwise(scene, sceneWidth, sceneHeight, picture);
  } else {
    *picture = std::move(scene);
  }
}

// A factory in the config replaces the recorder's own encoder. A null encoder is logged here and
// turned into StreamEnd::Broken by Run.
std::unique_ptr<PictureEncoder> LiveStream::OpenEncoder(const ViewSettings& view, int quality) {
  EncoderSettings settings;
  PictureSize(view, &settings.width, &settings.height);
  settings.fps = state_.Config().fps;
  settings.quality = quality;
  settings.form = state_.Config().frameForm;
  const auto& factory = state_.Config().encoderFactory;
  auto encoder = factory ? factory(settings) : CreateRecorderEncoder(settings);
  if (!encoder) {
    char line[128];
    std::snprintf(line, sizeof line, "%s no video encoder for %dx%d", who_.c_str(), settings.width, settings.height);
    state_.Log(line);
  }
  return encoder;
}

// quality_ persists for the rest of Run, so after one shrink, later frames start at the lower
// quality.
std::vector<uint8_t> LiveStream::Code(const ViewSettings& view) {
  std::vector<uint8_t> frame = encoder_->Encode(picture_);
  // Each pass keeps two thirds of the quality: 50, 33, 22, 14, 9, 6, 4, 2, 1. At 1 the loop stops
  // even if the frame is still too large; SendFrame then rejects it. Each new encoder starts a
  // fresh stream, so its frame carries the stream headers again.
  while (frame.size() > MAX_FRAME_BYTES && quality_ > 1) {
    quality_ = std::max(1, quality_ * 2 / 3);
    char line[128];
    std::snprintf(line, sizeof line, "%s frame of %zu bytes too large, quality lowered to %d", who_.c_str(),
                  frame.size(), quality_);
    state_.Log(line);
    encoder_ = OpenEncoder(view, quality_);
    // On failure encoder_ is left null and the empty result ends the stream.
    if (!encoder_) return {};
    frame = encoder_->Encode(picture_);
  }
  return frame;
}

StreamEnd LiveStream::Run(const ViewSettings& view) {
  quality_ = view.quality;
  encoder_ = OpenEncoder(view, quality_);
  if (!encoder_) return StreamEnd::Broken;

  // Sound is sent only when one camera is shown, never in a multi-view.
  const bool withAudio = view.grid == 0 && state_.HasAudio(view.camera);
  // Integer milliseconds: 25 fps gives 40 ms, and 30 fps gives 33 ms.
  const uint32_t interval = 1000u / static_cast<uint32_t>(state_.Config().fps);
  const uint32_t start = GetTickCount();
  // Due times are counted from start rather than from the last send, so a slow send does not push
  // back every later frame.
  uint32_t frame = 0;
  uint32_t audioBlocks = 0;
  for (;;) {
    if (stop_.load()) return StreamEnd::Stopped;
    // A camera with sound sends its first block before its first picture:
    // the client shows no picture of such a camera before it heard it.
    if (withAudio && static_cast<int32_t>(GetTickCount() - (start + audioBlocks * AUDIO_BLOCK_MS)) >= 0) {
      // continue re-checks stop_ and sends any further overdue blocks before the next frame is
      // considered.
      if (!SendAudioBlock(view.camera, audioBlocks++)) return StreamEnd::Broken;
      continue;
    }
    // WaitUntil returns false on stop or on client input. Stop is checked again here to tell the
    // two apart.
    if (!WaitUntil(start + frame * interval)) return stop_.load() ? StreamEnd::Stopped : StreamEnd::Paused;
    StreamEnd end = StreamEnd::Broken;
    if (!SendFrame(view, &end)) return end;
    ++frame;
    // More than a second behind (a slow client): skip to the present.
    if (TicksUntil(start + frame * interval) < -1000) frame = (GetTickCount() - start) / interval;
  }
}

// The sleeping happens inside SocketWaitReadable, in slices of at most 20 ms. Even when the due
// time has passed, the socket is still checked once (wait 0) so that pending client input wins
// over another frame.
bool LiveStream::WaitUntil(uint32_t dueTick) {
  for (;;) {
    if (stop_.load()) return false;
    const int32_t left = TicksUntil(dueTick);
    const uint32_t wait = left <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(left), kPollMs);
    if (SocketWaitReadable(channel_.socket, wait)) return false;
    if (left <= 0) return true;
  }
}

// The header packet is 28 bytes: frame size at 0, SYSTEMTIME at 4, recording flag at 20 and live
// mask at 24.
bool LiveStream::SendFrame(const ViewSettings& view, StreamEnd* end) {
  *end = StreamEnd::Broken;
  SYSTEMTIME now;
  GetLocalTime(&now);
  RenderView(state_, view, now, &picture_);
  int width = 0, height = 0;
  PictureSize(view, &width, &height);
  // Recorders code their pictures bottom row first.
  FlipRows(&picture_, width, height);
  const std::vector<uint8_t> frame = Code(view);
  if (frame.empty() || frame.size() > MAX_FRAME_BYTES) {
    state_.Log(who_ + " picture could not be coded, stream ended");
    return false;
  }

  bool recording = false;
  if (view.grid > 0) {
    // A grid of 3 starting at camera 4 covers cameras 4 to 12. The flag is set if any of them
    // records.
    for (int k = 0; k < view.grid * view.grid; ++k) recording = recording || state_.Recording(view.firstCamera + k);
  } else {
    recording = state_.Recording(view.camera);
  }
  uint8_t header[VIDEO_HEADER_BYTES];
  WriteLe32(header, static_cast<uint32_t>(frame.size()));
  std::memcpy(header + 4, &now, sizeof now);
  WriteLe32(header + 20, recording ? 1 : 0);
  WriteLe32(header + 24, state_.LiveMask());
  // wire_ is reused for every frame and block, so it must be cleared first.
  wire_.clear();
  if (!AppendPacket(&wire_, OP_CMD_VIDEO_REQ1, header, sizeof header)) return false;

  const uint32_t number = framesSent_ + 1;
  // dropMidFrame is a 1-based frame number over the connection's life. A value of 0 never matches,
  // since number starts at 1.
  const bool cut = state_.Config().dropMidFrame == number;
  // A cut frame stops after half of its bytes (at least one, when it has two).
  const size_t limit = cut ? frame.size() / 2 : frame.size();
  // For example, a cut 20000-byte frame sends 10000 bytes as packets of 8192 and 1808. A one-byte
  // frame cut this way sends only its header.
  for (size_t done = 0; done < limit;) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(VIDEO_CHUNK_BYTES, limit - done));
    if (!AppendPacket(&wire_, OP_CMD_VIDEO_REQ1, frame.data() + done, chunk)) return false;
    done += chunk;
  }
  if (!SendWire(channel_.socket, wire_)) return false;
  if (cut) {
    char line[96];
    std::snprintf(line, sizeof line, "%s frame %u cut after %zu of %zu bytes, connection dropped", who_.c_str(),
                  number, limit, frame.size());
    state_.Log(line);
    *end = StreamEnd::Dropped;
    return false;
  }
  // Only whole frames are counted; a cut frame leaves framesSent_ unchanged.
  framesSent_ = number;
  if (state_.Config().dropAfterFrames == number) {
    char line[96];
    std::snprintf(line, sizeof line, "%s dropped after frame %u", who_.c_str(), number);
    state_.Log(line);
    *end = StreamEnd::Dropped;
    return false;
  }
  return true;
}

// Follows the video pattern: a packet with the block's length, then a packet with the block
// itself, both sent together.
bool LiveStream::SendAudioBlock(int camera, uint32_t blockNumber) {
  const std::vector<uint8_t> block = ToneBlock(camera, blockNumber);
  uint8_t header[4];
  WriteLe32(header, static_cast<uint32_t>(block.size()));
  wire_.clear();
  return AppendPacket(&wire_, OP_CMD_GET_WAV_REQ1, header, sizeof header) &&
         AppendPacket(&wire_, OP_CMD_GET_WAV_REQ1, block.data(), static_cast<uint32_t>(block.size())) &&
         SendWire(channel_.socket, wire_);
}

}  // namespace pallux::sim
