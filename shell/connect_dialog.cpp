/*
 * Runs the connect dialog for live and playback connections over ShellState and its ConnectValues.
 * Proc routes initialization, commands and Escape characters. After every message it does not
 * claim, it reads the date and time pickers into packed values. OnInitDialog fills the fields from
 * a history file or the loaded history. It then applies any command-line values and posts
 * IDM_CONNECT to connect at once. Each EN_CHANGE copies its edit into m_Values, so the values
 * follow the latest typing; Close ends with IDOK or IDCANCEL, and RunConnectDialog records which.
 */
#include "shell/connect_dialog.h"

#include "platform/controls.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "shell/history_list_dialog.h"
#include "shell/menu_bars.h"
#include "shell/shell_resources.h"

namespace pallux {
namespace {

constexpr int EDIT_IDS[] = {IDC_HOST, IDC_PORT, IDC_USER, IDC_PASSWORD, IDC_PATH};
// An Escape character typed into a focused edit works as backspace.
constexpr char16_t ESCAPE_CHAR = 27;

bool IsConnectEdit(int id) {
  for (int e : EDIT_IDS) {
    if (e == id) return true;
  }
  return false;
}

class ConnectDialog {
 public:
  explicit ConnectDialog(ShellState& state) : m_State(state), m_Values(state.values) {}

  intptr_t Proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_INITDIALOG:
        OnInitDialog(dlg);
        return 1;
      case WM_COMMAND:
        if (OnCommand(dlg, LOWORD(wParam), HIWORD(wParam))) return 1;
        break;
      case WM_CHAR:
        // Claimed only when one of the five edits has focus; otherwise it falls through to the
        // date read.
        if (static_cast<char16_t>(wParam) == ESCAPE_CHAR && RemoveLastCharacter()) return 1;
        break;
      default:
        break;
    }
    (void)lParam;
    // Runs for every message not claimed above, including unhandled commands and characters, so
    // the packed date and time follow the pickers.
    ReadDateTime(dlg);
    return 0;
  }

