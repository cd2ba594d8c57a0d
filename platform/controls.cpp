// Operations on list boxes, combo boxes, edits and date/time pickers.
#include "platform/controls.h"

#include "platform/window_internal.h"

namespace pallux {

using namespace detail;

namespace {

// Implements the list box, combo box, edit and picker operations on a control's ControlState. Each
// public call runs its work through OnUiThreadResult, with a failure value for when the UI thread
// does not take it in time. List and combo calls share one set of helpers that differ only in the
// ControlKind they pass. ControlOf lets a helper act only on the UI thread and only on a live
// control of the expected kind. Edit and picker calls re-enter themselves through the marshaller
// when called off that thread. Changes mark the screen dirty and notify nothing, except that edit
// text set through SetWindowText sends EN_CHANGE.
std::shared_ptr<Wnd> ControlOf(HWND hwnd, ControlKind kind) {
  if (!OnUiThread()) return nullptr;
  auto wnd = Lookup(hwnd);
  if (!wnd || wnd->kind != WndKind::Control || wnd->ctl.kind != kind) return nullptr;
  return wnd;
}

// -1, meaning no selection, counts as invalid.
bool ValidRow(const ControlState& s, int index) { return index >= 0 && index < static_cast<int>(s.rows.size()); }

int Insert(HWND hwnd, ControlKind kind, int index, const std::u16string& text) {
  auto c = ControlOf(hwnd, kind);
  if (!c) return LB_ERR;
  auto& s = c->ctl;
  // An index equal to the size appends. A selection at or after the insertion point moves down
  // with its row, so sel 2 with an insert at 1 becomes 3.
  if (index == -1) index = static_cast<int>(s.rows.size());
  if (index < 0 || index > static_cast<int>(s.rows.size())) return LB_ERR;
  s.rows.insert(s.rows.begin() + index, ControlRow{text, 0});
  if (s.sel >= index) ++s.sel;
  MarkScreenDirty();
  return index;
}

int Delete(HWND hwnd, ControlKind kind, int index) {
  auto c = ControlOf(hwnd, kind);
  if (!c || !ValidRow(c->ctl, index)) return LB_ERR;
  auto& s = c->ctl;
  s.rows.erase(s.rows.begin() + index);
  // The selection follows its row, or is cleared when that row goes. Any open drop-down is closed,
  // so a dropSel taken before the deletion is not used again; top is left to the clamp in
  // DrawControls.
  if (s.sel == index) {
    s.sel = -1;
  } else if (s.sel > index) {
    --s.sel;
  }
  s.dropped = false;
  MarkScreenDirty();
  return static_cast<int>(s.rows.size());
}

bool Reset(HWND hwnd, ControlKind kind) {
  auto c = ControlOf(hwnd, kind);
  if (!c) return false;
  c->ctl.rows.clear();
  // Clears the rows, the selection and the scroll position, and closes an open list.
  c->ctl.sel = -1;
  c->ctl.top = 0;
  c->ctl.dropped = false;
  MarkScreenDirty();
  return true;
}

int Count(HWND hwnd, ControlKind kind) {
  auto c = ControlOf(hwnd, kind);
  return c ? static_cast<int>(c->ctl.rows.size()) : LB_ERR;
}

int GetSel(HWND hwnd, ControlKind kind) {
  auto c = ControlOf(hwnd, kind);
  // Gives LB_ERR both when nothing is selected and when the handle fails.
  return c && ValidRow(c->ctl, c->ctl.sel) ? c->ctl.sel : LB_ERR;
}

int SetSel(HWND hwnd, ControlKind kind, int index) {
  auto c = ControlOf(hwnd, kind);
  if (!c) return LB_ERR;
  // The screen is marked dirty even when the index is refused. Scrolling the row into view happens
  // on the next paint.
  MarkScreenDirty();
  if (!ValidRow(c->ctl, index)) {
    c->ctl.sel = -1;
    // Any invalid index clears the selection. -1 returns -1, which equals LB_ERR.
    return index == -1 ? -1 : LB_ERR;
  }
  c->ctl.sel = index;
  return index;
}

std::u16string RowText(HWND hwnd, ControlKind kind, int index) {
  auto c = ControlOf(hwnd, kind);
  // A bad handle or index gives an empty string.
  return c && ValidRow(c->ctl, index) ? c->ctl.rows[static_cast<size_t>(index)].text : u"";
}

int RowTextLen(HWND hwnd, ControlKind kind, int index) {
  auto c = ControlOf(hwnd, kind);
  return c && ValidRow(c->ctl, index) ? static_cast<int>(c->ctl.rows[static_cast<size_t>(index)].text.size()) : LB_ERR;
}

bool SetData(HWND hwnd, ControlKind kind, int index, intptr_t data) {
  auto c = ControlOf(hwnd, kind);
  if (!c || !ValidRow(c->ctl, index)) return false;
  c->ctl.rows[static_cast<size_t>(index)].data = data;
  return true;
}

intptr_t GetData(HWND hwnd, ControlKind kind, int index) {
  auto c = ControlOf(hwnd, kind);
  return c && ValidRow(c->ctl, index) ? c->ctl.rows[static_cast<size_t>(index)].data : LB_ERR;
}

constexpr ControlKind kList = ControlKind::ListBox;
constexpr ControlKind kCombo = ControlKind::ComboBox;

std::shared_ptr<Wnd> PickerOf(HWND hwnd) {
  auto c = ControlOf(hwnd, ControlKind::DatePicker);
  // Accepts either picker kind.
  return c ? c : ControlOf(hwnd, ControlKind::TimePicker);
}

}  // namespace

int ListBox_AddString(HWND list, const std::u16string& text) {
  // Every wrapper passes the result it should give when the UI thread does not run the call in
  // time.
  return OnUiThreadResult<int>(LB_ERR, [&] { return Insert(list, kList, -1, text); });
}
int ListBox_InsertString(HWND list, int index, const std::u16string& text) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Insert(list, kList, index, text); });
}
int ListBox_DeleteString(HWND list, int index) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Delete(list, kList, index); });
}
bool ListBox_ResetContent(HWND list) {
  return OnUiThreadResult<bool>(false, [&] { return Reset(list, kList); });
}
int ListBox_GetCount(HWND list) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Count(list, kList); });
}
int ListBox_GetCurSel(HWND list) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return GetSel(list, kList); });
}
int ListBox_SetCurSel(HWND list, int index) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return SetSel(list, kList, index); });
}
std::u16string ListBox_GetText(HWND list, int index) {
  return OnUiThreadResult<std::u16string>(std::u16string(), [&] { return RowText(list, kList, index); });
}
int ListBox_GetTextLen(HWND list, int index) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return RowTextLen(list, kList, index); });
}
bool ListBox_SetItemData(HWND list, int index, intptr_t data) {
  return OnUiThreadResult<bool>(false, [&] { return SetData(list, kList, index, data); });
}
intptr_t ListBox_GetItemData(HWND list, int index) {
  return OnUiThreadResult<intptr_t>(static_cast<intptr_t>(LB_ERR), [&] { return GetData(list, kList, index); });
}

