// pallux-tool: diagnostics for installers and tests (dome bytes, frame
// decoding, snapshot encoding, ADPCM).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tool_command.h"

namespace pallux::tool {

// A function-local static is built on first call, so the registrars in other files can add to it
// during static initialisation, whatever order those files are initialised in.
std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

}  // namespace pallux::tool

namespace {

void PrintUsage(FILE* out) {
  // A copy, so sorting by name for the help text leaves the registry's own order alone.
  auto commands = pallux::tool::Registry();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
  std::fprintf(out, "Usage: pallux-tool COMMAND [ARGS...]\n\nCommands:\n");
  for (const auto& c : commands) std::fprintf(out, "%s\n", c.usage);
  std::fprintf(out, "\n  --help     this text\n  --version  the program's version\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("pallux-tool 3.3\n");
    return 0;
  }
  for (const auto& c : pallux::tool::Registry()) {
    // The command sees its own name as argv[0], followed only by its own arguments.
    if (!std::strcmp(argv[1], c.name)) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "pallux-tool: unknown command '%s' (try --help)\n", argv[1]);
  return 2;
}
