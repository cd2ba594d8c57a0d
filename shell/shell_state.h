// The program-wide state of the shell: the current connection values, the
// command line's connection, the connection history and the decoder memory
// block. One object, made by start-up and lent to every shell window and
// dialog; UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/window.h"
#include "shell/command_line.h"
#include "shell/connect_history.h"
#include "shell/connect_values.h"

namespace pallux {

struct ShellState;

// Opens the view that follows an accepted connect dialog: the live view
// (dialog 102) or, for the playback forms, the playback view (dialog 107),
// modal above the main window. Start-up sets RunConnectedView (views.h);
// tests put their own stand-in here.
using ViewRunner = std::function<void(HWND mainWindow, ShellState& state)>;

struct ShellState {
  ConnectValues values;
  CommandLineConnect commandLine;
  ConnectHistory history;
  ViewRunner runView;
  // The block every video decoder works in; allocated by the main window
  // while it exists.
  std::unique_ptr<uint8_t[]> decoderBlock;
};

}  // namespace pallux
