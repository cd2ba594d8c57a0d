// Programs run under a real or virtual X display go without the leak check:
// the X client libraries that SDL loads leave a few bytes behind in a module
// they unload at exit, where no suppression can name them. The headless runs
// keep the check on the program's own code.
#pragma once

#include <cstdlib>
#include <string>

namespace pallux::test {

// "ASAN_OPTIONS=<the options in force>:detect_leaks=0", an argument for env(1).
inline std::string AsanOptionsWithoutLeakCheck() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0";
}

}  // namespace pallux::test
