/*
 * Holds the recorder model that every connection thread reads. The constructor fixes the key, the
 * multi-display value and camera presence once. Recording flags, output trigger counts and session
 * ids then change only under mutex_. The served log has its own two mutexes, so logging never
 * waits on the state lock. The payload builders turn this state into the byte layouts that
 * connections send. EncodePassword produces the form that the side channel compares against.
 */
#include "sim/dvr/dvr_state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/dvr/dvr_opcodes.h"
#include "util/byte_order.h"

namespace pallux::sim {
namespace {

// Cap on served_; once it is reached, each new line pushes out the oldest one.
constexpr size_t kMaxServedLines = 4096;
constexpr int kPinsPerModule = 16;

// Configured camera lists count from 1, so index 0 matches a listed 1.
bool Listed(const std::vector<int>& numbers, int index) {
  return std::find(numbers.begin(), numbers.end(), index + 1) != numbers.end();
}

}  // namespace

// A negative multiDisplay in the config selects the version's default. present_ and recording_ get
// one slot per camera the version allows. outputTriggers_ holds 8 modules of 16 pins, which is 128
// counters.
DvrState::DvrState(DvrConfig config)
    : config_(std::move(config)),
      key_(RsaKey::Generate(config_.rsaSeed)),
      multiDisplay_(static_cast<uint32_t>(config_.multiDisplay >= 0
                                              ? config_.multiDisplay
                                              : DefaultMultiDisplay(config_.cameraCount, config_.version))),
      present_(static_cast<size_t>(MaxCameras(config_.version)), false),
      recording_(present_.size(), false),
      outputTriggers_(static_cast<size_t>(8 * kPinsPerModule), 0) {
  // Only the first cameraCount slots, capped at the slot count, can be present. For example,
  // cameraCount 4 with absentCameras {2} marks indexes 0, 2 and 3. present_ is written only here,
  // which is why Present and PresentFlags read it without mutex_.
  for (int i = 0; i < config_.cameraCount && i < CameraSlots(); ++i) present_[i] = !Listed(config_.absentCameras, i);
}

bool DvrState::Present(int index) const {
  return index >= 0 && index < static_cast<int>(present_.size()) && present_[index];
}
bool DvrState::HasPtz(int index) const { return Present(index) && Listed(config_.ptzCameras, index); }
bool DvrState::HasAudio(int index) const { return Present(index) && Listed(config_.audioCameras, index); }

// Slots at or past cameraCount have no name. Names() therefore holds empty strings for them.
std::string DvrState::Name(int index) const {
  if (index < 0 || index >= config_.cameraCount) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, "Camera %d", index + 1);
  return name;
}

std::vector<std::string> DvrState::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < CameraSlots(); ++i) names.push_back(Name(i));
  return names;
}

std::vector<bool> DvrState::PresentFlags() const { return present_; }

// Any negative index applies the change to every present camera. Absent cameras never record, and
// a positive index past the slots changes nothing.
void DvrState::SetRecording(int index, bool on) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < CameraSlots(); ++i) {
    if (present_[i] && (index < 0 || index == i)) recording_[i] = on;
  }
}

bool DvrState::Recording(int index) const {
  std::lock_guard lock(mutex_);
  return index >= 0 && index < CameraSlots() && recording_[index];
}

// The layout is all names first (64 bytes each), then one little-endian u32 flag per slot. With 32
// slots that is 32 × 68 = 2176 bytes. Each name is cut to 63 bytes, so its slot always ends in a
// NUL.
std::vector<uint8_t> DvrState::CameraListPayload() const {
  const size_t slots = static_cast<size_t>(CameraSlots());
  std::vector<uint8_t> out(slots * (CAMERA_NAME_BYTES + 4), 0);
  for (size_t i = 0; i < slots; ++i) {
    const std::string name = Name(static_cast<int>(i));
    std::memcpy(out.data() + i * CAMERA_NAME_BYTES, name.data(), std::min(name.size(), CAMERA_NAME_BYTES - 1));
    WriteLe32(out.data() + slots * CAMERA_NAME_BYTES + 4 * i, present_[i] ? 1 : 0);
  }
  return out;
}

