// Operations on the controls of a dialog (window.h ControlKind): list
// boxes, combo boxes, edits, date and time pickers. Their text goes through
// SetWindowText / GetWindowText / SetDlgItemText as for any window.
//
// Every operation refuses a stale handle or a control of another kind:
// LB_ERR / CB_ERR (-1), false, or an empty result. All are marshalled (see
// window.h): a worker thread filling a list waits for the UI thread, at most
// uiCallTimeoutMs, and gets the failure result when it does not come.
//
// Notifications reach the dialog procedure as WM_COMMAND with
// MAKEWPARAM(control id, code) and lParam = the control's HWND:
//   edit      EN_CHANGE after every change of its text (typed or set by code)
//   list box  LBN_SELCHANGE when the user moves the selection,
//             LBN_DBLCLK on Enter or a click on the selected row
//   combo box CBN_SELCHANGE and CBN_SELENDOK when the user picks an entry
//   pickers   DTN_DATETIMECHANGE when the user changes a field
// Changes made by code send nothing, except EN_CHANGE.
//
// Default keys of the focused control (when the window procedure leaves them):
//   edit       characters insert at the end, Backspace removes the last one
//   list box   Up/Down move the selection; past the first or last row they
//              move the focus on (a list alone keeps it), Enter notifies
//   combo box  Left/Right pick the previous/next entry; Enter opens the list,
//              where Up/Down move and Enter picks, Escape closes
//   pickers    Left/Right choose the field, digits type its value,
//              Enter steps the field up by one
// Up/Down on any other control move the focus to the previous/next
// focusable control, wrapping around.
#pragma once

#include <cstdint>
#include <string>

#include "platform/time.h"
#include "platform/window.h"

namespace pallux {

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

// ---- List box ----
// Index of the new row, LB_ERR on failure. Rows are kept in insertion order.
int ListBox_AddString(HWND list, const std::u16string& text);
// index -1 appends; an index past the end is refused.
int ListBox_InsertString(HWND list, int index, const std::u16string& text);
// Remaining row count, LB_ERR for a bad index. The selection follows its row
// (and is cleared when that row goes).
int ListBox_DeleteString(HWND list, int index);
bool ListBox_ResetContent(HWND list);
int ListBox_GetCount(HWND list);
// Selected row, LB_ERR when none.
int ListBox_GetCurSel(HWND list);
// index -1 clears the selection; a bad index clears it too and gives LB_ERR.
// The selected row is scrolled into view.
int ListBox_SetCurSel(HWND list, int index);
std::u16string ListBox_GetText(HWND list, int index);
int ListBox_GetTextLen(HWND list, int index);
bool ListBox_SetItemData(HWND list, int index, intptr_t data);
intptr_t ListBox_GetItemData(HWND list, int index);  // LB_ERR for a bad index

// ---- Combo box (drop-down list) ----
int ComboBox_AddString(HWND combo, const std::u16string& text);
int ComboBox_InsertString(HWND combo, int index, const std::u16string& text);
int ComboBox_DeleteString(HWND combo, int index);
bool ComboBox_ResetContent(HWND combo);
int ComboBox_GetCount(HWND combo);
int ComboBox_GetCurSel(HWND combo);
int ComboBox_SetCurSel(HWND combo, int index);
std::u16string ComboBox_GetLBText(HWND combo, int index);
int ComboBox_GetLBTextLen(HWND combo, int index);
bool ComboBox_SetItemData(HWND combo, int index, intptr_t data);
intptr_t ComboBox_GetItemData(HWND combo, int index);

// ---- Edit ----
// Later typing stops at maxChars characters (0 = no limit); text set by code
// is cut to it as well.
bool Edit_LimitText(HWND edit, size_t maxChars);
bool Edit_SetPasswordStyle(HWND edit, bool password);

// ---- Date and time pickers ----
// The picker's value. A date picker uses wYear/wMonth/wDay (wDayOfWeek
// filled in), a time picker wHour/wMinute/wSecond; both start at the local
// time of their creation and keep the other fields as last set.
bool DateTime_GetSystemtime(HWND picker, SYSTEMTIME* value);
// Refuses a value that names no valid date or time (false, value kept).
bool DateTime_SetSystemtime(HWND picker, const SYSTEMTIME& value);

}  // namespace pallux
