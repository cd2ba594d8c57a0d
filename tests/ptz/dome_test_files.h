// Dome protocol folders made by code for the PTZ tests: an Info.ini that maps
// the protocol name "TEST" to Test.ini, and the protocol file's text built
// from small section helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ptz/dome_protocol.h"

namespace pallux::test {

using DomeBytes = std::vector<uint8_t>;

// "[Header]\nCmd No=n\nCMD 1=k\nCMD 1_1=FF\n..." for the given commands.
std::string CommandSection(const std::string& header, const std::vector<std::vector<std::string>>& cmds);

// A temporary folder, removed with the object.
class DomeFolder {
 public:
  DomeFolder();
  ~DomeFolder();
  DomeFolder(const DomeFolder&) = delete;
  DomeFolder& operator=(const DomeFolder&) = delete;

  const std::string& Path() const { return m_Path; }
  void Put(const std::string& name, const std::string& text) const;
  // Info.ini naming TEST → <base>.ini, and <base>.ini with the text.
  void Protocol(const std::string& text, const std::string& base = "Test") const;
  std::unique_ptr<DomeProtocol> Load(int address = 1, int speed = 0, int parseCommands = 1) const;

 private:
  std::string m_Path;
};

// The p485Data bytes of a builder (len bytes), or nothing with *result set
// to its return value.
using DomeBuilder = int (DomeProtocol::*)(int&, uint8_t*&, int&, int&);
DomeBytes Build(DomeProtocol& dome, DomeBuilder builder, int* result = nullptr, int* stopTime = nullptr);
DomeBytes BuildPreset(DomeProtocol& dome, int index, bool set = false, int* result = nullptr);

// "FF 01 00" for messages.
std::string Hex(const DomeBytes& bytes);

}  // namespace pallux::test
