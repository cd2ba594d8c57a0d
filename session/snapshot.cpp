/*
 * Maps a site name to one folder level below SnapshotRoot(), names snapshot files by local time,
 * and writes a buffer there. The path is returned whether or not the write succeeded.
 */
#include "session/snapshot.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trace.h"

namespace pallux {

std::string SnapshotFolder(const std::u16string& siteName) {
  std::string site = WideToUtf8(siteName);
  for (char& c : site) {
    if (c == '/' || c == '\\') c = '_';
  }
  // Only the exact names "." and ".." are replaced. A name such as "a..b" stays as it is.
  if (site == "." || site == "..") site = "_";
  std::string folder = SnapshotRoot();
  if (site.empty()) return folder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + site;
}

std::string SnapshotFilePath(const std::u16string& siteName, const SYSTEMTIME& t) {
  char name[64];
  // Zero-padded fields make file names sort by time. Two snapshots in the same second share one
  // name, and "wb" replaces the earlier file.
  std::snprintf(name, sizeof name, "/%.4d%.2d%.2d_%.2d%.2d%.2d.jpg", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return SnapshotFolder(siteName) + name;
}

std::string SaveSnapshot(const std::u16string& siteName, const uint8_t* data, size_t length, bool* written) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  MakeDirectories(SnapshotFolder(siteName));
  const std::string path = SnapshotFilePath(siteName, now);
  bool ok = false;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    ok = data != nullptr && std::fwrite(data, 1, length, f) == length;
    // A failing fclose also counts as a failed write, since buffered bytes may only reach the file
    // there.
    ok = (std::fclose(f) == 0) && ok;
  } else {
    Trace("Snapshot file %s cannot be created\n", path.c_str());
  }
  if (written) *written = ok;
  return path;
}

}  // namespace pallux
