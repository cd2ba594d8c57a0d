/*
 * Serves one main-port client of the simulated recorder. Serve sends the greeting block, then
 * polls the socket and hands each packet to ServePacket, which checks the login and dispatches by
 * opcode to the Serve* helpers. Every helper answers through Reply, Ack or Refuse and returns
 * false only when the connection must end. Per-connection state (login, chosen camera or view,
 * picture settings, frames sent) lives in the object, while the shared recorder state and the key
 * come from DvrState. A video start hands the channel to LiveStream until the stream ends.
 */
#include "sim/dvr/dvr_connection.h"

#include <cstdio>
#include <cstring>

#include "dvr/socket_io.h"
#include "sim/dvr/dvr_opcodes.h"
#include "sim/dvr/send_packet.h"

namespace pallux::sim {
namespace {

constexpr uint32_t kPollMs = 200;
constexpr uint32_t kIdentifySize = 16;
constexpr uint32_t kPtzMenuBits = 0xFE;     // home, focus, moves, zoom, auto, presets
constexpr uint32_t kOutputMenuBit = 0x800;  // the output entries of the menu

// Little-endian read. The top byte is widened to uint32_t before the shift so that a byte of 0x80
// or more does not shift into an int's sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

}  // namespace

DvrConnection::DvrConnection(DvrState& state, const std::atomic<bool>& stop, int number, uint16_t cmdPort,
                             uint16_t dataPort)
    : state_(state), stop_(stop), who_("dvr#" + std::to_string(number)), cmdPort_(cmdPort), dataPort_(dataPort) {}

void DvrConnection::Log(const std::string& text) { state_.Log(who_ + " " + text); }

void DvrConnection::Serve(SocketHandle s, bool admitted) {
  channel_ = std::make_unique<CmdChannel>();
  channel_->socket = s;
  // Bounds a packet that the client starts but never finishes.
  SocketSetRecvTimeout(s, RECV_PACKET_TIMEOUT_MS);
  // Bounds a client that stops reading.
  SocketSetSendTimeout(s, SEND_TIMEOUT_MS);
  // The identify block: sync, size, and the two side-channel ports.
  const bool refused = !admitted || state_.Config().tooManyUsers;
  // A refused client gets the too-many-users sync word and zero ports, so it learns no
  // side-channel ports.
  const uint32_t identify[4] = {refused ? DVR_SYNC_TOO_MANY_USERS : DVR_SYNC, kIdentifySize,
                                refused ? 0u : cmdPort_, refused ? 0u : dataPort_};
  uint8_t bytes[16];
  // Each word goes out little-endian, so the size 16 becomes the bytes 10 00 00 00.
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(identify[i] >> (8 * b));
  }
  if (SendAll(s, bytes, sizeof bytes) != sizeof bytes) return;
  if (refused) {
    Log("GREETING too many users");
    return;
  }
  Log("GREETING cmd=" + std::to_string(cmdPort_) + " data=" + std::to_string(dataPort_));
  // The readable wait gives up every kPollMs, so a set stop flag is seen within about 200 ms even
  // when the client is idle.
  while (!stop_.load()) {
    if (!SocketWaitReadable(s, kPollMs)) continue;
    if (!ServePacket()) break;
  }
  Log("closed");
}

bool DvrConnection::Reply(uint32_t opcode, const void* payload, uint32_t length) {
  // Passes SendPacket's result back unchanged; a false one makes ServePacket return false and ends
  // Serve's loop.
  return SendPacket(*channel_, opcode, payload, length);
}

bool DvrConnection::Refuse(uint32_t opcode, const char* why) {
  Log(std::string("refused: ") + why);
  return Reply(opcode, nullptr, 0);
}

