// The recorder as all its clients see it: cameras and their names, presence,
// domes and sound, which cameras record, the alarm outputs, the login key,
// and the served-request log. Shared by every connection thread; every
// operation locks, so any thread may call any of them.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sim/dvr/dvr_config.h"
#include "sim/dvr/rsa_key.h"

namespace pallux::sim {

constexpr size_t CAMERA_NAME_BYTES = 64;
constexpr size_t CAMERA_STATUS_BYTES = 64;
constexpr size_t PIN_NAME_BYTES = 17;          // one pin's slot in a names payload
constexpr size_t PIN_NAMES_PAYLOAD = 16 * 17;  // 272 bytes: 16 slots

class DvrState {
 public:
  explicit DvrState(DvrConfig config);

  const DvrConfig& Config() const { return config_; }
  const RsaKey& Key() const { return key_; }
  uint32_t MultiDisplay() const { return multiDisplay_; }

  // Camera list slots of the version (32 or 64); indexes count from 0.
  int CameraSlots() const { return MaxCameras(config_.version); }
  bool Present(int index) const;
  bool HasPtz(int index) const;
  bool HasAudio(int index) const;
  std::string Name(int index) const;
  std::vector<std::string> Names() const;
  std::vector<bool> PresentFlags() const;

  // Recording of one camera, or of every present one (index -1).
  void SetRecording(int index, bool on);
  bool Recording(int index) const;

  // OP_CMD_GET_CAMERA_LIST payload: names then u32 present flags, in the
  // layout of the version (2176 or 4352 bytes).
  std::vector<uint8_t> CameraListPayload() const;
  // 64 status bytes: normal, recording, lost (absent) or inactive (no such camera).
  std::vector<uint8_t> CameraStatusPayload() const;
  // Bit i set when camera i + 1 has video.
  uint32_t LiveMask() const;

  // Pin names of a module (from 1): 16 NUL-padded slots of 17 bytes.
  std::vector<uint8_t> PinNamesPayload(int module, bool outputs) const;
  // An output request; returns how many times this output was triggered.
  uint32_t TriggerOutput(int module, int pin);
  uint32_t OutputTriggers(int module, int pin) const;

  // The next side-channel session id (1, 2, ...).
  int32_t NextSessionId();

  // Checks a login against the configured users (none: any login passes).
  bool CheckLogin(const std::string& user, const std::string& password) const;

  // One served request: kept (the last 4096) and handed to the config's log.
  void Log(const std::string& line);
  std::vector<std::string> Served() const;

 private:
  const DvrConfig config_;
  const RsaKey key_;
  const uint32_t multiDisplay_;
  std::vector<bool> present_;
  mutable std::mutex mutex_;
  std::vector<bool> recording_;
  std::vector<uint32_t> outputTriggers_;  // module-major, 16 pins a module
  int32_t nextSessionId_ = 1;
  std::deque<std::string> served_;
  std::mutex logMutex_;
  mutable std::mutex servedMutex_;
};

// The side channel's password form of a password: each character c at
// position i of a password of length L becomes (c + L - i) mod 256, written
// as two lower-case hex digits.
std::string EncodePassword(const std::string& password);

}  // namespace pallux::sim
