#include "ptz/dome_file_reader.h"

#include <cstring>

namespace pallux {
namespace {

bool IsDelimiter(char c) { return c == '=' || c == '\r' || c == '\n'; }

// One strtok step over "=\r\n": skips leading delimiters, ends the token with
// a terminator and leaves *cursor just behind it. Null when no token is left.
char* NextToken(char** cursor) {
  char* p = *cursor;
  while (*p && IsDelimiter(*p)) ++p;
  if (!*p) {
    *cursor = p;
    return nullptr;
  }
  char* token = p;
  while (*p && !IsDelimiter(*p)) ++p;
  if (*p) *p++ = '\0';
  *cursor = p;
  return token;
}

void MakeUpper(char* text) {
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

}  // namespace

bool DomeKeyEquals(const char* a, const char* b) {
  if (!a || !b) return false;
  const size_t length = std::strlen(a);
  if (length != std::strlen(b)) return false;
  for (size_t i = 0; i < length; ++i) {
    const int diff = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (diff != 0 && diff != 32 && diff != -32) return false;
  }
  return true;
}

bool DomeFileReader::NextLine() {
  m_pKey = nullptr;
  m_pValue = nullptr;
  if (!m_pStream || !std::fgets(m_Line, kDomeLineSize, m_pStream)) return false;
  char* cursor = m_Line;
  m_pKey = NextToken(&cursor);
  if (!m_pKey) return true;
  m_pValue = NextToken(&cursor);
  // "Ini Name " lines name files, whose case matters on this file system.
  if (std::strncmp(m_pKey, "Ini Name ", 9) != 0) {
    MakeUpper(m_pKey);
    if (m_pValue) MakeUpper(m_pValue);
  }
  return true;
}

bool DomeFileReader::FindSection(const char* header) {
  if (!RewindFile()) return false;
  while (NextLine()) {
    // The header search upper-cases every line, "Ini Name " ones included.
    if (m_pKey) MakeUpper(m_pKey);
    if (DomeKeyEquals(m_pKey, header)) {
      m_SectionStart = std::ftell(m_pStream);
      return m_SectionStart >= 0;
    }
  }
  return false;
}

bool DomeFileReader::FindKey(const char* key) {
  while (NextLine()) {
    if (!IsKeyLine() || m_pKey[0] == '[') return false;
    if (DomeKeyEquals(m_pKey, key)) return true;
  }
  return false;
}

bool DomeFileReader::FindKeyFromSectionStart(const char* key) {
  return RewindSection() && FindKey(key);
}

bool DomeFileReader::ReadSectionKeys(std::vector<DomeKeyLine>& lines) {
  lines.clear();
  if (!RewindSection()) return false;
  while (NextLine() && IsKeyLine() && m_pKey[0] != '[') lines.push_back({m_pKey, m_pValue});
  return true;
}

bool DomeFileReader::RewindSection() {
  return m_pStream && std::fseek(m_pStream, m_SectionStart, SEEK_SET) == 0;
}

bool DomeFileReader::RewindFile() {
  return m_pStream && std::fseek(m_pStream, 0, SEEK_SET) == 0;
}

}  // namespace pallux
