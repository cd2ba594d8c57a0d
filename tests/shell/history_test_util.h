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

// A fresh data folder for each test, standing for all of the client's folders.
class DataDirTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() / ("pallux-shell-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetDataDir(dir_.string());
  }
  void TearDown() override {
    SetDataDir("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

}  // namespace pallux::test
