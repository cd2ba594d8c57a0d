// The default behaviour of controls under keys and clicks, and moving the
// focus between them.
#include <algorithm>

#include "platform/controls.h"
#include "platform/window_internal.h"

namespace pallux::detail {

namespace {

// Turns key presses, typed characters and clicks into changes to a window's child controls: list
// and combo selections, picker field values, edit text, and which child holds the focus.
// ControlDefaultKey and ControlDefaultChar act only on the child that Focused returns.
// ControlClick first deals with an open combo list and then hit-tests the children, topmost first.
// An open list is just the dropped flag on its combo; ComboListKey and ComboListRect serve it, and
// DrawControls paints it from the same rectangle. Every change marks the screen dirty, and changes
// made by the user notify the parent. kMaxComboRows caps how many rows an open list shows.
constexpr int kMaxComboRows = 6;

// Returns 0 for a month outside 1..12. Otherwise it applies the Gregorian leap rule: 1900 gives
// February 28 days, because it is divisible by 100 but not by 400, while 2000 gives 29.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Returns the focus only if that control still exists, is a direct child of this window and is
// focusable. Otherwise it returns null, so the callers fall back to moving the focus.
std::shared_ptr<Wnd> Focused(Wnd& window) {
  auto c = LookupId(window.focus);
  return c && c->parent == window.id && IsFocusable(*c) ? c : nullptr;
}

// Moves the focus to the next (step 1) or previous (-1) focusable control,
// wrapping around; true when it moved.
bool MoveFocus(Wnd& window, int step) {
  // The order is rebuilt from window.children on every call, so the focus order is the child
  // order.
  std::vector<uint32_t> order;
  for (uint32_t id : window.children) {
    auto c = LookupId(id);
    if (c && IsFocusable(*c)) order.push_back(id);
  }
  if (order.empty()) return false;
  auto at = std::find(order.begin(), order.end(), window.focus);
  size_t next;
  // When the focus is on no focusable child, moving forward starts at the first one and moving
  // back starts at the last.
  if (at == order.end()) {
    next = step > 0 ? 0 : order.size() - 1;
  } else {
    size_t here = static_cast<size_t>(at - order.begin());
    // Adds size-1 rather than subtracting 1 so the unsigned index never wraps below zero. With 3
    // controls, here 0 and step -1: (0+2)%3 = 2.
    next = (here + (step > 0 ? 1 : order.size() - 1)) % order.size();
  }
  // With a single focusable control, next is the current one, so nothing moves and false is
  // returned.
  if (order[next] == window.focus) return false;
  window.focus = order[next];
  MarkScreenDirty();
  return true;
}

// Field limits of a picker: date year/month/day, time hour/minute/second.
void FieldRange(const ControlState& s, int field, int* low, int* high, int* digits) {
  // Only fields 0..2 are written. The day's upper bound follows the current year and month, and
  // std::max keeps it at least 1 when the month is out of range and DaysInMonth gives 0. Time
  // fields are hours 0..23 and minutes and seconds 0..59.
  if (s.kind == ControlKind::DatePicker) {
    if (field == 0) *low = 1601, *high = 9999, *digits = 4;
    if (field == 1) *low = 1, *high = 12, *digits = 2;
    if (field == 2) *low = 1, *high = std::max(1, DaysInMonth(s.value.wYear, s.value.wMonth)), *digits = 2;
  } else {
    *low = 0;
    *digits = 2;
    *high = field == 0 ? 23 : 59;
  }
}

uint16_t* FieldOf(ControlState& s, int field) {
  // Any field other than 0 or 1 maps to the third field.
  if (s.kind == ControlKind::DatePicker) return field == 0 ? &s.value.wYear : field == 1 ? &s.value.wMonth : &s.value.wDay;
  return field == 0 ? &s.value.wHour : field == 1 ? &s.value.wMinute : &s.value.wSecond;
}

// After a change of year or month the day may no longer exist.
void ClampDay(ControlState& s) {
  // Time pickers skip this step. For example, 31 January with the month stepped to February 2023
  // becomes 28 February. The day of the week is recomputed in every case, because any date change
  // alters it.
  if (s.kind != ControlKind::DatePicker) return;
  int days = DaysInMonth(s.value.wYear, s.value.wMonth);
  if (days > 0 && s.value.wDay > days) s.value.wDay = static_cast<uint16_t>(days);
  FillDayOfWeek(&s.value);
}

void PickRow(Wnd& combo, int row) {
  // The list closes before the row is checked. A row out of range, such as a click below the last
  // row, therefore still closes the list, but it leaves the selection unchanged and sends nothing.
  combo.ctl.dropped = false;
  MarkScreenDirty();
  if (row < 0 || row >= static_cast<int>(combo.ctl.rows.size())) return;
  combo.ctl.sel = row;
  NotifyParent(combo, CBN_SELCHANGE);
  NotifyParent(combo, CBN_SELENDOK);
}

}  // namespace

bool PickerValueValid(const SYSTEMTIME& v) {
  // The month is checked only through DaysInMonth. An out-of-range month gives 0 days, so no wDay
  // >= 1 can pass.
  return v.wYear >= 1601 && v.wYear <= 9999 && v.wDay >= 1 && v.wDay <= DaysInMonth(v.wYear, v.wMonth) &&
         v.wHour < 24 && v.wMinute < 60 && v.wSecond < 60;
}

void FillDayOfWeek(SYSTEMTIME* v) {
  // January and February count as part of the previous year. The result uses 0 for Sunday. Traced
  // for 2000-01-01: y = 1999, and (1999 + 499 - 19 + 4 + 0 + 1) % 7 = 6. A month outside 1..12
  // leaves wDayOfWeek unchanged.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (v->wMonth < 1 || v->wMonth > 12) return;
  int y = v->wYear - (v->wMonth < 3 ? 1 : 0);
  v->wDayOfWeek = static_cast<uint16_t>((y + y / 4 - y / 100 + y / 400 + offsets[v->wMonth - 1] + v->wDay) % 7);
}

int RowHeight() {
  System* sys = Sys();
  // The font height plus a third of it, so 12 gives 16. Without a System the height is 16.
  return sys ? sys->layout.uiFontHeight + sys->layout.uiFontHeight / 3 : 16;
}

RECT ComboListRect(const Wnd& window, const Wnd& combo, int* visibleRows) {
  RECT area = ClientAreaOnScreen(window);
  int clientHeight = area.bottom - area.top;
  // Even an empty list gets one row of height. The +2 covers the one-pixel frame at top and
  // bottom.
  int rows = std::clamp(static_cast<int>(combo.ctl.rows.size()), 1, kMaxComboRows);
  int height = rows * RowHeight() + 2;
  RECT r{combo.rect.left, combo.rect.bottom, combo.rect.right, combo.rect.bottom + height};
  // The rectangle is in client coordinates and is compared with the client height. If the list
  // would run past the bottom, it opens above the combo instead. Example: client height 200, combo
  // 150..170 and 3 rows of 16 give a height of 50. The bottom would be 220, so the list becomes
  // 100..150.
  if (r.bottom > clientHeight) {
    r.top = std::max(0, combo.rect.top - height);
    r.bottom = r.top + height;
  }
  if (visibleRows) *visibleRows = rows;
  return r;
}

Wnd* OpenComboList(Wnd& window) {
  for (uint32_t id : window.children) {
    auto c = LookupId(id);
    // Returns the first dropped combo in child order.
    if (c && c->ctl.kind == ControlKind::ComboBox && c->ctl.dropped) return c.get();
  }
  return nullptr;
}

bool CloseComboLists(Wnd& window) {
  bool closed = false;
  for (uint32_t id : window.children) {
    auto c = LookupId(id);
    // Clears dropped on every child whatever its kind. The screen is repainted only when something
    // actually closed.
    if (c && c->ctl.dropped) {
      c->ctl.dropped = false;
      closed = true;
    }
  }
  if (closed) MarkScreenDirty();
  return closed;
}

bool ComboListKey(Wnd&, Wnd& combo, UINT key) {
  auto& s = combo.ctl;
  int count = static_cast<int>(s.rows.size());
  switch (key) {
    // dropSel stays within 0..count-1. The selection itself changes only on Enter or action.
    case VK_UP: s.dropSel = std::max(0, s.dropSel - 1); break;
    case VK_DOWN: s.dropSel = std::min(count - 1, s.dropSel + 1); break;
    case VK_RETURN:
    case VK_ACTION: PickRow(combo, s.dropSel); return true;
    case VK_ESCAPE:
    case VK_F1:
    // These keys close the list and keep the previous selection.
    case VK_F2: s.dropped = false; break;
    default: break;
  }
  MarkScreenDirty();
  return true;  // the open list takes every key
}

bool ControlDefaultKey(Wnd& window, UINT key) {
  auto f = Focused(window);
  // With no usable focus, Up and Down hand the focus to the first or last focusable control.
  if (!f) {
    if (key == VK_DOWN) return MoveFocus(window, 1);
    if (key == VK_UP) return MoveFocus(window, -1);
    return false;
  }
  auto& s = f->ctl;
  int count = static_cast<int>(s.rows.size());
  switch (s.kind) {
    case ControlKind::ListBox:
      if (key == VK_UP || key == VK_DOWN) {
        // Past its first or last row the focus moves on to the next control.
        const bool atEnd = key == VK_DOWN ? (count == 0 || s.sel == count - 1) : s.sel == 0;
        if (atEnd) {
          MoveFocus(window, key == VK_DOWN ? 1 : -1);
          return true;
        }
        // With no selection, either key selects row 0. Otherwise the step is clamped, and a
        // LBN_SELCHANGE is sent only when the row actually changed.
        int next = s.sel < 0 ? 0 : std::clamp(s.sel + (key == VK_DOWN ? 1 : -1), 0, std::max(0, count - 1));
        if (count > 0 && next != s.sel) {
          s.sel = next;
          MarkScreenDirty();
          NotifyParent(*f, LBN_SELCHANGE);
        }
        return true;
      }
      // Enter with no selection is returned unhandled, and the focus does not move.
      if ((key == VK_RETURN || key == VK_ACTION) && s.sel >= 0) {
        NotifyParent(*f, LBN_DBLCLK);
        return true;
      }
      return false;
    case ControlKind::ComboBox:
      if ((key == VK_LEFT || key == VK_RIGHT) && count > 0) {
        // At the first or last entry, next equals sel and nothing is sent, but the key is still
        // consumed.
        int next = s.sel < 0 ? 0 : std::clamp(s.sel + (key == VK_RIGHT ? 1 : -1), 0, count - 1);
        if (next != s.sel) PickRow(*f, next);
        return true;
      }
      if ((key == VK_RETURN || key == VK_ACTION) && count > 0) {
        s.dropped = true;
        // The open list starts on the current entry, or on row 0 when nothing is selected.
        s.dropSel = std::max(0, s.sel);
        MarkScreenDirty();
        return true;
      }
      // Up and Down on a closed combo fall through to moving the focus.
      break;
    case ControlKind::DatePicker:
    case ControlKind::TimePicker:
      if (key == VK_LEFT || key == VK_RIGHT) {
        // The field index clamps at 0 and 2 without wrapping. Any digits typed so far are dropped,
        // so the next digit starts a new value.
        s.field = std::clamp(s.field + (key == VK_RIGHT ? 1 : -1), 0, 2);
        s.typedDigits = 0;
        MarkScreenDirty();
        return true;
      }
      if (key == VK_RETURN || key == VK_ACTION) {
        int low, high, digits;
        FieldRange(s, s.field, &low, &high, &digits);
        // Steps the field up, wrapping from its upper bound back to its lower one: month 12
        // becomes 1, hour 23 becomes 0. It does not carry into the next field, and ClampDay then
        // fixes a day the new month lacks.
        uint16_t* field = FieldOf(s, s.field);
        *field = static_cast<uint16_t>(*field >= high ? low : *field + 1);
        ClampDay(s);
        s.typedDigits = 0;
        MarkScreenDirty();
        NotifyParent(*f, DTN_DATETIMECHANGE);
        return true;
      }
      break;
    case ControlKind::Button:
      if (key == VK_RETURN || key == VK_ACTION) {
        NotifyParent(*f, BN_CLICKED);
        return true;
      }
      break;
    default:
      break;
  }
  if (key == VK_DOWN) return MoveFocus(window, 1);
  if (key == VK_UP) return MoveFocus(window, -1);
  return false;
}

bool ControlDefaultChar(Wnd& window, char16_t ch) {
  auto f = Focused(window);
  if (!f) return false;
  auto& s = f->ctl;
  if (s.kind == ControlKind::Edit) {
    std::u16string text = GetWindowText(ToHandle(f->id));
    // Character 8 is Backspace. On empty text it is consumed and does nothing.
    if (ch == 8) {
      if (text.empty()) return true;
      text.pop_back();
    } else if (ch >= 32) {
      // A rejected digit or a character over the limit is consumed silently. A limit of 0 means no
      // limit.
      if ((s.style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return true;
      if (s.limit > 0 && text.size() >= s.limit) return true;
      text.push_back(ch);
    } else {
      // Other control characters are left to the caller.
      return false;
    }
    SetWindowText(ToHandle(f->id), text);  // sends EN_CHANGE
    return true;
  }
  if ((s.kind == ControlKind::DatePicker || s.kind == ControlKind::TimePicker) && ch >= u'0' && ch <= u'9') {
    int low, high, digits;
    FieldRange(s, s.field, &low, &high, &digits);
    uint16_t* field = FieldOf(s, s.field);
    int digit = ch - u'0';
    // Digits build the field's value; one that would leave the field's
    // range starts a new value instead.
    int value = s.typedDigits == 0 ? digit : s.typedValue * 10 + digit;
    // Example for the month (2 digits, bound 12): typing 1 then 3 makes 13. That is over 12, so 3
    // starts a new value and the month becomes 3. Typing 1 then 2 gives 12 and moves on to the
    // day.
    if (value > high || s.typedDigits >= digits) {
      value = digit;
      s.typedDigits = 0;
    }
    ++s.typedDigits;
    s.typedValue = value;
    // For the year (lower bound 1601), typing 2, 0, 2, 4 builds 2, 20 and 202. None of these is
    // written, because they are below 1601; the field becomes 2024 on the fourth digit.
    if (value >= low) {
      *field = static_cast<uint16_t>(value);
      ClampDay(s);
      NotifyParent(*f, DTN_DATETIMECHANGE);
    }
    if (s.typedDigits >= digits) {
      s.typedDigits = 0;
      // After the last field, typing stays on it and starts over.
      s.field = std::min(2, s.field + 1);
    }
    MarkScreenDirty();
    return true;
  }
  return false;
}

bool ControlClick(Wnd& window, int x, int y) {
  // The click point is in client coordinates, the same ones ComboListRect returns.
  if (Wnd* open = OpenComboList(window)) {
    int rows = 0;
    RECT r = ComboListRect(window, *open, &rows);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      // The -1 skips the list's top frame line. s.top is the scroll position kept by DrawControls.
      PickRow(*open, open->ctl.top + (y - r.top - 1) / RowHeight());
      return true;
    }
    // A click outside the open list closes it and goes on to the hit test, so the same click can
    // focus another control.
    CloseComboLists(window);
  }
  // Children are scanned in reverse, so the one painted last, and therefore on top, wins.
  // Non-focusable children such as labels let the click through.
  for (auto it = window.children.rbegin(); it != window.children.rend(); ++it) {
    auto c = LookupId(*it);
    if (!c || !IsFocusable(*c)) continue;
    const RECT& r = c->rect;
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    window.focus = c->id;
    MarkScreenDirty();
    auto& s = c->ctl;
    switch (s.kind) {
      case ControlKind::ListBox: {
        int row = s.top + (y - r.top - 1) / RowHeight();
        // A click below the last row still takes the focus but changes no selection.
        if (row >= 0 && row < static_cast<int>(s.rows.size())) {
          if (row == s.sel) {
            NotifyParent(*c, LBN_DBLCLK);
          } else {
            s.sel = row;
            NotifyParent(*c, LBN_SELCHANGE);
          }
        }
        break;
      }
      case ControlKind::ComboBox:
        // An empty combo takes the focus but does not open.
        if (!s.rows.empty()) {
          s.dropped = true;
          s.dropSel = std::max(0, s.sel);
        }
        break;
      case ControlKind::DatePicker:
      case ControlKind::TimePicker:
        // The control is split into thirds by width. With a width of 90, a click 45 pixels in
        // gives 45*3/90 = 1, the middle field.
        s.field = std::clamp((x - r.left) * 3 / std::max(1, r.right - r.left), 0, 2);
        s.typedDigits = 0;
        break;
      case ControlKind::Button: NotifyParent(*c, BN_CLICKED); break;
      default: break;
    }
    return true;
  }
  return false;
}

}  // namespace pallux::detail