bool DvrConnection::ServePacket() {
  if (!RecvCmdPkt(channel_.get())) {
    // Only a refused header leaves a length this large in the receive area.
    const bool oversize = channel_->RecvLength() >= CMD_MAX_PAYLOAD;
    // Either way ServePacket returns false and the connection ends.
    Log(oversize ? "packet of 40952 bytes or more, connection ended" : "client left");
    return false;
  }
  const uint32_t opcode = channel_->RecvOpcode();
  const uint32_t length = channel_->RecvLength();
  const uint8_t* payload = channel_->RecvPayload();
  const char* name = DvrOpcodeName(opcode);
  char line[128];
  std::snprintf(line, sizeof line, "%s length=%u", name ? name : "unknown opcode", length);
  // For an opcode without a name, the first line is overwritten with the number, e.g. "unknown
  // opcode 999 length=0".
  if (name == nullptr) std::snprintf(line, sizeof line, "unknown opcode %u length=%u", opcode, length);
  Log(line);

  // Only the start request and the two key-exchange steps may come before a login. Everything
  // else, unknown opcodes included, is refused until ServeLogin accepts.
  const bool needsLogin = opcode != OP_CMD_START && opcode != OP_CMD_GET_KEY && opcode != OP_CMD_SEND_ENCRYPTED_KEY;
  if (needsLogin && !loggedIn_) return Refuse(opcode, "not logged in");

  switch (opcode) {
    case OP_CMD_START: {
      const uint32_t multi = state_.MultiDisplay();
      // The reply's opcode word is the recorder's version.
      return Reply(state_.Config().version, &multi, sizeof multi);
    }
    case OP_CMD_GET_KEY: {
      // The public key goes out as two words, n then e: the key ServeLogin later decrypts with.
      const uint32_t key[2] = {state_.Key().n(), state_.Key().e()};
      return Ack(key, sizeof key);
    }
    case OP_CMD_SEND_ENCRYPTED_KEY:
      return ServeLogin(payload, length);
    case OP_CMD_GET_MODULE_COUNT:
    case OP_CMD_GET_INPUT_COUNT:
    case OP_CMD_GET_OUTPUT_COUNT:
    case OP_CMD_GET_INPUT_NAME:
    case OP_CMD_GET_OUTPUT_NAME:
      return ServeModuleRequest(opcode, payload, length);
    case OP_CMD_OSTVIEW_CONN:
      return Ack();
    case OP_CMD_GET_CAMERA_LIST: {
      const std::vector<uint8_t> list = state_.CameraListPayload();
      return Ack(list.data(), static_cast<uint32_t>(list.size()));
    }
    case OP_CMD_SELECT_CAMERA:
      if (length < 4) return Refuse(opcode, "camera number missing");
      return ServeSelectCamera(Le32(payload));
    case OP_CMD_SET_QUALITY: {
      if (length < 8) return Refuse(opcode, "quality words missing");
      const uint32_t q = Le32(payload);
      // Clamped to 1..100, so 0 becomes 1 and 250 becomes 100. Only the first of the two required
      // words is read.
      view_.quality = q < 1 ? 1 : q > 100 ? 100 : static_cast<int>(q);
      Log("quality " + std::to_string(view_.quality));
      return Ack();
    }
    case OP_CMD_SET_IMAGE_SIZE: {
      if (length < 4) return Refuse(opcode, "size index missing");
      const uint32_t index = Le32(payload);
      // Indexes past the three sizes mean the smallest one, as clients take them.
      view_.sizeIndex = index <= 2 ? static_cast<int>(index) : 2;
      int w = 0, h = 0;
      PictureSize(view_, &w, &h);
      Log("picture " + std::to_string(w) + "x" + std::to_string(h));
      return Ack();
    }
    case OP_CMD_ROTATE: {
      if (length < 4) return Refuse(opcode, "rotate flag missing");
      view_.rotated = Le32(payload) != 0;
      Log(view_.rotated ? "rotated" : "upright");
      return Ack();
    }
    case OP_CMD_RECORD_START_ALL:
    case OP_CMD_RECORD_START:
    case OP_CMD_RECORD_STOP_ALL:
    case OP_CMD_RECORD_STOP:
      return ServeRecord(opcode);
    case OP_CMD_GET_CAMERA_STATUS: {
      const std::vector<uint8_t> status = state_.CameraStatusPayload();
      return Ack(status.data(), static_cast<uint32_t>(status.size()));
    }
    case OP_CMD_VIDEO_START: {
      if (!selected_) {
        // Nothing chosen yet: the first camera that has video.
        for (int i = 0; i < state_.CameraSlots(); ++i) {
          if (state_.Present(i)) {
            view_.camera = i, view_.grid = 0, view_.code = static_cast<uint32_t>(i);
            break;
          }
        }
        selected_ = true;
      }
      // LiveStream sends on this connection's channel until it stops. Only a Paused end keeps the
      // connection open for further requests.
      LiveStream stream(state_, *channel_, stop_, framesSent_, who_);
      const StreamEnd end = stream.Run(view_);
      return end == StreamEnd::Paused;
    }
    default:
      return Refuse(opcode, "unknown opcode");
  }
}

bool DvrConnection::ServeLogin(const uint8_t* payload, uint32_t length) {
  // The block is 64 words, each carrying one encrypted byte, so the length must be exactly 256.
  if (length != LOGIN_BLOCK_WORDS * 4) return Refuse(OP_CMD_SEND_ENCRYPTED_KEY, "login block is not 256 bytes");
  uint8_t block[LOGIN_BLOCK_WORDS];
  for (uint32_t i = 0; i < LOGIN_BLOCK_WORDS; ++i) {
    // A single word that fails to decrypt refuses the whole login, and loggedIn_ stays false.
    if (!state_.Key().DecryptByte(Le32(payload + 4 * i), &block[i])) {
      return Refuse(OP_CMD_SEND_ENCRYPTED_KEY, "login block does not decrypt");
    }
  }
  // Name in bytes 0-31, password in 32-63; a full field has no terminator.
  const char* text = reinterpret_cast<const char*>(block);
  const std::string user(text, strnlen(text, 32));
  const std::string password(text + 32, strnlen(text + 32, 32));
  // The refuseLogin fault wins over any valid name and password.
  const bool accepted = !state_.Config().refuseLogin && state_.CheckLogin(user, password);
  Log("LOGIN user=" + user + (accepted ? " accepted" : " refused"));
  // A refused login echoes the opcode with no payload but keeps the connection open, so another
  // login may follow.
  if (!accepted) return Reply(OP_CMD_SEND_ENCRYPTED_KEY, nullptr, 0);
  loggedIn_ = true;
  return Ack();
}

