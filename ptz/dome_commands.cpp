// Command sections of a dome protocol file and the resolution of their byte
// tokens into finished bytes, including the preset tables built from the
// commands of preset 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ptz/dome_file_reader.h"
#include "ptz/dome_numbers.h"
#include "ptz/dome_protocol.h"

namespace pallux {
namespace {

// "PS3" → 3 when the token is prefix followed by one digit 1..5, else 0.
int SpeedTokenStep(const char* token, const char* prefix) {
  if (std::strncmp(token, prefix, 2) != 0) return 0;
  if (token[2] < '1' || token[2] > '5' || token[3] != '\0') return 0;
  return token[2] - '0';
}

char HexDigitChar(int v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10)); }

}  // namespace

uint8_t DomeProtocol::AddrValue() const {
  // An address past the table has no value, like no address at all.
  return m_CurrentAddress >= 1 && m_CurrentAddress <= kDomeMaxAddresses
             ? m_AddrValue[m_CurrentAddress - 1]
             : 0;
}

uint8_t DomeProtocol::SumOver(const CommandRecord& record, int sumPosition) const {
  if (!m_pChecksum) return 0;
  // Only the bytes before the checksum byte are covered, whatever Subtract
  // says; this also keeps a recomputed checksum equal to the first one.
  const int last = std::min(sumPosition - m_ChecksumSubtract, sumPosition - 1);
  return m_pChecksum->Calculate(record.bytes, kDomeCommandBytes, m_ChecksumFirst, last);
}

uint8_t DomeProtocol::ResolveToken(const char* token, const CommandRecord& record, int position,
                                   bool presetSection, TokenMarks& marks) const {
  if (!std::strcmp(token, "ADDR")) return AddrValue();
  if (!presetSection) {
    struct SpeedTable {
      const char* prefix;
      const uint8_t* bytes;
    };
    for (const SpeedTable& t : {SpeedTable{"PS", m_PanSpeed}, SpeedTable{"TS", m_TiltSpeed},
                                SpeedTable{"ZS", m_ZoomSpeed}}) {
      if (const int step = SpeedTokenStep(token, t.prefix)) {
        return t.bytes[(m_Speed != 0 ? m_Speed : step) - 1];
      }
    }
  }
  if (!std::strcmp(token, "SUM")) {
    marks.sumPos = position;
    return SumOver(record, position);
  }
  if (!std::strncmp(token, "ADV", 3)) {
    const int value = ResolveAdvValue(token);
    return static_cast<uint8_t>(value < 0 ? 0xFF : value);
  }
  if (presetSection && !std::strcmp(token, "P")) {
    marks.pPos = position;  // the last "P" of a command is the one that counts
    return m_PresetValue[0];
  }
  return ParseDomeHexByte(token);
}

int DomeProtocol::ResolveAdvValue(const char* token) const {
  if (m_CurrentAddress <= 0 || !token || std::strlen(token) < 4 || std::strncmp(token, "ADV", 3) != 0) {
    return -1;
  }
  const int n = ParseDomeDecimal(token + 3);
  const int a = AddrValue();
  const int p = m_PresetValue[m_CurPresetIdx];
  const int rPan = m_RemotePanSpeed[0];
  const int rTilt = m_RemoteTiltSpeed[0];
  int v;
  switch (n) {
    case 1: v = '0' + a / 100; break;
    case 2: v = '0' + (a / 10) % 10; break;
    case 3: v = '0' + a % 10; break;
    case 4: v = 0xF0 + a % 10; break;
    case 5: v = ((a / 100) << 4) | ((a % 100) / 10); break;
    case 6: v = '0' + p / 10; break;
    case 7: v = '0' + p % 10; break;
    case 8: v = '0' + a / 10; break;
    case 9: v = HexDigitChar((p + 100) / 16); break;
    case 10: v = HexDigitChar((p + 100) % 16); break;
    case 11: v = 0x40 + p / 4; break;
    case 12: v = p / 4; break;
    case 13: v = p & 3; break;
    case 14: v = HexDigitChar(p / 16); break;
    case 15: v = HexDigitChar(p % 16); break;
    case 16: v = 0x80 - rPan; break;
    case 17: v = 0x80 - rTilt; break;
    case 18: v = 0x80 + rPan; break;
    case 19: v = 0x80 + rTilt; break;
    case 20: v = 0x40 + p; break;
    case 21: v = (a & 0x1F) << 3; break;
    case 22: v = a >> 4; break;
    case 23: v = 0x40 + rPan; break;
    case 24: v = 0x40 + rTilt; break;
    case 25: v = p < 4 ? p + 12 : p + 3; break;
    case 26: v = 0x40 + a; break;
    case 27: v = 0x80 + a; break;
    case 28: v = 0x20 + p; break;
    default: return -1;
  }
  return v & 0xFF;
}

bool DomeProtocol::ReadCommandSection(DomeFileReader& reader, const char* header, int& count,
                                      CommandRecord* records, bool presetSection, TokenMarks* marks) {
  if (!reader.FindSection(header)) return false;
  if (!reader.FindKeyFromSectionStart("Cmd No")) return false;
  // The count stands even when a command below fails to read.
  count = std::clamp(ParseDomeDecimal(reader.Value()), 0, kDomeMaxCommands);
  for (int i = 1; i <= count; ++i) {
    CommandRecord& record = records[i - 1];
    record = CommandRecord();
    TokenMarks found;
    char cmdKey[32];
    std::snprintf(cmdKey, sizeof cmdKey, "CMD %d", i);
    if (!reader.FindKeyFromSectionStart(cmdKey)) return false;
    // A count above the record is kept so the builders refuse the command;
    // only the bytes that fit are read.
    record.count = std::max(ParseDomeDecimal(reader.Value()), 0);
    const int stored = std::min(record.count, kDomeCommandBytes);
    for (int j = 1; j <= stored; ++j) {
      char byteKey[48];
      std::snprintf(byteKey, sizeof byteKey, "%s_%d", cmdKey, j);
      if (!reader.FindKey(byteKey)) return false;
      record.bytes[j - 1] = ResolveToken(reader.Value(), record, j, presetSection, found);
    }
    if (marks) marks[i - 1] = found;
  }
  return true;
}

bool DomeProtocol::ReadPresetSection(DomeFileReader& reader, const char* header, int& count,
                                     CommandRecord (*table)[kDomeMaxCommands]) {
  TokenMarks marks[kDomeMaxCommands];
  if (!ReadCommandSection(reader, header, count, table[0], true, marks)) return false;
  // Every further preset is preset 1 with its own "P" byte and checksum.
  for (int q = 1; q < m_PresetCount; ++q) {
    for (int c = 0; c < count; ++c) {
      CommandRecord& copy = table[q][c];
      copy = table[0][c];
      if (marks[c].pPos > 0) copy.bytes[marks[c].pPos - 1] = m_PresetValue[q];
      if (m_pChecksum && marks[c].sumPos > 0) copy.bytes[marks[c].sumPos - 1] = SumOver(copy, marks[c].sumPos);
    }
  }
  return true;
}

}  // namespace pallux
