/*
 * Reads and writes the three connection history files through CFile, and keeps the LoginInfo.ini
 * table in ConnectHistory. Reads stop at HISTORY_FILE_MAX_BYTES and are decoded by
 * ParseHistoryRecords. Writes encode records with AppendHistoryRecord or EncodeHistoryRecords and
 * replace the whole file. SaveHistory loads the table first, appends one trimmed entry and
 * rewrites the file with every entry the table holds.
 */
#include "shell/connect_history.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/trace.h"
#include "util/cfile.h"

namespace pallux {

bool ReadHistoryFile(const std::string& path, std::string* bytes) {
  CFile file;
  if (!file.Open(path.c_str(), 0)) return false;
  const long length = file.GetLength();
  bytes->clear();
  // A zero or negative length still counts as a successful read with empty bytes, so an empty file
  // parses to no records rather than failing.
  if (length <= 0) return true;
  // A 100000-byte file is read as its first 65536 bytes; parsing then keeps only the records that
  // fit completely inside them.
  const size_t want = static_cast<size_t>(length) < HISTORY_FILE_MAX_BYTES ? static_cast<size_t>(length)
                                                                           : HISTORY_FILE_MAX_BYTES;
  bytes->resize(want);
  // A failed read also returns true with empty bytes, so callers see a file with no records, not
  // one that cannot be opened.
  if (!file.Read(bytes->data(), want)) bytes->clear();
  return true;
}

int WriteHistoryFile(const std::string& path, const std::string& bytes) {
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) {
    Trace("[SmartPhone] cannot create %s\n", path.c_str());
    return 0;
  }
  // The file holds passwords: narrow its mode before anything is written.
  std::error_code ec;
  // perm_options::replace sets exactly owner read and write and drops every other bit.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, ec);
  if (ec) {
    file.Close();
    return 0;
  }
  if (!bytes.empty() && !file.Write(bytes.data(), bytes.size())) return 0;
  return 1;
}

bool ReadFirstHistoryRecord(const std::string& path, size_t maxChars, HistoryEntry* out) {
  std::string bytes;
  if (!ReadHistoryFile(path, &bytes)) return false;
  std::vector<HistoryEntry> records;
  // True only when at least one complete record is present.
  if (ParseHistoryRecords(bytes, 1, maxChars, &records) != 1) return false;
  *out = records[0];
  return true;
}

int SaveLastConnection(const HistoryEntry& values, bool playback) {
  std::string bytes;
  AppendHistoryRecord(values, &bytes);
  return WriteHistoryFile(HistoryFilePath(playback ? OSTVIEW_RPB_INFO_FILE : OSTVIEW_INFO_FILE), bytes);
}

int ConnectHistory::LoadHistory() {
  // After the first successful load the file is not read again, so the in-memory table is what
  // later saves write back.
  if (m_bLoaded) return 1;
  std::string bytes;
  // On failure the table is left as it was and m_bLoaded stays false, so the next call tries the
  // file again.
  if (!ReadHistoryFile(HistoryFilePath(LOGIN_INFO_FILE), &bytes)) return 0;
  m_Entries.clear();
  ParseHistoryRecords(bytes, HISTORY_MAX_ENTRIES, HISTORY_FIELD_CHARS, &m_Entries);
  m_bLoaded = true;
  return 1;
}

int ConnectHistory::SaveHistory(const HistoryEntry& given) {
  // Saving before the table was read would rewrite the file without the
  // entries it already holds.
  LoadHistory();
  // At ten entries the front one, the oldest, is dropped before the append, so the table never
  // grows past HISTORY_MAX_ENTRIES.
  if (m_Entries.size() >= HISTORY_MAX_ENTRIES) m_Entries.erase(m_Entries.begin());

  auto cut = [](const std::u16string& s) { return s.substr(0, HISTORY_FIELD_CHARS); };
  HistoryEntry entry;
  entry.host = cut(given.host);
  entry.port = cut(given.port);
  // With an empty password the given user name is discarded and "Guest" stored instead.
  if (given.password.empty()) {
    entry.user = u"Guest";
  } else {
    entry.user = cut(given.user);
    entry.password = cut(given.password);
  }
  entry.path = given.path.empty() ? std::u16string(u"\\") : cut(given.path);
  m_Entries.push_back(entry);

  // The table has already been changed when this write fails.
  return WriteHistoryFile(HistoryFilePath(LOGIN_INFO_FILE), EncodeHistoryRecords(m_Entries));
}

}  // namespace pallux
