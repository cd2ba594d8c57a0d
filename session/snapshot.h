// Snapshot files: the next decoded picture of the live view, as a JPEG file
// named by the local date and time, in a folder named after the site below
// SnapshotRoot().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/time.h"

namespace pallux {

// The site's folder below SnapshotRoot(). A site name is one folder level:
// '/' and '\' become '_', and "." or ".." become "_", so a name never
// reaches outside the root. An empty name is the root itself.
std::string SnapshotFolder(const std::u16string& siteName);
// Folder + "/YYYYMMDD_HHMMSS.jpg" for the given local time.
std::string SnapshotFilePath(const std::u16string& siteName, const SYSTEMTIME& localTime);

// Writes one snapshot file at the current local time: creates the folder
// when missing, creates or replaces the file (others may read it) and writes
// the whole buffer. Returns the file's path, also when the folder or file
// could not be created or the write was short (the user sees the path in
// any case; nothing else reports the failure). *written (optional) tells
// whether all bytes were written. Any thread.
std::string SaveSnapshot(const std::u16string& siteName, const uint8_t* data, size_t length, bool* written = nullptr);

}  // namespace pallux
