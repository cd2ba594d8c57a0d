// The connection history: the table of the last ten connections and the
// three files that keep it between runs.
//
//   LoginInfo.ini        up to 10 records, oldest first; read by the connect
//                        dialog and its Load command, rewritten on each save
//   OstviewInfo.ini      one record: the last live connection (not read back)
//   OstviewRpbInfo.ini   one record: the last playback connection
//
// The files live at HistoryFilePath(name) (the --data-dir folder when one is
// given), are created with mode 0600 because they hold passwords, and are
// truncated before they are rewritten. Every length read from them is checked:
// a truncated or hostile file yields the complete records before the damage.
//
// Shell state: used on the UI thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "shell/history_record.h"

namespace pallux {

inline constexpr char LOGIN_INFO_FILE[] = "LoginInfo.ini";
inline constexpr char OSTVIEW_INFO_FILE[] = "OstviewInfo.ini";
inline constexpr char OSTVIEW_RPB_INFO_FILE[] = "OstviewRpbInfo.ini";

inline constexpr size_t HISTORY_MAX_ENTRIES = 10;
// A history file is read up to this size; ten full records take about 4 KB.
inline constexpr size_t HISTORY_FILE_MAX_BYTES = 64 * 1024;

// The whole file (at most HISTORY_FILE_MAX_BYTES) into *bytes; false when it
// cannot be opened.
bool ReadHistoryFile(const std::string& path, std::string* bytes);
// Creates or truncates the file with mode 0600 and writes the bytes; 1 on
// success, 0 when it cannot be created or written.
int WriteHistoryFile(const std::string& path, const std::string& bytes);

// The first record of a history file into *out, fields cut to maxChars;
// false when the file cannot be opened or holds no complete record.
bool ReadFirstHistoryRecord(const std::string& path, size_t maxChars, HistoryEntry* out);

// Writes one record to OstviewInfo.ini (live) or OstviewRpbInfo.ini
// (playback), replacing the old file; the values are stored as given. 1 on
// success, 0 when the file cannot be created.
int SaveLastConnection(const HistoryEntry& values, bool playback);

class ConnectHistory {
 public:
  // Reads LoginInfo.ini into the table once per run: 1 when the table is
  // loaded (now or before), 0 when the file cannot be opened.
  int LoadHistory();

  // Appends a connection (dropping the oldest of ten) and rewrites
  // LoginInfo.ini with the whole table. An empty password stores the user as
  // "Guest" with an empty password; an empty path is stored as "\"; fields
  // keep at most 39 characters. Returns 1 when the file was written, 0 when
  // it could not be (the table is updated either way).
  int SaveHistory(const HistoryEntry& given);

  const std::vector<HistoryEntry>& Entries() const { return m_Entries; }
  size_t Count() const { return m_Entries.size(); }
  bool IsLoaded() const { return m_bLoaded; }

  // The entry chosen in the history list, or the newest one.
  bool m_bSelected = false;
  size_t m_SelectedIndex = 0;
  HistoryEntry m_CurrentEntry;

 private:
  std::vector<HistoryEntry> m_Entries;
  bool m_bLoaded = false;
};

}  // namespace pallux
