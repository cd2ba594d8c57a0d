// Whole-file reads and writes for pallux-tool's commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pallux::tool {

// Files larger than this are refused rather than read into memory.
constexpr size_t kMaxInputBytes = 256u * 1024 * 1024;

// Reads the whole file into *data (replacing it). False when it cannot be
// read or is larger than maxBytes.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* data, size_t maxBytes = kMaxInputBytes);
// Creates or truncates the file and writes every byte; false on any failure.
bool WriteWholeFile(const char* path, const std::vector<uint8_t>& data);

}  // namespace pallux::tool
