// The main window: class "PalluxV3", title "Welcome Pallux(P)", the version
// line centred on a white screen, and menu bar 103 ("Exit" | "Type": "Live",
// "Rpb", "Rpb with time"). Each "Type" command runs the connect dialog in
// its form and, when it was accepted with a host, the view of that kind.
// It owns the decoder memory block while it exists; destroying it ends the
// message loop. UI thread only.
#pragma once

#include "platform/window.h"
#include "shell/shell_state.h"

namespace pallux {

// Creates the window (hidden; the caller shows it). nullptr when the window
// cannot be created: no window system, no memory for the decoder block, or
// no menu bar. `state` must outlive the window.
HWND CreatePalluxMainWindow(ShellState& state);

// The window procedure, for callers that make the window themselves.
LRESULT MainWindowProc(ShellState& state, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace pallux
