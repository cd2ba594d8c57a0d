// DomeProtocol construction, the load order, and the queries.
#include "ptz/dome_protocol.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "ptz/dome_file_reader.h"
#include "ptz/dome_info_ini.h"

namespace pallux {
namespace {

// The protocol files this system knows by index (the constructor by index).
constexpr const char* kBuiltInList[] = {
    "ZC-122.ini",      "AdemCo.ini",    "Bosch.ini",        "CPT.ini",
    "D-max.ini",       "Dome_PelcoD.ini", "Dome_PelcoP.ini", "DongYang.ini",
    "Dynacolor.ini",   "Dynacolor2.ini", "ELBEX.ini",       "EverFocus.ini",
    "GKB.ini",         "Info.ini",      "JEC_P.ini",        "JVC_TK.ini",
    "Kalatal.ini",     "KamKo.ini",     "KZC.ini",          "LG_Multix.ini",
    "Lilin.ini",       "Messoa.ini",    "Minking.ini",      "NanWang.ini",
    "Panasonic.ini",   "PelcoSpetra3.ini", "PTU.ini",       "SAE.ini",
    "Samsung(SDC-1600).ini", "Samsung.ini", "Semsonmatic.ini", "Sony.ini",
    "TOA_cc551.ini",   "VCC3.ini",      "VCC4.ini",         "VIDO.ini",
    "YAAN.ini",
};
constexpr int kBuiltInCount = static_cast<int>(sizeof(kBuiltInList) / sizeof(kBuiltInList[0]));
// Breaks the build when an entry is added or removed without the header's stated count of 37
// changing with it.
static_assert(kBuiltInCount == 37);

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

int DomeProtocol::BuiltInCount() { return kBuiltInCount; }

const char* DomeProtocol::BuiltInName(int index) {
  return index >= 0 && index < kBuiltInCount ? kBuiltInList[index] : nullptr;
}

// Clear runs first and leaves the status Loaded. The lookup and the load can then only replace it
// with a failure, and m_LoadError is derived from the final status, so after any failure every
// builder refuses with NotLoaded.
DomeProtocol::DomeProtocol(const std::string& folder, const std::string& protocolName, int address,
                           int speed, int parseCommands) {
  Clear();
  m_CurrentAddress = address;
  // A step outside the speed tables would index past them; it means "none".
  m_Speed = speed >= 1 && speed <= kDomeMaxSpeeds ? speed : 0;
  m_ParseCommands = parseCommands;

  m_LoadStatus = LookUpDomeFile(folder, protocolName, m_FileName);
  if (m_LoadStatus == DomeLoadStatus::Loaded) {
    m_Path = folder + "/" + m_FileName;
    // Load fails only when the file cannot be opened, so an opened file with missing sections
    // still counts as Loaded.
    if (!Load(m_Path)) m_LoadStatus = DomeLoadStatus::FileUnreadable;
  }
  m_LoadError = m_LoadStatus == DomeLoadStatus::Loaded ? 0 : 1;
  m_CmdInterval = kDomeCommandInterval;
}

// m_CurrentAddress and m_Speed stay 0 here, so movement builders refuse with NoAddress.
// m_ParseCommands keeps its initialiser 1, so command sections are read.
DomeProtocol::DomeProtocol(const std::string& folder, int index) {
  Clear();
  const char* name = BuiltInName(index);
  if (!name) {
    m_LoadStatus = DomeLoadStatus::BadIndex;
  } else {
    m_FileName = name;
    m_Path = folder + "/" + m_FileName;
    if (!Load(m_Path)) m_LoadStatus = DomeLoadStatus::FileUnreadable;
  }
  m_LoadError = m_LoadStatus == DomeLoadStatus::Loaded ? 0 : 1;
  m_CmdInterval = kDomeCommandInterval;
}

DomeProtocol::~DomeProtocol() {
  m_pChecksum.reset();
  m_Path.clear();
}

void DomeProtocol::Clear() {
  m_pChecksum.reset();
  for (CommandTable* t : {&m_PanRight, &m_PanLeft, &m_TiltUp, &m_TiltDown, &m_ZoomIn, &m_ZoomOut,
                          &m_FocusFar, &m_FocusNear, &m_AutoFocus, &m_PanStop, &m_TiltStop,
                          &m_ZoomStop, &m_FocusStop, &m_Unused, &m_Home}) {
    *t = CommandTable();
  }
  for (CommandTable& t : m_Advance) t = CommandTable();
  for (auto& preset : m_PresetGo) {
    for (CommandRecord& r : preset) r = CommandRecord();
  }
  for (auto& preset : m_PresetSet) {
    for (CommandRecord& r : preset) r = CommandRecord();
  }
  // The remaining tables are zero from their member initialisers.
  m_AdvFuncCount = 0;
  m_CurPresetIdx = 0;
  m_LoadError = 0;
  m_LoadStatus = DomeLoadStatus::Loaded;
}

// The section readers' results are ignored, so this returns false only when fopen fails. The file
// is closed when the unique_ptr leaves scope, after every section has been read.
bool DomeProtocol::Load(const std::string& path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  DomeFileReader reader(file.get());
  ReadSections(reader);
  return true;
}

void DomeProtocol::ReadSections(DomeFileReader& reader) {
  // Each section stands alone: a failed one keeps what it read.
  ReadIsSupple(reader);
  ReadAddr(reader);
  ReadPTSpeed(reader);
  ReadBaudRate(reader);
  // With parseCommands 0 every command table stays empty. Movement builders with an address then
  // succeed with len 0.
  if (!m_ParseCommands) return;

  // Tokens are resolved while commands are read, so addresses, speeds, the
  // checksum settings and preset values come first.
  ReadChecksum(reader);
  // The calculator must exist before any command is read, because ResolveToken computes "Sum"
  // bytes through it. With selector 0 there is none, and "Sum" resolves to 0.
  if (m_ChecksumSel != 0) m_pChecksum = std::make_unique<ChecksumCalculator>(m_ChecksumSel);
  ReadZoomSpeed(reader);
  // ReadPreset must run first: the copies for presets 2 onward take their "P" bytes from
  // m_PresetValue, and any "ADV" token reads preset 1's value.
  if (m_IsSupple[DOME_CAP_PRESET] != 0) {
    // A failure in one of the three ends the presets.
    if (ReadPreset(reader) &&
        ReadPresetSection(reader, "[Preset Set]", m_PresetSetCmdCount, m_PresetSet)) {
      ReadPresetSection(reader, "[Preset Go]", m_PresetGoCmdCount, m_PresetGo);
    }
  }
  struct Gated {
    DomeCapability cap;
    const char* header;
    CommandTable* table;
  };
  const Gated movements[] = {
      {DOME_CAP_PAN, "[Pan Right Start]", &m_PanRight},
      {DOME_CAP_PAN, "[Pan Left Start]", &m_PanLeft},
      {DOME_CAP_TILT, "[Tilt Up Start]", &m_TiltUp},
      {DOME_CAP_TILT, "[Tilt Down Start]", &m_TiltDown},
      {DOME_CAP_ZOOM, "[Zoom In Start]", &m_ZoomIn},
      {DOME_CAP_ZOOM, "[Zoom Out Start]", &m_ZoomOut},
      {DOME_CAP_FOCUS, "[Focus Near Start]", &m_FocusNear},
      {DOME_CAP_FOCUS, "[Focus Far Start]", &m_FocusFar},
      {DOME_CAP_AUTO_FOCUS, "[Auto Focus]", &m_AutoFocus},
      {DOME_CAP_HOME, "[Home]", &m_Home},
  };
  // Unlike the stops below, a movement section that fails partway keeps its count. Records not
  // reached stay as Clear left them.
  for (const Gated& g : movements) {
    if (m_IsSupple[g.cap] != 0) ReadCommandSection(reader, g.header, g.table->count, g.table->cmd, false, nullptr);
  }
  if (m_IsSupple[DOME_CAP_AUTO] != 0) ReadAutoGo(reader);

  // A stop that did not read cleanly sends nothing rather than a part.
  const Gated stops[] = {
      {DOME_CAP_PAN, "[Pan Stop]", &m_PanStop},
      {DOME_CAP_TILT, "[Tilt Stop]", &m_TiltStop},
      {DOME_CAP_ZOOM, "[Zoom Stop]", &m_ZoomStop},
      {DOME_CAP_FOCUS, "[Focus Stop]", &m_FocusStop},
  };
  for (const Gated& g : stops) {
    if (m_IsSupple[g.cap] != 0 &&
        !ReadCommandSection(reader, g.header, g.table->count, g.table->cmd, false, nullptr)) {
      g.table->count = 0;
    }
  }
}

int DomeProtocol::GetIsOstVISCA() const {
  return DomeKeyEquals(m_FileName.c_str(), "Ostrel_VISCA.ini") ? 1 : 0;
}

// DomeKeyEquals treats codes 32 apart as equal, so "LILIN.INI" also gives 1.
int DomeProtocol::GetIsLilin() const { return DomeKeyEquals(m_FileName.c_str(), "Lilin.ini") ? 1 : 0; }

// Bounded by the 255-entry table, not by m_AddrCount.
int DomeProtocol::GetAddressValue(int address) const {
  return address >= 1 && address <= kDomeMaxAddresses ? m_AddrValue[address - 1] : 0;
}

const char* DomeProtocol::GetAddressString(int address) const {
  return address >= 1 && address <= kDomeMaxAddresses ? m_AddrString[address - 1] : "";
}

int DomeProtocol::GetPTStopTime(int step) const {
  return step >= 1 && step <= kDomeMaxSpeeds ? m_PTStopTime[step - 1] : 0;
}

const char* DomeProtocol::GetAdvFuncName(int k) const {
  return k >= 0 && k < m_AdvFuncCount ? m_AdvFuncName[k] : "";
}

// DOME_ADVANCE and the preset codes fall to 0. DOME_PT_STOP reports the pan stop table, because
// both stops share that code.
int DomeProtocol::GetCommandCount(DomeActionCode code) const {
  switch (code) {
    case DOME_PAN_LEFT: return m_PanLeft.count;
    case DOME_PAN_RIGHT: return m_PanRight.count;
    case DOME_TILT_UP: return m_TiltUp.count;
    case DOME_TILT_DOWN: return m_TiltDown.count;
    case DOME_ZOOM_OUT: return m_ZoomOut.count;
    case DOME_ZOOM_IN: return m_ZoomIn.count;
    case DOME_HOME: return m_Home.count;
    case DOME_FOCUS_NEAR: return m_FocusNear.count;
    case DOME_FOCUS_FAR: return m_FocusFar.count;
    case DOME_PT_STOP: return m_PanStop.count;
    case DOME_ZOOM_STOP: return m_ZoomStop.count;
    case DOME_FOCUS_STOP: return m_FocusStop.count;
    case DOME_AUTO_FOCUS: return m_AutoFocus.count;
    default: return 0;
  }
}

}  // namespace pallux
