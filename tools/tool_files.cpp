/*
 * Whole-file reads and writes over stdio: reading goes in 64 KiB chunks under a size cap, and both
 * functions report any failure as false.
 */
#include "tool_files.h"

#include <cstdio>

namespace pallux::tool {

bool ReadWholeFile(const char* path, std::vector<uint8_t>* data, size_t maxBytes) {
  data->clear();
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // A file over maxBytes fails as soon as a chunk would cross the cap, leaving the bytes read so
    // far in *data.
    if (data->size() + n > maxBytes) {
      ok = false;
      break;
    }
    data->insert(data->end(), buf, buf + n);
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose is checked too, since buffered bytes are written out when the stream closes.
  return std::fclose(f) == 0 && written;
}

}  // namespace pallux::tool
