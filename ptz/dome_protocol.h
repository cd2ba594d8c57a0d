// DomeProtocol: one dome protocol file, read once at construction into
// tables of finished RS-485 commands, and the builders that copy the
// commands of one action into p485Data.
//
// Files live in a folder with an Info.ini that maps the protocol names video
// servers report to file names (dome_info_ini.h). Every byte token of a
// command ("Addr", speed tokens, "Sum", "ADV<n>", "P" or a hexadecimal byte)
// is resolved while the file is read, so the tables hold the bytes as sent.
//
// p485Data layout, one entry per command, entries back to back:
//   [action code] [length n] [n command bytes]   ... rest of the 256 bytes 0
//
// Threads: constructed, used and deleted by one owner; the live session
// guards it (and p485Data) with its PTZ mutex. No exceptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ptz/checksum_calculator.h"

namespace pallux {

class DomeFileReader;

inline constexpr int kDomeMaxCommands = 5;        // commands of one action
inline constexpr int kDomeCommandBytes = 20;      // bytes of one command record
inline constexpr int kDomeMaxMoveBytes = 19;      // a movement command longer than this is refused
inline constexpr int kDomeMaxAddresses = 255;
inline constexpr int kDomeMaxPresets = 256;
inline constexpr int kDomeMaxAdvance = 256;
inline constexpr int kDomeMaxSpeeds = 5;
inline constexpr int kDomeMaxBauds = 10;
inline constexpr int kDomeDataSize = 256;         // p485Data
inline constexpr int kDomeCommandInterval = 50;   // ms between two commands

static_assert(kDomeMaxCommands * (kDomeCommandBytes + 2) <= kDomeDataSize,
              "one action's entries always fit in p485Data");

// Action codes, the first byte of every p485Data entry.
enum DomeActionCode : uint8_t {
  DOME_PAN_LEFT = 1,
  DOME_PAN_RIGHT = 2,
  DOME_TILT_UP = 3,
  DOME_TILT_DOWN = 4,
  DOME_ZOOM_OUT = 5,
  DOME_ZOOM_IN = 6,
  DOME_HOME = 7,
  DOME_ADVANCE = 8,
  DOME_FOCUS_NEAR = 9,
  DOME_FOCUS_FAR = 10,
  DOME_PT_STOP = 11,
  DOME_ZOOM_STOP = 12,
  DOME_FOCUS_STOP = 13,
  DOME_AUTO_FOCUS = 16,
  DOME_PRESET_SET_BASE = 31,  // + preset index, low 8 bits
  DOME_PRESET_GO_BASE = 47,   // + preset index, low 8 bits
};

// Capability flags of [IS SUPPLE], in file order.
enum DomeCapability {
  DOME_CAP_ZOOM, DOME_CAP_FOCUS, DOME_CAP_HOME, DOME_CAP_AUTO_FOCUS, DOME_CAP_AUX,
  DOME_CAP_POSITION, DOME_CAP_OSD, DOME_CAP_PT_SPEED, DOME_CAP_AUTO_SPEED,
  DOME_CAP_ZOOM_SPEED, DOME_CAP_PRESET, DOME_CAP_AUTO, DOME_CAP_TILT, DOME_CAP_PAN,
  DOME_CAP_MOVE_CON_CMD, DOME_CAP_COUNT
};

// Why the load-error flag is set.
enum class DomeLoadStatus {
  Loaded,
  InfoIniMissing,      // the folder's Info.ini cannot be opened
  ProtocolNotListed,   // no entry of Info.ini carries the protocol name
  FileNameMissing,     // the entry has no usable "Ini Name" line
  FileUnreadable,      // the protocol file cannot be opened
  BadIndex,            // the built-in list has no such entry
};

// Why the last builder returned -1.
enum class DomeRefusal { None, NotLoaded, NoAddress, CommandTooLong, NoSuchFunction };

// One dome command: its byte count and bytes. A count above the record's
// 20 bytes (from a file that says so) is kept as read, and only 20 bytes are
// stored; the builders refuse such a command.
struct CommandRecord {
  int count = 0;
  uint8_t bytes[kDomeCommandBytes] = {};
};

// The commands of one action.
struct CommandTable {
  int count = 0;
  CommandRecord cmd[kDomeMaxCommands];
};

class DomeProtocol {
 public:
  // Looks protocolName up in folder/Info.ini and reads the file it names.
  // address is 1-based (0 or less: none); speed is the step 0 (none) or 1..5,
  // other values are taken as 0. parseCommands 0 reads only capabilities,
  // addresses, pan/tilt speeds and baud rates. Failure sets the load-error
  // flag; the object is still valid and every builder refuses.
  DomeProtocol(const std::string& folder, const std::string& protocolName, int address, int speed,
               int parseCommands);
  // Reads folder/<entry index of the built-in list>, without Info.ini, with
  // no address and no speed step.
  DomeProtocol(const std::string& folder, int index);
  ~DomeProtocol();
  DomeProtocol(const DomeProtocol&) = delete;
  DomeProtocol& operator=(const DomeProtocol&) = delete;

