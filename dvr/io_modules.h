// The recorder's input/output modules as the login reads them: how many pins
// each module has and their names. Shared by both server kinds; the live
// view builds its output menu from it.
#pragma once

#include <cstdint>

namespace pallux {

constexpr uint32_t IO_MAX_MODULES = 8;
constexpr uint32_t IO_PIN_NAMES_BYTES = 272;

struct IoModule {
  uint32_t inputPinCount = 0;
  uint32_t outputPinCount = 0;
  // Names text as the recorder sent it, cut to the field; always NUL-terminated.
  char inputPinNames[IO_PIN_NAMES_BYTES] = {};
  char outputPinNames[IO_PIN_NAMES_BYTES] = {};
};

struct IoModuleTable {
  uint16_t moduleCount = 0;
  IoModule modules[IO_MAX_MODULES];
};

}  // namespace pallux
