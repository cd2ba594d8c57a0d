// Any bytes as a history file: parsing must stay inside them and never keep
// more than it was asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "shell/history_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pallux::HistoryEntry> out;
  const size_t n = pallux::ParseHistoryRecords(std::string_view(reinterpret_cast<const char*>(data), size), 10,
                                               pallux::HISTORY_FIELD_CHARS, &out);
  if (n > 10 || n != out.size()) std::abort();
  for (const auto& e : out) {
    if (e.host.size() > 39 || e.port.size() > 39 || e.user.size() > 39 || e.password.size() > 39 ||
        e.path.size() > 39)
      std::abort();
  }
  return 0;
}
