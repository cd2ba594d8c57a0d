/*
 * Finds the protocol file for a reported protocol name in two passes over Info.ini. The first pass
 * looks for a key line starting with "D" whose value matches the name, and takes the entry number
 * from that key. The reader then rewinds, and the second pass looks for the "Ini Name <entry>"
 * line, whose value is the file's base name. Both passes use the dome line rules, so every
 * comparison goes through DomeKeyEquals.
 */
#include "ptz/dome_info_ini.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "ptz/dome_file_reader.h"

namespace pallux {
namespace {

// The n-th (0-based) blank-separated word of text, or "".
std::string Word(const char* text, int n) {
  // Keys arrive upper-cased from the reader. For example, "DOME PROTOCOL SHORT 5" gives "SHORT"
  // for n 2 and "5" for n 3.
  const char* p = text;
  for (int i = 0;; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return std::string();
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (i == n) return std::string(start, p);
  }
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

DomeLoadStatus LookUpDomeFile(const std::string& folder, const std::string& protocolName,
                              std::string& fileName) {
  fileName.clear();
  std::unique_ptr<FILE, FileCloser> file(std::fopen((folder + "/Info.ini").c_str(), "rb"));
  if (!file) return DomeLoadStatus::InfoIniMissing;
  DomeFileReader reader(file.get());

  std::string entry;
  bool listed = false;
  while (!listed && reader.NextLine()) {
    if (!reader.IsKeyLine() || reader.Key()[0] != 'D') continue;
    if (!DomeKeyEquals(reader.Value(), protocolName.c_str())) continue;
    listed = true;
    entry = Word(reader.Key(), 2);
    if (DomeKeyEquals(entry.c_str(), "Short")) entry = Word(reader.Key(), 3);
  }
  if (!listed) return DomeLoadStatus::ProtocolNotListed;
  if (entry.empty()) return DomeLoadStatus::FileNameMissing;

  // The reader leaves "Ini Name " lines in their own case, so this key is built in that exact case
  // to match them.
  const std::string key = "Ini Name " + entry;
  if (!reader.RewindFile()) return DomeLoadStatus::FileNameMissing;
  while (reader.NextLine()) {
    if (!reader.IsKeyLine() || !DomeKeyEquals(reader.Key(), key.c_str())) continue;
    const std::string base = reader.Value();
    if (base.find('/') != std::string::npos) return DomeLoadStatus::FileNameMissing;
    fileName = base + ".ini";
    return DomeLoadStatus::Loaded;
  }
  return DomeLoadStatus::FileNameMissing;
}

}  // namespace pallux
