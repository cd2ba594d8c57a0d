// The connection history record, shared by the three history files.
//
// A record is five fields in this order: host, port, user name, password,
// snapshot path. Each field is a 32-bit little-endian count of UTF-16 code
// units followed by that many UTF-16LE code units: no terminator, no padding.
// Records follow each other with nothing between them; a file has no header.
//
// Pure functions over byte strings; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pallux {

// A history table field holds 40 wide characters with the terminator.
constexpr size_t HISTORY_FIELD_CHARS = 39;
constexpr size_t HISTORY_FIELD_COUNT = 5;

struct HistoryEntry {
  std::u16string host;
  std::u16string port;
  std::u16string user;
  std::u16string password;
  std::u16string path;

  bool operator==(const HistoryEntry&) const = default;
};

// Appends one record's bytes to *bytes.
void AppendHistoryRecord(const HistoryEntry& entry, std::string* bytes);
std::string EncodeHistoryRecords(const std::vector<HistoryEntry>& entries);

// Reads complete records from the start of `bytes`, at most maxEntries, each
// field cut to maxChars code units. Reading stops at the end of the bytes, at
// a count word that does not fit, or at a field whose count runs past the end
// of the bytes (a truncated or corrupt file): the entry being read then is
// not counted, the complete ones before it are kept. Never reads outside
// `bytes`. Returns the number of entries appended to *out.
size_t ParseHistoryRecords(std::string_view bytes, size_t maxEntries, size_t maxChars,
                           std::vector<HistoryEntry>* out);

}  // namespace pallux