// Combo calls return LB_ERR, which has the same value as CB_ERR.
int ComboBox_AddString(HWND combo, const std::u16string& text) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Insert(combo, kCombo, -1, text); });
}
int ComboBox_InsertString(HWND combo, int index, const std::u16string& text) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Insert(combo, kCombo, index, text); });
}
int ComboBox_DeleteString(HWND combo, int index) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Delete(combo, kCombo, index); });
}
bool ComboBox_ResetContent(HWND combo) {
  return OnUiThreadResult<bool>(false, [&] { return Reset(combo, kCombo); });
}
int ComboBox_GetCount(HWND combo) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return Count(combo, kCombo); });
}
int ComboBox_GetCurSel(HWND combo) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return GetSel(combo, kCombo); });
}
int ComboBox_SetCurSel(HWND combo, int index) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return SetSel(combo, kCombo, index); });
}
std::u16string ComboBox_GetLBText(HWND combo, int index) {
  return OnUiThreadResult<std::u16string>(std::u16string(), [&] { return RowText(combo, kCombo, index); });
}
int ComboBox_GetLBTextLen(HWND combo, int index) {
  return OnUiThreadResult<int>(LB_ERR, [&] { return RowTextLen(combo, kCombo, index); });
}
bool ComboBox_SetItemData(HWND combo, int index, intptr_t data) {
  return OnUiThreadResult<bool>(false, [&] { return SetData(combo, kCombo, index, data); });
}
intptr_t ComboBox_GetItemData(HWND combo, int index) {
  return OnUiThreadResult<intptr_t>(static_cast<intptr_t>(LB_ERR), [&] { return GetData(combo, kCombo, index); });
}

bool Edit_LimitText(HWND edit, size_t maxChars) {
  // Off the UI thread, the call re-enters itself through the marshaller so the body runs on the UI
  // thread.
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return Edit_LimitText(edit, maxChars); });
  auto c = ControlOf(edit, ControlKind::Edit);
  if (!c) return false;
  c->ctl.limit = maxChars;
  std::u16string text = GetWindowText(edit);
  // Text already over the limit is cut through SetWindowText, which sends EN_CHANGE. A limit of 5
  // turns "abcdefg" into "abcde". A limit of 0 cuts nothing.
  if (maxChars > 0 && text.size() > maxChars) SetWindowText(edit, text.substr(0, maxChars));
  return true;
}

bool Edit_SetPasswordStyle(HWND edit, bool password) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return Edit_SetPasswordStyle(edit, password); });
  auto c = ControlOf(edit, ControlKind::Edit);
  if (!c) return false;
  c->ctl.style = password ? (c->ctl.style | ES_PASSWORD) : (c->ctl.style & ~ES_PASSWORD);
  MarkScreenDirty();
  return true;
}

bool DateTime_GetSystemtime(HWND picker, SYSTEMTIME* value) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return DateTime_GetSystemtime(picker, value); });
  auto c = PickerOf(picker);
  // Copies the whole SYSTEMTIME, including the fields the picker's kind does not use.
  if (!c || !value) return false;
  *value = c->ctl.value;
  return true;
}

bool DateTime_SetSystemtime(HWND picker, const SYSTEMTIME& value) {
  if (!OnUiThread()) return OnUiThreadResult<bool>(false, [&] { return DateTime_SetSystemtime(picker, value); });
  auto c = PickerOf(picker);
  if (!c) return false;
  // Starting from the stored value means only the three fields of this picker's kind are taken,
  // and the rest are kept.
  SYSTEMTIME v = c->ctl.value;
  if (c->ctl.kind == ControlKind::DatePicker) {
    v.wYear = value.wYear;
    v.wMonth = value.wMonth;
    v.wDay = value.wDay;
  } else {
    v.wHour = value.wHour;
    v.wMinute = value.wMinute;
    v.wSecond = value.wSecond;
  }
  // The merged value is checked as a whole. A date picker given 2023-02-30 is refused, because
  // February 2023 has 28 days, and its value is kept.
  if (!PickerValueValid(v)) return false;
  FillDayOfWeek(&v);
  c->ctl.value = v;
  // Digits typed so far are dropped, so the next typed digit starts a new value. No
  // DTN_DATETIMECHANGE is sent.
  c->ctl.typedDigits = 0;
  MarkScreenDirty();
  return true;
}

}  // namespace pallux
