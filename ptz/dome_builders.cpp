// The builders: the finished commands of one action, copied into p485Data
// as entries of [action code][length][bytes].
#include <cstring>

#include "ptz/dome_protocol.h"

namespace pallux {

// The second constructor never sets m_Speed, so its objects always read the first entry here.
// Otherwise, for example, speed 3 reads m_PTStopTime[2].
int DomeProtocol::StopTime() const {
  // The stop times belong to the pan/tilt speed steps: the current step's
  // entry, or the first one when no step was given.
  return m_PTStopTime[m_Speed >= 1 && m_Speed <= kDomeMaxSpeeds ? m_Speed - 1 : 0];
}

// Every builder starts here, so even a refused call hands back len 0 and a zeroed p485Data. The
// previous call's refusal is replaced: NotLoaded after a failed load, otherwise None until a later
// step refuses.
void DomeProtocol::BeginBuild(int& len, uint8_t*& data) {
  len = 0;
  std::memset(p485Data, 0, sizeof p485Data);
  data = p485Data;
  m_LastRefusal = m_LoadError ? DomeRefusal::NotLoaded : DomeRefusal::None;
}

// Writes each command as [code][count][bytes] at offset len and advances len by count + 2. For
// example, two 7-byte commands give len 18, with the second entry starting at 9. stopTime is only
// written when at least one command is appended.
bool DomeProtocol::AppendEntries(const CommandRecord* cmds, int count, uint8_t code, int maxBytes, int& len,
                                 int& stopTime) {
  // The second bound keeps the loop inside a table's 5 records whatever count says.
  for (int c = 0; c < count && c < kDomeMaxCommands; ++c) {
    const CommandRecord& cmd = cmds[c];
    // Movements pass 19 and presets pass 20. So a 20-byte movement command is refused, while a
    // 20-byte preset command is sent.
    if (cmd.count > maxBytes) {
      m_LastRefusal = DomeRefusal::CommandTooLong;
      return false;
    }
    // At most 5 entries of 22 bytes: always inside p485Data.
    p485Data[len] = code;
    p485Data[len + 1] = static_cast<uint8_t>(cmd.count);
    std::memcpy(p485Data + len + 2, cmd.bytes, static_cast<size_t>(cmd.count));
    len += cmd.count + 2;
    stopTime = StopTime();
  }
  return true;
}

int DomeProtocol::BuildMovement(const CommandTable& table, uint8_t code, int& len, uint8_t*& data,
                                int& stopTime, int& interval) {
  BeginBuild(len, data);
  if (m_LoadError) return -1;
  // Only movement commands need an address; BuildPreset has no such check.
  if (m_CurrentAddress < 1) {
    m_LastRefusal = DomeRefusal::NoAddress;
    return -1;
  }
  if (!AppendEntries(table.cmd, table.count, code, kDomeMaxMoveBytes, len, stopTime)) return -1;
  // An action with no commands leaves both interval and stopTime as the caller had them.
  if (table.count > 0) interval = m_CmdInterval;
  return 0;
}

int DomeProtocol::BuildPreset(const CommandRecord (*table)[kDomeMaxCommands], int cmdCount, int index,
                              unsigned codeBase, int& len, uint8_t*& data, int& stopTime, int& interval) {
  BeginBuild(len, data);
  if (m_LoadError) return -1;
  // Presets the file does not define have nothing to send.
  if (index < 0 || index >= kDomeMaxPresets || index >= m_PresetCount) return 0;
  // For example, go-to preset index 2 gives 47 + 2 = 49, and index 220 gives 267 & 0xFF = 11.
  const uint8_t code = static_cast<uint8_t>((codeBase + static_cast<unsigned>(index)) & 0xFFu);
  if (!AppendEntries(table[index], cmdCount, code, kDomeCommandBytes, len, stopTime)) return -1;
  // Unlike BuildMovement, this sets interval even when cmdCount is 0.
  interval = m_CmdInterval;
  return 0;
}

#define DOME_MOVEMENT_BUILDER(name, table, code)                                     \
  int DomeProtocol::name(int& len, uint8_t*& data, int& stopTime, int& interval) {   \
    return BuildMovement(table, code, len, data, stopTime, interval);                \
  }

// Pan stop and tilt stop both carry DOME_PT_STOP, so the entries alone do not tell them apart.
DOME_MOVEMENT_BUILDER(GetPanLeftCmd, m_PanLeft, DOME_PAN_LEFT)
DOME_MOVEMENT_BUILDER(GetPanRightCmd, m_PanRight, DOME_PAN_RIGHT)
DOME_MOVEMENT_BUILDER(GetTiltUpCmd, m_TiltUp, DOME_TILT_UP)
DOME_MOVEMENT_BUILDER(GetTiltDownCmd, m_TiltDown, DOME_TILT_DOWN)
DOME_MOVEMENT_BUILDER(GetZoomOutCmd, m_ZoomOut, DOME_ZOOM_OUT)
DOME_MOVEMENT_BUILDER(GetZoomInCmd, m_ZoomIn, DOME_ZOOM_IN)
DOME_MOVEMENT_BUILDER(GetHomeCmd, m_Home, DOME_HOME)
DOME_MOVEMENT_BUILDER(GetFocusNearCmd, m_FocusNear, DOME_FOCUS_NEAR)
DOME_MOVEMENT_BUILDER(GetFocusFarCmd, m_FocusFar, DOME_FOCUS_FAR)
DOME_MOVEMENT_BUILDER(GetPanStopCmd, m_PanStop, DOME_PT_STOP)
DOME_MOVEMENT_BUILDER(GetTiltStopCmd, m_TiltStop, DOME_PT_STOP)
DOME_MOVEMENT_BUILDER(GetZoomStopCmd, m_ZoomStop, DOME_ZOOM_STOP)
DOME_MOVEMENT_BUILDER(GetFocusStopCmd, m_FocusStop, DOME_FOCUS_STOP)
DOME_MOVEMENT_BUILDER(GetAutoFocusCmd, m_AutoFocus, DOME_AUTO_FOCUS)

#undef DOME_MOVEMENT_BUILDER

int DomeProtocol::GetAdvanceCmd(int k, int& len, uint8_t*& data, int& stopTime, int& interval) {
  // k is checked before m_Advance is indexed. BeginBuild still runs so len and p485Data are reset
  // as on any refusal, and a load error keeps NotLoaded as the reason.
  if (k < 0 || k >= m_AdvFuncCount) {
    BeginBuild(len, data);
    if (!m_LoadError) m_LastRefusal = DomeRefusal::NoSuchFunction;
    return -1;
  }
  return BuildMovement(m_Advance[k], DOME_ADVANCE, len, data, stopTime, interval);
}

int DomeProtocol::GetPresetCmd(int index, int& len, uint8_t*& data, int& stopTime, int& interval) {
  return BuildPreset(m_PresetGo, m_PresetGoCmdCount, index, DOME_PRESET_GO_BASE, len, data, stopTime,
                     interval);
}

int DomeProtocol::GetPresetSetCmd(int index, int& len, uint8_t*& data, int& stopTime, int& interval) {
  return BuildPreset(m_PresetSet, m_PresetSetCmdCount, index, DOME_PRESET_SET_BASE, len, data, stopTime,
                     interval);
}

}  // namespace pallux
