// The history list dialog (208, "Live View"): one full-screen list of the
// history entries' hosts, the first row selected, menu bar 110 with "Cancel"
// and "Select". Up, Down and Enter work the list.
#pragma once

#include "platform/window.h"
#include "shell/connect_history.h"

namespace pallux {

DialogTemplate HistoryListDialogTemplate();

// Runs the list above `owner`. On "Select" with a row selected, that entry
// becomes history.m_CurrentEntry, m_SelectedIndex its row and m_bSelected is
// set; returns 1. "Cancel" (or a list without rows) changes nothing and
// returns 0. UI thread.
int RunHistoryListDialog(HWND owner, ConnectHistory& history);

}  // namespace pallux