 private:
  void OnInitDialog(HWND dlg) {
    Trace("[SmartPhone] >>ConnectProc WM_INITDIALOG\n");
    const bool playback = m_Values.IsPlayback();
    CreateShellMenuBar(dlg, playback ? IDR_RPB_CONNECT_MENUBAR : IDR_LIVE_CONNECT_MENUBAR);
    Edit_LimitText(GetDlgItem(dlg, IDC_HOST), CONNECT_FIELD_CHARS);
    Edit_LimitText(GetDlgItem(dlg, IDC_PORT), CONNECT_FIELD_CHARS);
    Edit_LimitText(GetDlgItem(dlg, IDC_USER), CONNECT_FIELD_CHARS);
    Edit_LimitText(GetDlgItem(dlg, IDC_PASSWORD), CONNECT_FIELD_CHARS);
    Edit_LimitText(GetDlgItem(dlg, IDC_PATH), CONNECT_PATH_CHARS);

    std::string file;
    bool replacePort = false;
    if (playback) {
      SetWindowText(dlg, TXT_RPB_CONNECT);
      for (int id : {IDC_LABEL_SNAPSHOT, IDC_LABEL_PATH, IDC_PATH}) ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
      // Only ConnectKind::Playback hides the pickers; other playback kinds keep them, in place of
      // the hidden path.
      if (m_Values.kind == ConnectKind::Playback) ShowDateTime(dlg, false);
      file = HistoryFilePath(OSTVIEW_RPB_INFO_FILE);
      std::string unused;
      // The file is read only to test that it can be read; its contents are dropped.
      if (!ReadHistoryFile(file, &unused)) {
        // No playback connection yet: start from the live history, on the
        // playback server's usual port.
        file = HistoryFilePath(LOGIN_INFO_FILE);
        replacePort = true;
      }
    } else {
      SetWindowText(dlg, TXT_LIVE_CONNECT);
      ShowDateTime(dlg, false);
      file = HistoryFilePath(LOGIN_INFO_FILE);
    }

    ConnectHistory& history = m_State.history;
    // Playback always reads the first record from the file. Live reads it only before the history
    // is loaded, and otherwise uses the selected entry when its index is in range.
    if (!history.IsLoaded() || playback) {
      HistoryEntry first;
      // skipEmpty keeps a field's current text when the record's value is empty.
      if (ReadFirstHistoryRecord(file, HISTORY_FIELD_CHARS, &first)) FillFields(dlg, first, true);
      // The port is replaced even when no record could be read.
      if (replacePort) SetDlgItemText(dlg, IDC_PORT, TXT_FALLBACK_RPB_PORT);
    } else if (history.m_SelectedIndex < history.Count()) {
      FillFields(dlg, history.Entries()[history.m_SelectedIndex], false);
    }

    // In live mode these fills come last, so the last history entry or the current entry wins over
    // the ones above.
    if (!playback) {
      if (!history.m_bSelected) {
        history.LoadHistory();
        // An empty history leaves the fields as they are.
        if (history.Count() > 0) {
          history.m_CurrentEntry = history.Entries().back();
          FillFields(dlg, history.m_CurrentEntry, false);
        }
      } else {
        FillFields(dlg, history.m_CurrentEntry, false);
      }
    }

    ReadDateTime(dlg);
    const CommandLineConnect& cmd = m_State.commandLine;
    // Command-line values overwrite whatever history put in. autoConnect stays set, so every
    // opening connects again.
    if (cmd.autoConnect) {
      SetDlgItemText(dlg, IDC_HOST, cmd.host);
      SetDlgItemText(dlg, IDC_PORT, cmd.port);
      SetDlgItemText(dlg, IDC_USER, cmd.user);
      SetDlgItemText(dlg, IDC_PASSWORD, cmd.password);
      // Posted, not handled here, so the connect runs after initialization has finished.
      PostMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(IDM_CONNECT), 0), 0);
    }
    Trace("[SmartPhone] <<ConnectProc WM_INITDIALOG\n");
  }

  static void ShowDateTime(HWND dlg, bool show) {
    for (int id : {IDC_DATE, IDC_TIME, IDC_LABEL_DATE, IDC_LABEL_TIME}) {
      ShowWindow(GetDlgItem(dlg, id), show ? SW_SHOW : SW_HIDE);
    }
  }

  // skipEmpty: a record read from a file leaves a field alone when its own
  // value is empty.
  static void FillFields(HWND dlg, const HistoryEntry& e, bool skipEmpty) {
    // With skipEmpty false, an empty value clears its edit, the path included.
    const std::pair<int, const std::u16string*> fields[] = {
        {IDC_HOST, &e.host}, {IDC_PORT, &e.port}, {IDC_USER, &e.user}, {IDC_PASSWORD, &e.password}, {IDC_PATH, &e.path}};
    for (const auto& [id, text] : fields) {
      if (skipEmpty && text->empty()) continue;
      SetDlgItemText(dlg, id, *text);
    }
  }

  void CopyField(HWND dlg, int id) {
    switch (id) {
      // One more than the limit leaves room for the terminator, so a full field is read whole.
      case IDC_HOST: m_Values.host = GetDlgItemText(dlg, id, CONNECT_FIELD_CHARS + 1); break;
      case IDC_PORT: m_Values.port = GetDlgItemText(dlg, id, CONNECT_FIELD_CHARS + 1); break;
      case IDC_USER: m_Values.user = GetDlgItemText(dlg, id, CONNECT_FIELD_CHARS + 1); break;
      case IDC_PASSWORD: m_Values.password = GetDlgItemText(dlg, id, CONNECT_FIELD_CHARS + 1); break;
      case IDC_PATH:
        m_Values.path = GetDlgItemText(dlg, id, CONNECT_PATH_CHARS + 1);
        // An empty path is stored as a single backslash.
        if (m_Values.path.empty()) m_Values.path = u"\\";
        break;
      default: break;
    }
  }

  void ReadDateTime(HWND dlg) {
    SYSTEMTIME date{}, time{};
    // If either picker cannot be read, both packed values keep their previous contents.
    if (!DateTime_GetSystemtime(GetDlgItem(dlg, IDC_DATE), &date) ||
        !DateTime_GetSystemtime(GetDlgItem(dlg, IDC_TIME), &time)) {
      return;
    }
    m_Values.packedDate = PackDate(date);
    m_Values.packedTime = PackTime(date, time);
  }

  // The focused control when it is one of the five edits, else nullptr.
  static HWND FocusedEdit() {
    HWND focus = GetFocus();
    return focus && IsConnectEdit(GetDlgCtrlID(focus)) ? focus : nullptr;
  }

  // Returns true whenever an edit has focus, even an empty one, so the Escape is still consumed.
  static bool RemoveLastCharacter() {
    HWND edit = FocusedEdit();
    if (!edit) return false;
    std::u16string text = GetWindowText(edit);
    if (!text.empty()) {
      text.pop_back();
      SetWindowText(edit, text);
    }
    return true;
  }

  void Close(HWND dlg, bool cancelled) {
    // Read once more so the values used match the pickers at closing.
    ReadDateTime(dlg);
    EndDialog(dlg, cancelled ? IDCANCEL : IDOK);
  }

  bool OnCommand(HWND dlg, int id, int notification) {
    // For the edits only EN_CHANGE is claimed; other notifications fall through to the date read.
    if (IsConnectEdit(id)) {
      if (notification == EN_CHANGE) CopyField(dlg, id);
      return notification == EN_CHANGE;
    }
    switch (id) {
      case IDM_CONNECT_CLEAR:
      case IDM_RPB_CLEAR:
        if (HWND edit = FocusedEdit()) SetWindowText(edit, u"");
        return true;
      case IDM_CONNECT_LOAD:
        OnLoad(dlg);
        return true;
      case IDM_CONNECT:
        Close(dlg, false);
        return true;
      case IDM_CONNECT_CANCEL:
      case IDM_RPB_EXIT:
        Close(dlg, true);
        return true;
      case IDM_RPB_QX_DVR:
        // Picking a server kind also closes the dialog as a confirm.
        m_Values.serverKind = SERVER_QX_DVR;
        Close(dlg, false);
        return true;
      case IDM_RPB_QX_VIDEO_SERVER:
        m_Values.serverKind = SERVER_QX_VIDEO_SERVER;
        Close(dlg, false);
        return true;
      default:
        return false;
    }
  }

  void OnLoad(HWND dlg) {
    ConnectHistory& history = m_State.history;
    // When no history loads, a message box shows and the dialog stays open.
    if (!history.LoadHistory()) {
      MessageBox(dlg, TXT_NO_HISTORY, u"");
      return;
    }
    // The fields change only when the list dialog returns true.
    if (RunHistoryListDialog(dlg, history)) FillFields(dlg, history.m_CurrentEntry, false);
  }

  ShellState& m_State;
  ConnectValues& m_Values;
};

}  // namespace

