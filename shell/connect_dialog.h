// The connect dialog (template 101) in its three forms: live ("Live Connect",
// menu bar 104, with the snapshot path), playback and playback by time ("Rpb
// Connect", menu bar 109, the latter with date and time pickers).
//
// It is pre-filled from the history files, the chosen history entry or the
// command line, and leaves its values in state.values: every edit is copied
// there as it changes, the server kind on "QX DVR" / "QX Video Server", the
// packed date and time from the pickers, and `cancelled` when it closes.
#pragma once

#include "platform/window.h"
#include "shell/shell_state.h"

namespace pallux {

// The dialog table: labels left, fields right, the date and time pickers in
// the place of the snapshot path.
DialogTemplate ConnectDialogTemplate();

// Runs the dialog modally above `owner` in the form of state.values.kind.
// Returns 1 when it closed to connect (host not checked here), 0 when it was
// cancelled or could not be shown. UI thread.
int RunConnectDialog(HWND owner, ShellState& state);

}  // namespace pallux