  // The built-in list of protocol files (37 entries, "ZC-122.ini" first).
  static int BuiltInCount();
  static const char* BuiltInName(int index);  // null outside the list

  // 1 when the file name is "Ostrel_VISCA.ini" / "Lilin.ini" (key comparison).
  int GetIsOstVISCA() const;
  int GetIsLilin() const;
  // 1 when the capability flag equals 1, else 0.
  int GetIsZoom() const { return Cap(DOME_CAP_ZOOM); }
  int GetIsFocus() const { return Cap(DOME_CAP_FOCUS); }
  int GetIsHome() const { return Cap(DOME_CAP_HOME); }
  int GetIsAutoFocus() const { return Cap(DOME_CAP_AUTO_FOCUS); }
  int GetIsAuto() const { return Cap(DOME_CAP_AUTO); }
  int GetIsTilt() const { return Cap(DOME_CAP_TILT); }
  int GetIsPan() const { return Cap(DOME_CAP_PAN); }
  int GetIsPreset() const { return Cap(DOME_CAP_PRESET); }
  // The preset count when above 0, else 0.
  int GetPresetNum() const { return m_PresetCount > 0 ? m_PresetCount : 0; }

  // Builders. Each clears p485Data, fills it with the entries of one action
  // and sets len to their total size and data to p485Data; on success also
  // stopTime (ms to pause after a stop sequence) and interval (ms between
  // commands), which an action without commands leaves as they were.
  // Return 0 on success, -1 on refusal (LastRefusal() says why): the file is
  // not loaded, there is no address, or a command is longer than 19 bytes;
  // entries appended before a refusal stay in p485Data.
  int GetPanLeftCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetPanRightCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetTiltUpCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetTiltDownCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetZoomOutCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetZoomInCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetHomeCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetFocusNearCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetFocusFarCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetPanStopCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetTiltStopCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetZoomStopCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetFocusStopCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetAutoFocusCmd(int& len, uint8_t*& data, int& stopTime, int& interval);
  // Advance function k (0-based); -1 (NoSuchFunction) when the file has no
  // function k.
  int GetAdvanceCmd(int k, int& len, uint8_t*& data, int& stopTime, int& interval);
  // Go to / set the preset of that 0-based index. An index outside the
  // file's presets gives 0 with len 0 (nothing to send). -1 when the file is
  // not loaded or a command is longer than its 20-byte record. The address
  // is not looked at.
  int GetPresetCmd(int index, int& len, uint8_t*& data, int& stopTime, int& interval);
  int GetPresetSetCmd(int index, int& len, uint8_t*& data, int& stopTime, int& interval);

  // The byte of an "ADV<n>" token, or -1 (no address, not an ADV token, an
  // unknown n).
  int ResolveAdvValue(const char* token) const;

  // State for diagnostics and tests.
  int GetLoadError() const { return m_LoadError; }
  DomeLoadStatus GetLoadStatus() const { return m_LoadStatus; }
  DomeRefusal LastRefusal() const { return m_LastRefusal; }
  const std::string& GetFileName() const { return m_FileName; }
  const std::string& GetPath() const { return m_Path; }
  int GetCapabilityFlag(DomeCapability c) const { return m_IsSupple[c]; }
  int GetAddressCount() const { return m_AddrCount; }
  int GetAddressValue(int address) const;  // 0 outside 1..address count
  const char* GetAddressString(int address) const;  // "" outside 1..255
  int GetPanSpeedCount() const { return m_PanSpeedCount; }
  int GetTiltSpeedCount() const { return m_TiltSpeedCount; }
  int GetZoomSpeedCount() const { return m_ZoomSpeedCount; }
  int GetBaudCount() const { return m_BaudCount; }
  int GetBaudRate(int i) const { return i >= 0 && i < kDomeMaxBauds ? m_BaudRate[i] : 0; }
  int GetPTStopTime(int step) const;  // steps 1..5, else 0
  int GetAdvFuncCount() const { return m_AdvFuncCount; }
  const char* GetAdvFuncName(int k) const;  // "" outside the functions
  int GetPresetGoCmdCount() const { return m_PresetGoCmdCount; }
  int GetPresetSetCmdCount() const { return m_PresetSetCmdCount; }
  int GetChecksumSel() const { return m_ChecksumSel; }
  int GetChecksumFirst() const { return m_ChecksumFirst; }
  int GetChecksumSubtract() const { return m_ChecksumSubtract; }
  // Command counts of the movement, lens, home and stop tables by action code
  // (DOME_PT_STOP gives the pan stop count; see GetTiltStopCmdCount).
  int GetCommandCount(DomeActionCode code) const;
  int GetTiltStopCmdCount() const { return m_TiltStop.count; }

