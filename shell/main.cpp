// pallux: the client program.
#include <string>
#include <vector>

#include "shell/app_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  // argv[0] is skipped, so PalluxMain gets only the arguments.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return pallux::PalluxMain(args);
}
