/*
 * Builds throwaway dome protocol folders for the PTZ tests and turns DomeProtocol's command
 * builders into byte vectors. A DomeFolder owns a temporary directory with its own name. Put
 * writes files into it. Protocol writes an Info.ini entry naming TEST plus that entry's .ini text.
 * Load opens a DomeProtocol on the folder under the name TEST, so Protocol, or Put of both files,
 * must come before Load. Build and BuildPreset call one builder, hand back its return value and
 * copy its bytes out, and Hex prints bytes for failure messages.
 */
#include "tests/ptz/dome_test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pallux::test {

// Cmd No counts the commands and CMD i counts the byte strings of command i, both numbered from 1.
// For example, header [X] with {{"FF","01"}} gives "[X]\nCmd No=1\nCMD 1=2\nCMD 1_1=FF\nCMD
// 1_2=01\n\n". An empty list still writes Cmd No=0.
std::string CommandSection(const std::string& header, const std::vector<std::vector<std::string>>& cmds) {
  std::string s = header + "\nCmd No=" + std::to_string(cmds.size()) + "\n";
  for (size_t i = 0; i < cmds.size(); ++i) {
    const std::string key = "CMD " + std::to_string(i + 1);
    s += key + "=" + std::to_string(cmds[i].size()) + "\n";
    for (size_t j = 0; j < cmds[i].size(); ++j) s += key + "_" + std::to_string(j + 1) + "=" + cmds[i][j] + "\n";
  }
  // The closing blank line ends the section, so several sections can be joined by plain
  // concatenation.
  return s + "\n";
}

DomeFolder::DomeFolder() {
  // The atomic counter is shared by every DomeFolder in the process, so folders made in one run
  // get distinct names. The process id keeps test processes running side by side apart.
  static std::atomic<int> serial{0};
  m_Path = (std::filesystem::temp_directory_path() /
            ("pallux-ptz-" + std::to_string(getpid()) + "-" + std::to_string(serial++)))
               .string();
  // This is the throwing overload, so a folder that cannot be made fails at construction.
  std::filesystem::create_directories(m_Path);
}

DomeFolder::~DomeFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(m_Path, ec);
}

void DomeFolder::Put(const std::string& name, const std::string& text) const {
  // Binary mode writes the text byte for byte with no newline translation, and an existing file is
  // truncated.
  std::ofstream(m_Path + "/" + name, std::ios::binary) << text;
}

void DomeFolder::Protocol(const std::string& text, const std::string& base) const {
  // Only one protocol is listed, so the folder knows the single protocol TEST.
  Put("Info.ini", "[PROTOCOL]\nDome Protocol 1=TEST\nIni Name 1=" + base + "\n");
  Put(base + ".ini", text);
}

std::unique_ptr<DomeProtocol> DomeFolder::Load(int address, int speed, int parseCommands) const {
  return std::make_unique<DomeProtocol>(m_Path, "TEST", address, speed, parseCommands);
}

DomeBytes Build(DomeProtocol& dome, DomeBuilder builder, int* result, int* stopTime) {
  // stop starts at -7, so a builder that leaves it untouched shows -7 through *stopTime.
  int len = -1, stop = -7, interval = 0;
  uint8_t* data = nullptr;
  const int r = (dome.*builder)(len, data, stop, interval);
  if (result) *result = r;
  if (stopTime) *stopTime = stop;
  // A nonzero return, a null buffer or a negative length all give an empty vector; only *result
  // tells them apart.
  if (r != 0 || !data || len < 0) return {};
  return DomeBytes(data, data + len);
}

DomeBytes BuildPreset(DomeProtocol& dome, int index, bool set, int* result) {
  int len = -1, stop = 0, interval = 0;
  uint8_t* data = nullptr;
  // set picks the set-preset builder over the go-to one; stop time and interval are dropped here.
  const int r = set ? dome.GetPresetSetCmd(index, len, data, stop, interval)
                    : dome.GetPresetCmd(index, len, data, stop, interval);
  if (result) *result = r;
  if (r != 0 || !data || len < 0) return {};
  return DomeBytes(data, data + len);
}

std::string Hex(const DomeBytes& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    // Only the first byte has no leading space, so {0xFF, 0x01} gives "FF 01"; b fits a space, two
    // digits and the terminator.
    std::snprintf(b, sizeof b, s.empty() ? "%02X" : " %02X", v);
    s += b;
  }
  return s;
}

}  // namespace pallux::test
