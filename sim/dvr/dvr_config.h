// What a simulated DVR is: its version, cameras, users, modules, stream rate
// and the faults it injects. Filled by pallux-sim's options or by a test, then
// handed to DvrServer::Create; read-only afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/dvr/picture_encoder.h"
#include "sim/frames/recorder_frame.h"

namespace pallux::sim {

struct DvrUser {
  std::string name;
  std::string password;
};

struct DvrConfig {
  uint32_t version = 8330;
  // Bits of the multi-views offered (0 "4", 1 "9", 2 "1~16", 3 "17~32");
  // -1 derives them from the camera count and the version.
  int32_t multiDisplay = -1;
  // Empty: any name and password are accepted.
  std::vector<DvrUser> users;

  int cameraCount = 4;                 // 1..32 (1..64 from version 8300)
  std::vector<int> absentCameras;      // camera numbers from 1
  std::vector<int> ptzCameras = {1};   // cameras with a dome
  std::vector<int> audioCameras = {2}; // cameras with sound

  int moduleCount = 1;  // 0..8
  int inputsPerModule = 4;
  int outputsPerModule = 2;

  int fps = 25;  // 1..60
  FrameForm frameForm = FrameForm::D;
  int maxUsers = 8;  // connections beyond this get the too-many-users greeting

  // Faults for tests.
  bool tooManyUsers = false;  // every greeting says too many users
  bool refuseLogin = false;   // every encrypted login is refused
  uint32_t dropAfterFrames = 0;  // close after this many whole frames (0: never)
  uint32_t dropMidFrame = 0;     // cut frame number N in its middle and close (0: never)

  uint32_t rsaSeed = 0;  // 0: a random key per server

  // Makes the video encoder of each stream; empty: CreateRecorderEncoder.
  PictureEncoderFactory encoderFactory;

  // Receives one line per request served ("dvr#1 OP_CMD_SELECT_CAMERA 3").
  // Called from connection threads, one line at a time.
  std::function<void(const std::string&)> log;
};

// The multi-view bits a recorder with this many cameras offers.
int32_t DefaultMultiDisplay(int cameraCount, uint32_t version);
// Largest camera count of the version's camera list.
int MaxCameras(uint32_t version);

// "2,5-7" -> {2,5,6,7}. False (and *out untouched) on anything else, or a
// number outside 1..maxValue.
bool ParseNumberList(const std::string& text, int maxValue, std::vector<int>* out);
// "NAME:PASSWORD" (the password may be empty or hold ':'). False without ':'.
bool ParseUser(const std::string& text, DvrUser* out);
bool ParseFrameForm(const std::string& text, FrameForm* out);
const char* FrameFormName(FrameForm form);

// Checks ranges; false with a message for the user.
bool ValidateConfig(const DvrConfig& config, std::string* error);

}  // namespace pallux::sim
