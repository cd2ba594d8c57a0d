// The views opened after the connect dialog. The live view (dialog 102) and
// the playback view (dialog 107) are not part of the shell yet: until they
// are, RunConnectedView traces the request and returns, so the main window
// is back at once. This is the one place that opens them.
#pragma once

#include "platform/window.h"
#include "shell/shell_state.h"

namespace pallux {

// UI thread; returns when the view has closed.
void RunConnectedView(HWND mainWindow, ShellState& state);

}  // namespace pallux
