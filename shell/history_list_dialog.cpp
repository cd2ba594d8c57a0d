/*
 * Builds and runs the history list dialog over the hosts of a ConnectHistory table. The dialog
 * procedure fills the list in table order, so row n stands for Entries()[n]. On Select it copies
 * that entry into the history's selection fields and ends with IDOK; every other ending makes
 * RunHistoryListDialog return 0.
 */
#include "shell/history_list_dialog.h"

#include "platform/controls.h"
#include "platform/trace.h"
#include "shell/menu_bars.h"
#include "shell/shell_resources.h"

namespace pallux {

DialogTemplate HistoryListDialogTemplate() {
  DialogTemplate t;
  t.id = IDD_HISTORY_LIST;
  t.title = TXT_HISTORY_TITLE;
  // The layer clips the list to the client area above the menu bar.
  t.items = {{IDC_HISTORY_LIST, ControlKind::ListBox, u"", {0, 0, 240, 320}}};
  return t;
}

int RunHistoryListDialog(HWND owner, ConnectHistory& history) {
  auto proc = [&history](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> intptr_t {
    switch (msg) {
      case WM_INITDIALOG: {
        Trace("[SmartPhone] >>HistoryListProc WM_INITDIALOG\n");
        CreateShellMenuBar(dlg, IDR_HISTORY_MENUBAR);
        HWND list = GetDlgItem(dlg, IDC_HISTORY_LIST);
        RECT client;
        // The list is fitted to the client rectangle measured at run time, not to the template's
        // fixed size.
        if (GetClientRect(dlg, &client)) MoveWindow(list, 0, 0, client.right, client.bottom);
        for (const HistoryEntry& e : history.Entries()) ListBox_AddString(list, e.host);
        ListBox_SetCurSel(list, 0);
        SetFocus(list);
        Trace("[SmartPhone] <<HistoryListProc WM_INITDIALOG\n");
        return 0;
      }
      case WM_COMMAND:
        switch (LOWORD(wParam)) {
          case IDM_HISTORY_SELECT: {
            const int row = ListBox_GetCurSel(GetDlgItem(dlg, IDC_HISTORY_LIST));
            // A negative or out-of-range row, as with an empty list, ends the dialog as Cancel and
            // leaves the selection fields untouched.
            if (row < 0 || static_cast<size_t>(row) >= history.Count()) {
              EndDialog(dlg, IDCANCEL);
              return 1;
            }
            history.m_SelectedIndex = static_cast<size_t>(row);
            // The chosen entry is copied, so a later change to the table does not change
            // m_CurrentEntry.
            history.m_CurrentEntry = history.Entries()[history.m_SelectedIndex];
            history.m_bSelected = true;
            EndDialog(dlg, IDOK);
            return 1;
          }
          case IDM_HISTORY_CANCEL:
            EndDialog(dlg, IDCANCEL);
            return 1;
          default:
            return 0;
        }
      default:
        return 0;
    }
  };
  return DialogBox(HistoryListDialogTemplate(), owner, proc) == IDOK ? 1 : 0;
}

}  // namespace pallux