// Slots past cameraCount, or past the 64 status bytes, keep CAMERA_INACTIVE. Absent cameras show
// as lost before recording is considered.
std::vector<uint8_t> DvrState::CameraStatusPayload() const {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> out(CAMERA_STATUS_BYTES, CAMERA_INACTIVE);
  for (int i = 0; i < static_cast<int>(CAMERA_STATUS_BYTES) && i < CameraSlots(); ++i) {
    if (i >= config_.cameraCount) continue;
    out[i] = !present_[i] ? CAMERA_LOST : recording_[i] ? CAMERA_RECORDING : CAMERA_NORMAL;
  }
  return out;
}

// Only the first 32 slots fit in the mask. Cameras above that never set a bit.
uint32_t DvrState::LiveMask() const {
  uint32_t mask = 0;
  for (int i = 0; i < 32 && i < CameraSlots(); ++i) {
    if (present_[i]) mask |= 1u << i;
  }
  return mask;
}

// At most 16 pins are named. snprintf into 17 bytes keeps each name to 16 characters, so every
// slot keeps at least one NUL.
std::vector<uint8_t> DvrState::PinNamesPayload(int module, bool outputs) const {
  std::vector<uint8_t> out(PIN_NAMES_PAYLOAD, 0);
  const int pins = outputs ? config_.outputsPerModule : config_.inputsPerModule;
  for (int p = 0; p < pins && p < kPinsPerModule; ++p) {
    char name[PIN_NAME_BYTES];
    std::snprintf(name, sizeof name, "M%d %s %d", module, outputs ? "Out" : "In", p + 1);
    std::memcpy(out.data() + p * PIN_NAME_BYTES, name, std::strlen(name));
  }
  return out;
}

// The counter sits at module * 16 + pin; module 2, pin 3 is counter 35. A real trigger returns at
// least 1, so 0 marks an out-of-range request.
uint32_t DvrState::TriggerOutput(int module, int pin) {
  if (module < 0 || module >= 8 || pin < 0 || pin >= kPinsPerModule) return 0;
  std::lock_guard lock(mutex_);
  return ++outputTriggers_[static_cast<size_t>(module * kPinsPerModule + pin)];
}

uint32_t DvrState::OutputTriggers(int module, int pin) const {
  if (module < 0 || module >= 8 || pin < 0 || pin >= kPinsPerModule) return 0;
  std::lock_guard lock(mutex_);
  return outputTriggers_[static_cast<size_t>(module * kPinsPerModule + pin)];
}

// After 0x7FFFFFFF the ids wrap to 1, so every id handed out is positive.
int32_t DvrState::NextSessionId() {
  std::lock_guard lock(mutex_);
  const int32_t id = nextSessionId_;
  nextSessionId_ = nextSessionId_ >= 0x7FFFFFFF ? 1 : nextSessionId_ + 1;
  return id;
}

// Plain-text comparison. The side channel's password request compares EncodePassword forms
// instead.
bool DvrState::CheckLogin(const std::string& user, const std::string& password) const {
  if (config_.users.empty()) return true;
  return std::any_of(config_.users.begin(), config_.users.end(),
                     [&](const DvrUser& u) { return u.name == user && u.password == password; });
}

// The served lock is released before the log callback runs, so a slow callback does not hold up
// Served(). logMutex_ keeps callback calls from overlapping.
void DvrState::Log(const std::string& line) {
  {
    std::lock_guard lock(servedMutex_);
    if (served_.size() >= kMaxServedLines) served_.pop_front();
    served_.push_back(line);
  }
  std::lock_guard lock(logMutex_);
  if (config_.log) config_.log(line);
}

std::vector<std::string> DvrState::Served() const {
  std::lock_guard lock(servedMutex_);
  return std::vector<std::string>(served_.begin(), served_.end());
}

// Example: "ab" has length 2, so 'a' 0x61 + 2 = 0x63 and 'b' 0x62 + 1 = 0x63, giving "6363".
// Masking keeps each value to two hex digits.
std::string EncodePassword(const std::string& password) {
  std::string out;
  const size_t length = password.size();
  for (size_t i = 0; i < length; ++i) {
    const unsigned v = (static_cast<unsigned char>(password[i]) + length - i) & 0xFF;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", v);
    out += hex;
  }
  return out;
}

}  // namespace pallux::sim
