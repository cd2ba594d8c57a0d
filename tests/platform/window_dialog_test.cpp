// Modal dialogs from tables driven by key scripts: edits, focus order,
// list and combo boxes, date and time pickers, routing of keys, message boxes.
#include <map>
#include <thread>

#include "platform/controls.h"
#include "platform/window_internal.h"
#include "tests/platform/window_test_util.h"

namespace pallux {
namespace {

using test::HeadlessWindowTest;

// The command id that the scripts' cmd:40010 step sends and that several tests end their dialog
// on.
constexpr UINT kConnect = 40010;

// Builds one dialog table row; style carries flags such as ES_PASSWORD or ES_NUMBER.
DialogItem Item(int id, ControlKind kind, std::u16string text, RECT rect, uint32_t style = 0) {
  DialogItem item;
  item.id = id;
  item.kind = kind;
  item.text = std::move(text);
  item.rect = rect;
  item.style = style;
  return item;
}

// Four labelled edits in table order, with the password last. Statics use IDC_STATIC and take no
// focus, so Down moves from edit to edit.
DialogTemplate ConnectLike() {
  DialogTemplate t;
  t.id = 101;
  t.title = u"Live Connect";
  t.items = {
      Item(IDC_STATIC, ControlKind::Static, u"IP Addr", {5, 10, 70, 30}),
      Item(1000, ControlKind::Edit, u"", {75, 10, 235, 30}),
      Item(IDC_STATIC, ControlKind::Static, u"Port", {5, 35, 70, 55}),
      Item(1001, ControlKind::Edit, u"", {75, 35, 235, 55}),
      Item(IDC_STATIC, ControlKind::Static, u"UsrName", {5, 60, 70, 80}),
      Item(1002, ControlKind::Edit, u"", {75, 60, 235, 80}),
      Item(IDC_STATIC, ControlKind::Static, u"Password", {5, 85, 70, 105}),
      Item(1003, ControlKind::Edit, u"", {75, 85, 235, 105}, ES_PASSWORD),
  };
  return t;
}

class WindowDialogTest : public HeadlessWindowTest {
 protected:
  // Runs the dialog from inside the loop; the loop ends with the dialog.
  intptr_t RunDialog(const DialogTemplate& t, DialogProc proc) {
    HWND main = MainWindow();
    // -99 stays only if the dialog never returned, which tells that case apart from the -1 of a
    // refused table.
    intptr_t result = -99;
    RunInLoop([&] {
      result = DialogBox(t, main, proc);
      PostQuitMessage(0);
    });
    return result;
  }
};

TEST_F(WindowDialogTest, TypedFieldsReachTheDialogAndCommandEndsIt) {
  Start("text:10.0.0.5,Down,text:8000,Down,text:admin,Down,text:pw,Back,text:x,cmd:40010");
  std::map<int, int> changes;
  std::map<int, std::u16string> values;
  intptr_t result = RunDialog(ConnectLike(), [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    if (msg == WM_INITDIALOG) return 1;
    if (msg != WM_COMMAND) return 0;
    if (HIWORD(w) == EN_CHANGE) ++changes[LOWORD(w)];
    if (LOWORD(w) == kConnect) {
      for (int id : {1000, 1001, 1002, 1003}) values[id] = GetDlgItemText(dlg, id, 40);
      EndDialog(dlg, IDOK);
    }
    return 1;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(values[1000], u"10.0.0.5");
  EXPECT_EQ(values[1001], u"8000");
  EXPECT_EQ(values[1002], u"admin");
  EXPECT_EQ(values[1003], u"px");
  EXPECT_EQ(changes[1000], 8);
  EXPECT_EQ(changes[1003], 4);  // p, w, backspace, x
}

TEST_F(WindowDialogTest, HiddenControlsAreSkippedAndEditLimitHolds) {
  // The hidden port edit is passed over, so Down lands on the user name, whose 5-character limit
  // keeps abcde of the eight typed.
  Start("Down,text:abcdefgh,cmd:40010");
  std::u16string user, port;
  RunDialog(ConnectLike(), [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    if (msg == WM_INITDIALOG) {
      ShowWindow(GetDlgItem(dlg, 1001), SW_HIDE);
      Edit_LimitText(GetDlgItem(dlg, 1002), 5);
      return 1;
    }
    if (msg == WM_COMMAND && LOWORD(w) == kConnect) {
      user = GetDlgItemText(dlg, 1002);
      port = GetDlgItemText(dlg, 1001);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  EXPECT_EQ(port, u"");
  EXPECT_EQ(user, u"abcde");
}

TEST_F(WindowDialogTest, KeysTheProcedureHandlesDoNotReachTheControl) {
  // '7' is taken by the procedure (as the live view takes digits); '8' types.
  Start("7,8,Escape,cmd:40010");
  std::u16string text;
  std::vector<UINT> chars;
  RunDialog(ConnectLike(), [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    if (msg == WM_INITDIALOG) return 1;
    // Returning nonzero from WM_KEYDOWN consumes the key, so '7' makes no WM_CHAR and no text,
    // while '8' reaches both the procedure and the edit.
    if (msg == WM_KEYDOWN && w == '7') return 1;
    if (msg == WM_CHAR) chars.push_back(static_cast<UINT>(w));
    if (msg == WM_COMMAND && LOWORD(w) == kConnect) {
      text = GetDlgItemText(dlg, 1000);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  EXPECT_EQ(text, u"8");
  // Escape comes through as character 27 and does not close this dialog, since the later cmd step
  // still reads the text.
  EXPECT_EQ(chars, (std::vector<UINT>{'8', 27}));
}

TEST_F(WindowDialogTest, ListBoxRowsMoveWithinBoundsAndEnterReportsTheRow) {
  // Enter on a list box sends LBN_DBLCLK, the same notification as choosing a row.
  Start("Down,Down,Down,Up,Down,Down,Enter");
  int selChanges = 0;
  int chosen = -1;
  DialogTemplate t;
  t.id = 208;
  t.title = u"Live View";
  t.items = {Item(1009, ControlKind::ListBox, u"", {0, 0, 240, 280})};
  intptr_t result = RunDialog(t, [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    HWND list = GetDlgItem(dlg, 1009);
    if (msg == WM_INITDIALOG) {
      for (auto host : {u"10.0.0.1", u"10.0.0.2", u"camera.example"}) ListBox_AddString(list, host);
      ListBox_SetCurSel(list, 0);
      return 1;
    }
    if (msg == WM_COMMAND && LOWORD(w) == 1009) {
      if (HIWORD(w) == LBN_SELCHANGE) ++selChanges;
      if (HIWORD(w) == LBN_DBLCLK) {
        chosen = ListBox_GetCurSel(list);
        EndDialog(dlg, IDOK);
      }
    }
    return 0;
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(selChanges, 4);  // 0->1, 1->2, (stays 2), 2->1, 1->2, (stays 2)
}

TEST_F(WindowDialogTest, ComboBoxStepsWithLeftRightAndPicksFromItsOpenList) {
  // While the list is closed, Right and Left step the selection and report each step with
  // CBN_SELENDOK. The first Enter only opens the list, and the second picks its row, which is the
  // fifth report.
  Start("Right,Right,Right,Left,Enter,Down,Down,Enter,cmd:40010");
  std::vector<int> picked;
  int final = -1;
  DialogTemplate t;
  t.id = 102;
  t.items = {Item(1005, ControlKind::ComboBox, u"", {120, 250, 235, 270}),
             Item(1006, ControlKind::Static, u"Camera", {5, 250, 100, 270})};
  RunDialog(t, [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    HWND combo = GetDlgItem(dlg, 1005);
    if (msg == WM_INITDIALOG) {
      for (auto name : {u"Cam 1", u"Cam 2", u"Cam 3", u"4 Channels"}) ComboBox_AddString(combo, name);
      ComboBox_SetCurSel(combo, 0);
      return 1;
    }
    if (msg == WM_COMMAND && LOWORD(w) == 1005 && HIWORD(w) == CBN_SELENDOK) picked.push_back(ComboBox_GetCurSel(combo));
    if (msg == WM_COMMAND && LOWORD(w) == kConnect) {
      final = ComboBox_GetCurSel(combo);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  EXPECT_EQ(picked, (std::vector<int>{1, 2, 3, 2, 3}));  // the list opens at 2; Down, Down stops at 3
  EXPECT_EQ(final, 3);
}

TEST_F(WindowDialogTest, PickersTakeTypedDigitsAndKeepDatesReal) {
  // The date picker takes its digits as year, month and day, and the time picker as hours and
  // minutes; Down moves between them.
  Start("text:20260214,Down,text:0930,cmd:40010");
  SYSTEMTIME date{}, time{};
  DialogTemplate t;
  t.items = {Item(1015, ControlKind::DatePicker, u"", {75, 110, 235, 130}),
             Item(1017, ControlKind::TimePicker, u"", {75, 135, 235, 155})};
  RunDialog(t, [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    if (msg == WM_INITDIALOG) return 1;
    if (msg == WM_COMMAND && LOWORD(w) == kConnect) {
      DateTime_GetSystemtime(GetDlgItem(dlg, 1015), &date);
      DateTime_GetSystemtime(GetDlgItem(dlg, 1017), &time);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  EXPECT_EQ(date.wYear, 2026);
  EXPECT_EQ(date.wMonth, 2);
  EXPECT_EQ(date.wDay, 14);
  EXPECT_EQ(date.wDayOfWeek, 6);  // a Saturday
  EXPECT_EQ(time.wHour, 9);
  EXPECT_EQ(time.wMinute, 30);
}

TEST_F(WindowDialogTest, SteppingTheMonthPastAShortMonthClampsTheDay) {
  // Right steps the month from January to February; 2025 is not a leap year, so day 31 is clamped
  // to 28 rather than refused.
  Start("Right,Enter,cmd:40010");
  SYSTEMTIME date{};
  bool refused = false;
  DialogTemplate t;
  t.items = {Item(1015, ControlKind::DatePicker, u"", {75, 110, 235, 130})};
  RunDialog(t, [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    HWND picker = GetDlgItem(dlg, 1015);
    if (msg == WM_INITDIALOG) {
      SYSTEMTIME bad{2025, 2, 0, 30, 0, 0, 0, 0};
      // February 30 is refused outright; only stepping clamps the day.
      refused = !DateTime_SetSystemtime(picker, bad);
      SYSTEMTIME jan31{2025, 1, 0, 31, 0, 0, 0, 0};
      DateTime_SetSystemtime(picker, jan31);
      return 1;
    }
    if (msg == WM_COMMAND && LOWORD(w) == kConnect) {
      DateTime_GetSystemtime(picker, &date);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(date.wMonth, 2);
  EXPECT_EQ(date.wDay, 28);
}

TEST_F(WindowDialogTest, WorkerThreadFillsAListThroughTheUiThread) {
  Start();
  std::thread worker;
  int count = -1;
  std::u16string last;
  DialogTemplate t;
  t.items = {Item(1010, ControlKind::ListBox, u"", {0, 0, 240, 280})};
  RunDialog(t, [&](HWND dlg, UINT msg, WPARAM, LPARAM) -> intptr_t {
    if (msg == WM_INITDIALOG) {
      HWND list = GetDlgItem(dlg, 1010);
      // As a playback session's data thread lists its items.
      worker = std::thread([dlg, list] {
        ListBox_ResetContent(list);
        // Row i reads 01:30:0 followed by digit i, so the last row, row 9, reads 01:30:09.
        for (int i = 0; i < 10; ++i) ListBox_AddString(list, u"01:30:0" + std::u16string(1, u'0' + i) + u" 2009/10/25");
        ListBox_SetCurSel(list, 0);
        PostMessage(dlg, WM_USER + 1, 0, 0);
      });
    }
    if (msg == WM_USER + 1) {
      HWND list = GetDlgItem(dlg, 1010);
      count = ListBox_GetCount(list);
      last = ListBox_GetText(list, 9);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  // Joined after DialogBox returns; the worker has posted by then, because the dialog ended on its
  // message.
  worker.join();
  EXPECT_EQ(count, 10);
  EXPECT_EQ(last, u"01:30:09 2009/10/25");
}

TEST_F(WindowDialogTest, HeadlessMessageBoxPrintsItsTextAndAnswersOk) {
  Start();
  // Headless, the box does not wait for a key; it prints its text to standard output and answers
  // at once.
  testing::internal::CaptureStdout();
  intptr_t answer = MessageBox(nullptr, u"No History File!!", u"", MB_OK);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(out, "[msgbox] No History File!!\n");
}

TEST_F(WindowDialogTest, BadTablesAndOwnersAreRefused) {
  Start();
  HWND main = MainWindow();
  DialogTemplate dup;
  dup.items = {Item(1000, ControlKind::Edit, u"", {0, 0, 10, 10}), Item(1000, ControlKind::Edit, u"", {0, 20, 10, 30})};
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> intptr_t { return 0; };
  // Two items with the same id make the table unusable, so DialogBox returns -1 without running.
  EXPECT_EQ(DialogBox(dup, main, proc), -1);
  HWND stale = MainWindow();
  DestroyWindow(stale);
  // A destroyed owner is refused the same way, and EndDialog on a window that is not a dialog
  // returns false.
  EXPECT_EQ(DialogBox(DialogTemplate{}, stale, proc), -1);
  EXPECT_FALSE(EndDialog(main, IDOK));  // not a dialog
}

// Clicks go through the layer's input path, as the SDL backend sends them.
void Click(int x, int y) {
  detail::InputEvent e;
  e.kind = detail::InputEvent::Kind::MouseDown;
  e.x = x;
  e.y = y;
  detail::HandleInput(e);
  e.kind = detail::InputEvent::Kind::MouseUp;
  detail::HandleInput(e);
}

TEST_F(WindowDialogTest, ClickOnAListRowSelectsItAndASecondClickChoosesIt) {
  Start();
  int chosen = -1;
  DialogTemplate t;
  t.items = {Item(1009, ControlKind::ListBox, u"", {0, 0, 240, 280})};
  RunDialog(t, [&](HWND dlg, UINT msg, WPARAM w, LPARAM) -> intptr_t {
    HWND list = GetDlgItem(dlg, 1009);
    if (msg == WM_INITDIALOG) {
      for (auto host : {u"a", u"b", u"c", u"d"}) ListBox_AddString(list, host);
      // Row 2 of the list, in screen coordinates: below the title strip.
      RECT screen;
      GetWindowRect(dlg, &screen);
      RECT item;
      GetWindowRect(list, &item);
      int rowH = detail::RowHeight();
      // This is the screen y of the middle of row 2: the dialog's top, the list's rect top, one
      // pixel, two full rows and half a row. With rowH 20 and both tops 0, that is 1 + 40 + 10 =
      // 51.
      int y = screen.top + item.top + 1 + 2 * rowH + rowH / 2;
      // A one-millisecond timer delivers the clicks after the dialog is running, and it kills
      // itself first so the clicks happen once. The first click selects row 2, and the second on
      // the same row chooses it with LBN_DBLCLK.
      SetTimer(dlg, 1, 1, [y](HWND h, UINT id) {
        KillTimer(h, id);
        Click(100, y);
        Click(100, y);
      });
      return 1;
    }
    if (msg == WM_COMMAND && HIWORD(w) == LBN_DBLCLK) {
      chosen = ListBox_GetCurSel(list);
      EndDialog(dlg, IDOK);
    }
    return 0;
  });
  EXPECT_EQ(chosen, 2);
}

}  // namespace
}  // namespace pallux
