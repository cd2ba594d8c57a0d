// The shell's soft-key menu bars and the set-up every shell window uses.
// UI thread only.
#pragma once

#include "platform/menubar.h"
#include "platform/window.h"

namespace pallux {

// The bar template of a shell resource id (103, 104, 109, 110); a template
// with id 0 for any other id.
MenuBarTemplate ShellMenuBar(int resourceId);

// Creates bar `resourceId` for the window or dialog (dialogs are already
// full screen) and shows it. Returns 1, or 0 when the bar cannot be made.
int CreateShellMenuBar(HWND hwnd, int resourceId);

}  // namespace pallux
