// DomeFileReader: the line rules shared by dome protocol files and Info.ini.
//
// A line is read with fgets into 80 bytes (terminator included), so a longer
// line arrives as several lines. A key line splits like strtok with the
// delimiters "=", CR and LF: the first token is the key, the second the value;
// a line without a second token is not a key line. Key and value are
// upper-cased unless the key begins with "Ini Name " in exactly that case.
//
// Sections are found from the start of the file; keys are searched from the
// section start or forward from the current line, and a search stops at the
// first line that is not a key line or whose key begins with "[".
//
// The reader does not own the stream. Not thread-safe; one owner.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace pallux {

// fgets size of one line, terminator included.
inline constexpr int kDomeLineSize = 80;

// Key comparison of the dome files: equal lengths, and each pair of
// characters equal or with codes exactly 32 apart. Null never matches.
bool DomeKeyEquals(const char* a, const char* b);

// One key line, as a key search sees it.
struct DomeKeyLine {
  std::string key;
  std::string value;
};

class DomeFileReader {
 public:
  explicit DomeFileReader(FILE* stream) : m_pStream(stream) {}

  // Reads the next line and splits it. Returns false at end of file (or on a
  // read error); true otherwise, with IsKeyLine() telling whether the line
  // had a key and a value.
  bool NextLine();
  bool IsKeyLine() const { return m_pKey != nullptr && m_pValue != nullptr; }
  // Valid after a successful key line until the next read.
  const char* Key() const { return m_pKey ? m_pKey : ""; }
  const char* Value() const { return m_pValue ? m_pValue : ""; }

  // Looks for the header (brackets included) from the start of the file.
  // Each line is upper-cased and its first token compared with the header.
  // On success the section start is the position just behind the header line.
  bool FindSection(const char* header);
  long SectionStart() const { return m_SectionStart; }
  void SetSectionStart(long position) { m_SectionStart = position; }

  // Searches forward from the current line for a key line whose key matches.
  // Fails at end of file, at a line that is not a key line, and at a key that
  // begins with "[". On success Value() holds the value.
  bool FindKey(const char* key);
  // The same search, starting again at the section start.
  bool FindKeyFromSectionStart(const char* key);
  // The key lines that a search from the section start looks at, up to where
  // every such search stops. Searching them in memory finds what
  // FindKeyFromSectionStart would, without reading the file again.
  bool ReadSectionKeys(std::vector<DomeKeyLine>& lines);
  // Goes back to the section start; false when the stream cannot seek.
  bool RewindSection();
  // Goes back to the start of the file; false when the stream cannot seek.
  bool RewindFile();

 private:
  FILE* m_pStream;
  long m_SectionStart = 0;
  char m_Line[kDomeLineSize] = {};
  char* m_pKey = nullptr;
  char* m_pValue = nullptr;
};

}  // namespace pallux
