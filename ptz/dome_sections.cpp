// The data sections of a dome protocol file: capabilities, addresses, speeds,
// baud rates, checksum settings, preset values and the advance functions.
// Counts above a table's capacity are cut to the capacity.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/trace.h"
#include "ptz/dome_file_reader.h"
#include "ptz/dome_numbers.h"
#include "ptz/dome_protocol.h"

namespace pallux {
namespace {

std::string Numbered(const char* format, int i) {
  char key[64];
  std::snprintf(key, sizeof key, format, i);
  return key;
}

// Two keys can match only when their lengths and all their characters
// modulo 32 agree, so this signature sorts the key lines of a section into
// small groups in which DomeKeyEquals decides.
std::string KeySignature(const char* key) {
  std::string signature(key);
  for (char& c : signature) c = static_cast<char>(static_cast<unsigned char>(c) % 32 + 1);
  return signature;
}

// Reads the keys format(1)..format(n), each searched from the section start,
// into store(i, value); false at the first key that is missing.
template <typename Store>
bool ReadNumbered(DomeFileReader& reader, const char* format, int n, Store store) {
  std::vector<DomeKeyLine> lines;
  if (n > 0 && !reader.ReadSectionKeys(lines)) return false;
  std::map<std::string, std::vector<size_t>> groups;  // line indexes in file order
  for (size_t i = 0; i < lines.size(); ++i) groups[KeySignature(lines[i].key.c_str())].push_back(i);
  for (int i = 1; i <= n; ++i) {
    const std::string key = Numbered(format, i);
    const auto group = groups.find(KeySignature(key.c_str()));
    if (group == groups.end()) return false;
    const auto found = std::find_if(group->second.begin(), group->second.end(), [&](size_t line) {
      return DomeKeyEquals(lines[line].key.c_str(), key.c_str());
    });
    if (found == group->second.end()) return false;
    store(i - 1, lines[*found].value.c_str());
  }
  return true;
}

int CountWithin(const char* value, int capacity) {
  return std::clamp(ParseDomeDecimal(value), 0, capacity);
}

constexpr const char* kCapabilityKeys[DOME_CAP_COUNT] = {
    "ZOOM", "FOCUS", "HOME", "AUTO FOCUS", "AUX", "POSITION", "OSD", "PT SPEED",
    "AUTO SPEED", "ZOOM SPEEDD", "PRESET", "AUTO", "TILT", "PAN", "MOVE_CON_CMD",
};

}  // namespace

bool DomeProtocol::ReadIsSupple(DomeFileReader& reader) {
  if (!reader.FindSection("[IS SUPPLE]")) return false;
  while (reader.NextLine() && reader.IsKeyLine() && reader.Key()[0] != '[') {
    for (int c = 0; c < DOME_CAP_COUNT; ++c) {
      if (DomeKeyEquals(reader.Key(), kCapabilityKeys[c])) m_IsSupple[c] = ParseDomeDecimal(reader.Value());
    }
  }
  return true;
}

bool DomeProtocol::ReadAddr(DomeFileReader& reader) {
  if (!reader.FindSection("[ADDR]")) return false;
  // "No" must be the first key line; keys in brackets before it are skipped.
  for (;;) {
    if (!reader.NextLine() || !reader.IsKeyLine()) return false;
    if (reader.Key()[0] == '[') continue;
    if (DomeKeyEquals(reader.Key(), "No")) break;
    return false;
  }
  m_AddrCount = CountWithin(reader.Value(), kDomeMaxAddresses);
  // Each list ends at its first missing key; what was read stays.
  ReadNumbered(reader, "ADDR VALUE %d", m_AddrCount,
               [this](int i, const char* v) { m_AddrValue[i] = ParseDomeHexByte(v); });
  std::memset(m_AddrString, 0, sizeof m_AddrString);
  ReadNumbered(reader, "ADDR STRING %d", m_AddrCount, [this](int i, const char* v) {
    if (std::strlen(v) < sizeof m_AddrString[0]) std::strcpy(m_AddrString[i], v);
  });
  return true;
}

bool DomeProtocol::ReadPTSpeed(DomeFileReader& reader) {
  if (!reader.FindSection("[PT SPEED]")) return false;
  if (!reader.FindKeyFromSectionStart("Speed No")) return false;
  const int n = CountWithin(reader.Value(), kDomeMaxSpeeds);
  if (!reader.FindKeyFromSectionStart("Cmd Byte No") || ParseDomeDecimal(reader.Value()) == 0) return false;
  m_PanSpeedCount = n;
  m_TiltSpeedCount = n;
  return ReadNumbered(reader, "PAN SPEED LOW %d CMD 1", n,
                      [this](int i, const char* v) { m_PanSpeed[i] = ParseDomeHexByte(v); }) &&
         ReadNumbered(reader, "TILT SPEED LOW %d CMD 1", n,
                      [this](int i, const char* v) { m_TiltSpeed[i] = ParseDomeHexByte(v); }) &&
         ReadNumbered(reader, "STOP TIME %d", n,
                      [this](int i, const char* v) { m_PTStopTime[i] = ParseDomeDecimal(v); });
}

bool DomeProtocol::ReadZoomSpeed(DomeFileReader& reader) {
  if (!reader.FindSection("[ZOOM SPEED]")) return false;
  if (!reader.FindKeyFromSectionStart("Speed No")) return false;
  m_ZoomSpeedCount = CountWithin(reader.Value(), kDomeMaxSpeeds);
  return ReadNumbered(reader, "ZOOM SPEED LOW %d CMD 1", m_ZoomSpeedCount,
                      [this](int i, const char* v) { m_ZoomSpeed[i] = ParseDomeHexByte(v); }) &&
         ReadNumbered(reader, "STOP TIME %d", m_ZoomSpeedCount,
                      [this](int i, const char* v) { m_ZoomStopTime[i] = ParseDomeDecimal(v); });
}

bool DomeProtocol::ReadBaudRate(DomeFileReader& reader) {
  if (!reader.FindSection("[BAUD RATE]")) return false;
  if (!reader.FindKeyFromSectionStart("No")) return false;
  m_BaudCount = CountWithin(reader.Value(), kDomeMaxBauds);
  return ReadNumbered(reader, "BAUD %d", m_BaudCount,
                      [this](int i, const char* v) { m_BaudRate[i] = ParseDomeDecimal(v); });
}

bool DomeProtocol::ReadChecksum(DomeFileReader& reader) {
  if (!reader.FindSection("[CHECKSUM]")) return false;
  while (reader.NextLine() && reader.IsKeyLine()) {
    const char* key = reader.Key();
    if (DomeKeyEquals(key, "Sel")) {
      m_ChecksumSel = ParseDomeDecimal(reader.Value());
    } else if (DomeKeyEquals(key, "First")) {
      m_ChecksumFirst = ParseDomeDecimal(reader.Value());
    } else if (DomeKeyEquals(key, "Subtract")) {
      m_ChecksumSubtract = ParseDomeDecimal(reader.Value());
      Trace("Dome.Subtract=%d\n", m_ChecksumSubtract);
    }
    // "First 2" is known and has no effect; other keys are ignored.
  }
  return true;
}

bool DomeProtocol::ReadPreset(DomeFileReader& reader) {
  if (!reader.FindSection("[PRESET]")) return false;
  if (!reader.FindKeyFromSectionStart("No")) return false;
  m_PresetCount = CountWithin(reader.Value(), kDomeMaxPresets);
  return ReadNumbered(reader, "PRESET %d", m_PresetCount,
                      [this](int i, const char* v) { m_PresetValue[i] = ParseDomeHexByte(v); });
}

bool DomeProtocol::ReadAutoGo(DomeFileReader& reader) {
  if (!reader.FindSection("[AUTO GO]")) return false;
  const long autoGoStart = reader.SectionStart();
  if (!reader.FindKeyFromSectionStart("No")) return false;
  const int slots = ParseDomeDecimal(reader.Value());
  for (int i = 1; i <= slots && m_AdvFuncCount < kDomeMaxAdvance; ++i) {
    // Reading a slot's own section moves the section start; come back.
    reader.SetSectionStart(autoGoStart);
    if (!reader.FindKeyFromSectionStart(Numbered("Str %d", i).c_str())) return false;
    char name[16] = {};
    std::snprintf(name, sizeof name, "%s", reader.Value());
    if (name[0] == '-') continue;  // an empty slot
    if (!reader.FindKeyFromSectionStart(Numbered("StrMap %d", i).c_str())) return false;
    const std::string header = std::string("[Advance ") + reader.Value() + "]";
    CommandTable& place = m_Advance[m_AdvFuncCount];
    place = CommandTable();
    if (ReadCommandSection(reader, header.c_str(), place.count, place.cmd, false, nullptr)) {
      std::memcpy(m_AdvFuncName[m_AdvFuncCount], name, sizeof name);
      ++m_AdvFuncCount;
    } else {
      place = CommandTable();
    }
  }
  return true;
}

}  // namespace pallux
