// Start-up: options, the connection string, the single-instance check, the
// window system, the main window and the message loop. Main thread.
#pragma once

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/shell_state.h"

namespace pallux {

// The whole program. `args` are the arguments after the program name.
// Returns the process exit code: the message loop's code; 0 for --help,
// --version and when another client already runs (it is brought to the
// front); 2 for a bad command line; 1 when the window system cannot start.
int PalluxMain(const std::vector<std::string>& args);

// Starts the window system with `options`, creates and shows the main
// window, sends it the once-after-start-up message and runs the message
// loop until it ends; then stops the window system. Returns the loop's exit
// code, 1 when the window system cannot start, 0 when the main window cannot
// be created. Tests drive the shell through this with the headless backend.
int RunShell(const ProgramOptions& options, ShellState& state);

}  // namespace pallux