DialogTemplate ConnectDialogTemplate() {
  DialogTemplate t;
  t.id = IDD_CONNECT;
  t.title = TXT_LIVE_CONNECT;
  // Rows of 26 units: a label on the left, its field on the right.
  auto label = [](int id, const char16_t* text, int y) {
    // Labels span x 6 to 78, starting 3 units below their row's top; fields span x 80 to 234 and
    // are 20 units high.
    return DialogItem{id, ControlKind::Static, text, {6, y + 3, 78, y + 19}};
  };
  auto field = [](int id, ControlKind kind, int y, uint32_t style = 0) {
    return DialogItem{id, kind, u"", {80, y, 234, y + 20}, style};
  };
  t.items = {
      label(IDC_STATIC, u"IP Addr", 8),      field(IDC_HOST, ControlKind::Edit, 8),
      label(IDC_STATIC, u"Port", 34),        field(IDC_PORT, ControlKind::Edit, 34),
      label(IDC_STATIC, u"UsrName", 60),     field(IDC_USER, ControlKind::Edit, 60),
      label(IDC_STATIC, u"Password", 86),    field(IDC_PASSWORD, ControlKind::Edit, 86, ES_PASSWORD),
      // "SnapShot" above "Path", both beside the path field.
      DialogItem{IDC_LABEL_SNAPSHOT, ControlKind::Static, u"SnapShot", {6, 108, 78, 122}},
      DialogItem{IDC_LABEL_PATH, ControlKind::Static, u"Path", {6, 122, 78, 136}},
      field(IDC_PATH, ControlKind::Edit, 112),
      // The date and time pickers take the path's place in the by-time form.
      label(IDC_LABEL_DATE, u"Date", 112),   field(IDC_DATE, ControlKind::DatePicker, 112),
      label(IDC_LABEL_TIME, u"Time", 138),   field(IDC_TIME, ControlKind::TimePicker, 138),
  };
  return t;
}

int RunConnectDialog(HWND owner, ShellState& state) {
  ConnectDialog dialog(state);
  const intptr_t result = DialogBox(ConnectDialogTemplate(), owner,
                                    [&dialog](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
                                      return dialog.Proc(dlg, msg, wParam, lParam);
                                    });
  // Any result other than IDOK counts as cancelled; only IDOK returns 1.
  state.values.cancelled = result != IDOK;
  return state.values.cancelled ? 0 : 1;
}

}  // namespace pallux
