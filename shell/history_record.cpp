/*
 * Encodes history entries as length-prefixed UTF-16LE fields and decodes them with bounds checks.
 * PutField and GetU32 are the write and the read of the same little-endian count word. TakeField
 * moves a shared position through the bytes, and ParseHistoryRecords calls it five times per
 * record. A record is kept only when all five of its fields fit.
 */
#include "shell/history_record.h"

#include <cstdint>

namespace pallux {
namespace {

void PutField(const std::u16string& text, std::string* bytes) {
  const uint32_t count = static_cast<uint32_t>(text.size());
  // The count goes out low byte first, then each code unit low byte first: u"ab" becomes 02 00 00
  // 00 61 00 62 00.
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
  for (char16_t unit : text) {
    bytes->push_back(static_cast<char>(unit & 0xFF));
    bytes->push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
}

uint32_t GetU32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  // Bytes are combined from the highest address down, so 05 00 00 00 reads back as 5.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

// One field at *pos; false when its count word or its text runs past the end.
bool TakeField(std::string_view bytes, size_t* pos, size_t maxChars, std::u16string* out) {
  // The position never passes the end of the bytes, so this subtraction cannot wrap.
  if (bytes.size() - *pos < 4) return false;
  // Held in 64 bits so that count * 2 cannot overflow: even 0xFFFFFFFF doubled fits.
  const uint64_t count = GetU32(bytes, *pos);
  *pos += 4;
  if (count * 2 > bytes.size() - *pos) return false;
  // Only the first maxChars units are kept, but the full count is skipped below. With a count of
  // 50 and maxChars 39, 39 units are stored and 100 bytes consumed, so the next field starts in
  // the right place.
  const size_t keep = count < maxChars ? static_cast<size_t>(count) : maxChars;
  out->clear();
  for (size_t i = 0; i < keep; ++i) {
    const size_t at = *pos + 2 * i;
    out->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                         (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  *pos += static_cast<size_t>(count) * 2;
  return true;
}

}  // namespace

void AppendHistoryRecord(const HistoryEntry& entry, std::string* bytes) {
  PutField(entry.host, bytes);
  PutField(entry.port, bytes);
  PutField(entry.user, bytes);
  PutField(entry.password, bytes);
  PutField(entry.path, bytes);
}

std::string EncodeHistoryRecords(const std::vector<HistoryEntry>& entries) {
  std::string bytes;
  for (const HistoryEntry& e : entries) AppendHistoryRecord(e, &bytes);
  return bytes;
}

size_t ParseHistoryRecords(std::string_view bytes, size_t maxEntries, size_t maxChars,
                           std::vector<HistoryEntry>* out) {
  size_t pos = 0;
  size_t added = 0;
  // Stops cleanly when the position lands exactly on the end, or once maxEntries records are
  // added.
  while (pos < bytes.size() && added < maxEntries) {
    HistoryEntry entry;
    std::u16string* fields[HISTORY_FIELD_COUNT] = {&entry.host, &entry.port, &entry.user, &entry.password,
                                                   &entry.path};
    for (std::u16string* field : fields) {
      // A record that breaks off part way is dropped along with the fields already read into it;
      // only whole records reach *out.
      if (!TakeField(bytes, &pos, maxChars, field)) return added;
    }
    out->push_back(std::move(entry));
    ++added;
  }
  return added;
}

}  // namespace pallux
