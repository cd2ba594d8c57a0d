// pallux-tool's sub-commands. Each tools/cmd_*.cpp file registers its own with
// PALLUX_TOOL_COMMAND; main.cpp looks them up by name and prints their usage.
#pragma once

#include <vector>

namespace pallux::tool {

struct ToolCommand {
  const char* name;     // first word on the command line, e.g. "decode"
  const char* usage;    // one or more lines, shown by --help
  int (*run)(int argc, char** argv);  // argv[0] is the sub-command's name
};

std::vector<ToolCommand>& Registry();

struct Registrar {
  explicit Registrar(const ToolCommand& command) { Registry().push_back(command); }
};

}  // namespace pallux::tool

#define PALLUX_TOOL_COMMAND(var, name, usage, fn) \
  static ::pallux::tool::Registrar var##_registrar({name, usage, fn})
