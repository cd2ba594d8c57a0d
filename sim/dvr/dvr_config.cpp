/*
 * Turns pallux-sim's option strings into DvrConfig fields and checks the finished config against
 * its ranges. The camera limit and the default multi-view bits both split at DVR_VERSION_8300, and
 * ValidateConfig calls MaxCameras so the two agree on that limit.
 */
#include "sim/dvr/dvr_config.h"

#include <algorithm>
#include <cstdlib>

#include "sim/dvr/dvr_opcodes.h"

namespace pallux::sim {

int MaxCameras(uint32_t version) { return version >= DVR_VERSION_8300 ? 64 : 32; }

// Each bit needs enough cameras to fill its view. For example, 9 cameras give 1|2 = 3, and 20
// cameras give 15 at or above DVR_VERSION_8300 but 7 below it.
int32_t DefaultMultiDisplay(int cameraCount, uint32_t version) {
  int32_t bits = 0;
  if (cameraCount >= 4) bits |= 1;
  if (cameraCount >= 9) bits |= 2;
  if (cameraCount >= 16) bits |= 4;
  // The 17~32 view has a selection code only from version 8300 on.
  if (cameraCount >= 17 && version >= DVR_VERSION_8300) bits |= 8;
  return bits;
}

namespace {

bool ParseInt(const std::string& text, int* out) {
  // Nine digits at most, so atoi cannot overflow an int; signs and spaces fail the digit check.
  if (text.empty() || text.size() > 9) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  *out = std::atoi(text.c_str());
  return true;
}

}  // namespace

bool ParseNumberList(const std::string& text, int maxValue, std::vector<int>* out) {
  std::vector<int> numbers;
  size_t start = 0;
  // The <= lets an empty text or a trailing comma produce an empty item, which ParseInt refuses,
  // so "" and "2," both fail.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t dash = item.find('-');
    int first = 0;
    int last = 0;
    if (dash == std::string::npos) {
      if (!ParseInt(item, &first)) return false;
      last = first;
    } else if (!ParseInt(item.substr(0, dash), &first) || !ParseInt(item.substr(dash + 1), &last) || last < first) {
      return false;
    }
    if (first < 1 || last > maxValue) return false;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Sorting and dropping repeats turns "3,1-3" into {1,2,3}.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  *out = std::move(numbers);
  return true;
}

bool ParseUser(const std::string& text, DvrUser* out) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  out->name = text.substr(0, colon);
  out->password = text.substr(colon + 1);
  return true;
}

// Case-sensitive exact match, so "a" and "Plain" are refused.
bool ParseFrameForm(const std::string& text, FrameForm* out) {
  static const struct {
    const char* name;
    FrameForm form;
  } kForms[] = {{"A", FrameForm::A}, {"B", FrameForm::B}, {"C", FrameForm::C},
                {"D", FrameForm::D}, {"plain", FrameForm::Plain}};
  for (const auto& f : kForms) {
    if (text == f.name) {
      *out = f.form;
      return true;
    }
  }
  return false;
}

const char* FrameFormName(FrameForm form) {
  switch (form) {
    case FrameForm::A: return "A";
    case FrameForm::B: return "B";
    case FrameForm::C: return "C";
    case FrameForm::D: return "D";
    case FrameForm::Plain: return "plain";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

bool ValidateConfig(const DvrConfig& config, std::string* error) {
  const int maxCameras = MaxCameras(config.version);
  if (config.cameraCount < 1 || config.cameraCount > maxCameras) {
    *error = "camera count must be 1 to " + std::to_string(maxCameras) + " for this version";
    return false;
  }
  // Every listed camera number must name one of the configured cameras, counted from 1.
  for (const auto* list : {&config.absentCameras, &config.ptzCameras, &config.audioCameras}) {
    for (int n : *list) {
      if (n < 1 || n > config.cameraCount) {
        *error = "camera " + std::to_string(n) + " is not among the " + std::to_string(config.cameraCount);
        return false;
      }
    }
  }
  // Counts list entries, so with 4 cameras any four entries fail.
  if (static_cast<int>(config.absentCameras.size()) >= config.cameraCount) {
    *error = "at least one camera must be present";
    return false;
  }
  // -1 passes here because it asks for DefaultMultiDisplay's bits.
  if (config.multiDisplay < -1 || config.multiDisplay > 15) {
    *error = "multi-display mask must be 0 to 15";
    return false;
  }
  if (config.moduleCount < 0 || config.moduleCount > 8) {
    *error = "module count must be 0 to 8";
    return false;
  }
  // The pin names of a module are 16 slots of 17 bytes (272 bytes).
  if (config.inputsPerModule < 0 || config.inputsPerModule > 16 || config.outputsPerModule < 0 ||
      config.outputsPerModule > 16) {
    *error = "pins per module must be 0 to 16";
    return false;
  }
  if (config.fps < 1 || config.fps > 60) {
    *error = "fps must be 1 to 60";
    return false;
  }
  if (config.maxUsers < 1 || config.maxUsers > 64) {
    *error = "max users must be 1 to 64";
    return false;
  }
  // The 32-character limit matches the 32-byte name and password fields that ServeLogin reads from
  // the login block.
  for (const auto& u : config.users) {
    if (u.name.size() > 32 || u.password.size() > 32) {
      *error = "user names and passwords hold at most 32 characters";
      return false;
    }
  }
  return true;
}

}  // namespace pallux::sim
