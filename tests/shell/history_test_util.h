// Byte builders and a private data folder for the history tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fake_peer.h"

namespace pallux::test {

// One field as the files hold it: u32 LE count, then UTF-16LE units.
inline Bytes WideField(const std::u16string& s) {
  Bytes out = Le32(static_cast<uint32_t>(s.size()));
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

inline Bytes RecordBytes(const std::u16string& host, const std::u16string& port, const std::u16string& user,
                         const std::u16string& password, const std::u16string& path) {
  return Cat({WideField(host), WideField(port), WideField(user), WideField(password), WideField(path)});
}

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Compares bytes and shows both as hex dumps when they differ.
#define EXPECT_BYTES_EQ(expected, actual)                                                    \
  EXPECT_TRUE((expected) == (actual)) << "expected:\n"                                       \
                                      << ::pallux::test::HexDump((expected), 1024) << "actual:\n" \
                                      << ::pallux::test::HexDump((actual), 1024)

}  // namespace pallux::test