bool DvrConnection::ServeModuleRequest(uint32_t opcode, const uint8_t* payload, uint32_t length) {
  const int modules = state_.Config().moduleCount;
  if (opcode == OP_CMD_GET_MODULE_COUNT) {
    // The module count goes back as a 16-bit word; the pin counts below go back as 32-bit words.
    const uint16_t count = static_cast<uint16_t>(modules);
    return Ack(&count, sizeof count);
  }
  if (length < 2) return Refuse(opcode, "module number missing");
  // The module number is a little-endian 16-bit value counted from 1, so the bytes 02 00 ask for
  // module 2.
  const int module = payload[0] | payload[1] << 8;
  if (module < 1 || module > modules) return Refuse(opcode, "no such module");
  switch (opcode) {
    case OP_CMD_GET_INPUT_COUNT:
    case OP_CMD_GET_OUTPUT_COUNT: {
      const uint32_t count = static_cast<uint32_t>(opcode == OP_CMD_GET_INPUT_COUNT ? state_.Config().inputsPerModule
                                                                                    : state_.Config().outputsPerModule);
      return Ack(&count, sizeof count);
    }
    default: {
      // Reached only for the two name opcodes; the flag picks output names over input names.
      const std::vector<uint8_t> names = state_.PinNamesPayload(module, opcode == OP_CMD_GET_OUTPUT_NAME);
      return Ack(names.data(), static_cast<uint32_t>(names.size()));
    }
  }
}

bool DvrConnection::ServeSelectCamera(uint32_t code) {
  // Multi-view codes: 16, 17, 18 below version 8300; 32 to 35 from 8300 on.
  // A code is a view only when the recorder offers that view, so that the
  // cameras with the same numbers stay reachable on a recorder without it.
  static const int kGrid[4] = {2, 3, 4, 4};
  static const int kFirst[4] = {0, 0, 0, 16};
  const bool wide = state_.Config().version >= DVR_VERSION_8300;
  // On a recorder at or above DVR_VERSION_8300, code 35 is the 17~32 view only when bit 3 of
  // MultiDisplay is set, giving grid 4 from camera index 16. With that bit clear, 35 is tried as a
  // camera instead.
  const uint32_t base = wide ? 32 : 16;
  const uint32_t views = wide ? 4 : 3;
  // Changes go to a copy, so a refused code leaves the current view and selection untouched.
  ViewSettings next = view_;
  next.code = code;
  if (code >= base && code < base + views && (state_.MultiDisplay() >> (code - base) & 1) != 0) {
    next.grid = kGrid[code - base];
    next.firstCamera = kFirst[code - base];
    next.camera = -1;
  } else if (state_.Present(static_cast<int>(code))) {
    next.grid = 0;
    next.camera = static_cast<int>(code);
  } else {
    return Refuse(OP_CMD_SELECT_CAMERA, "no such camera or view");
  }
  view_ = next;
  selected_ = true;
  // PTZ and audio apply only to a single camera; a multi-view reports neither.
  const bool single = view_.grid == 0;
  const bool ptz = single && state_.HasPtz(view_.camera);
  const bool outputs = state_.Config().moduleCount > 0 && state_.Config().outputsPerModule > 0;
  // CurrentCamera, CameraPtz, CameraId, CameraAddr, audio, PTZ menu mask, option.
  const uint32_t record[7] = {code,
                              ptz ? 1u : 0u,
                              code,
                              single ? code + 1 : 0u,
                              single && state_.HasAudio(view_.camera) ? 1u : 0u,
                              (ptz ? kPtzMenuBits : 0u) | (outputs ? kOutputMenuBit : 0u),
                              0};
  // Camera numbers are logged from 1, and a view logs its camera count, e.g. "view of 9" for grid
  // 3.
  Log(single ? "camera " + std::to_string(view_.camera + 1) : "view of " + std::to_string(view_.grid * view_.grid));
  return Ack(record, sizeof record);
}

bool DvrConnection::ServeRecord(uint32_t opcode) {
  const bool on = opcode == OP_CMD_RECORD_START_ALL || opcode == OP_CMD_RECORD_START;
  // The all-camera opcodes need no selection and pass -1 to SetRecording.
  if (opcode == OP_CMD_RECORD_START_ALL || opcode == OP_CMD_RECORD_STOP_ALL) {
    state_.SetRecording(-1, on);
    Log(on ? "recording all" : "recording stopped for all");
  } else if (!selected_) {
    return Refuse(opcode, "no camera selected");
  } else if (view_.grid > 0) {
    // The cameras of the view shown.
    for (int k = 0; k < view_.grid * view_.grid; ++k) state_.SetRecording(view_.firstCamera + k, on);
    Log(on ? "recording the view" : "recording stopped for the view");
  } else {
    // The camera index counts from 0; the log shows it from 1.
    state_.SetRecording(view_.camera, on);
    Log((on ? "recording camera " : "recording stopped for camera ") + std::to_string(view_.camera + 1));
  }
  return Ack();
}

}  // namespace pallux::sim