 private:
  // Where a preset command's "P" and "Sum" bytes stand (1-based, 0 = none),
  // so the tables of the other presets can be derived from preset 1.
  struct TokenMarks {
    int pPos = 0;
    int sumPos = 0;
  };

  int Cap(DomeCapability c) const { return m_IsSupple[c] == 1 ? 1 : 0; }
  void Clear();
  bool Load(const std::string& path);
  void ReadSections(DomeFileReader& reader);

  // dome_sections.cpp
  bool ReadIsSupple(DomeFileReader& reader);
  bool ReadAddr(DomeFileReader& reader);
  bool ReadPTSpeed(DomeFileReader& reader);
  bool ReadZoomSpeed(DomeFileReader& reader);
  bool ReadBaudRate(DomeFileReader& reader);
  bool ReadChecksum(DomeFileReader& reader);
  bool ReadPreset(DomeFileReader& reader);
  bool ReadAutoGo(DomeFileReader& reader);

  // dome_commands.cpp
  bool ReadCommandSection(DomeFileReader& reader, const char* header, int& count,
                          CommandRecord* records, bool presetSection, TokenMarks* marks);
  bool ReadPresetSection(DomeFileReader& reader, const char* header, int& count,
                         CommandRecord (*table)[kDomeMaxCommands]);
  uint8_t ResolveToken(const char* token, const CommandRecord& record, int position,
                       bool presetSection, TokenMarks& marks) const;
  uint8_t SumOver(const CommandRecord& record, int sumPosition) const;
  uint8_t AddrValue() const;

  // dome_builders.cpp
  void BeginBuild(int& len, uint8_t*& data);
  bool AppendEntries(const CommandRecord* cmds, int count, uint8_t code, int maxBytes, int& len,
                     int& stopTime);
  int BuildMovement(const CommandTable& table, uint8_t code, int& len, uint8_t*& data,
                    int& stopTime, int& interval);
  int BuildPreset(const CommandRecord (*table)[kDomeMaxCommands], int cmdCount, int index,
                  unsigned codeBase, int& len, uint8_t*& data, int& stopTime, int& interval);
  int StopTime() const;

  int m_ParseCommands = 1;
  int m_Speed = 0;
  std::unique_ptr<ChecksumCalculator> m_pChecksum;
  int m_CmdInterval = kDomeCommandInterval;

  CommandTable m_PanRight, m_PanLeft, m_TiltUp, m_TiltDown, m_ZoomIn, m_ZoomOut,
      m_FocusFar, m_FocusNear;
  CommandTable m_Advance[kDomeMaxAdvance];
  CommandTable m_AutoFocus, m_PanStop, m_TiltStop, m_ZoomStop, m_FocusStop, m_Unused, m_Home;
  CommandRecord m_PresetGo[kDomeMaxPresets][kDomeMaxCommands];
  CommandRecord m_PresetSet[kDomeMaxPresets][kDomeMaxCommands];

  uint8_t m_AddrValue[kDomeMaxAddresses] = {};
  uint8_t m_PresetValue[kDomeMaxPresets] = {};
  uint8_t m_PanSpeed[kDomeMaxSpeeds] = {};
  uint8_t m_TiltSpeed[kDomeMaxSpeeds] = {};
  uint8_t m_ZoomSpeed[kDomeMaxSpeeds] = {};
  // No section fills the remote speeds; some ADV values read them.
  uint8_t m_RemotePanSpeed[kDomeMaxSpeeds] = {};
  uint8_t m_RemoteTiltSpeed[kDomeMaxSpeeds] = {};

  int m_AdvFuncCount = 0;
  char m_AdvFuncName[kDomeMaxAdvance][16] = {};
  char m_AddrString[kDomeMaxAddresses][5] = {};
  int m_PTStopTime[kDomeMaxSpeeds] = {};
  int m_ZoomStopTime[kDomeMaxSpeeds] = {};
  int m_PanSpeedCount = 0, m_TiltSpeedCount = 0, m_ZoomSpeedCount = 0;
  int m_BaudRate[kDomeMaxBauds] = {};
  int m_BaudCount = 0;
  int m_AddrCount = 0;
  int m_PresetCount = 0;
  int m_PresetSetCmdCount = 0, m_PresetGoCmdCount = 0;

  int m_IsSupple[DOME_CAP_COUNT] = {};
  int m_CurrentAddress = 0;
  int m_ChecksumSel = 0, m_ChecksumFirst = 0, m_ChecksumSubtract = 0;
  int m_CurPresetIdx = 0;  // preset whose value "ADV" tokens read; always preset 1

  int m_LoadError = 0;
  DomeLoadStatus m_LoadStatus = DomeLoadStatus::Loaded;
  DomeRefusal m_LastRefusal = DomeRefusal::None;
  std::string m_Path;
  std::string m_FileName;
  uint8_t p485Data[kDomeDataSize] = {};
};

}  // namespace pallux
