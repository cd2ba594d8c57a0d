// Draws a window's controls over its pixels: labels, edit fields, lists,
// combo boxes, pickers and buttons, the focused one framed.
#include <algorithm>
#include <cstdio>

#include "platform/draw.h"
#include "platform/window_internal.h"

namespace pallux::detail {

namespace {

// Paints every visible child control of a window into a Dc, in child order. Each control's
// client-relative rectangle is first shifted down by the top of the client area. Edit, list, combo
// and picker boxes share a frame that turns thicker and takes the focus colour on the focused
// control. Painting also scrolls lists, by updating top so the selection stays in view;
// ControlClick relies on that top when it maps a click to a row. An open combo list is remembered
// during the pass and drawn last, so it covers the controls beneath it.
constexpr COLORREF kFrame = RGB(96, 96, 96);
constexpr COLORREF kFocus = RGB(0, 84, 166);
constexpr COLORREF kFieldLit = RGB(200, 220, 255);

// Shifts vertically only; x is used as it is.
RECT Offset(RECT r, int dy) { return {r.left, r.top + dy, r.right, r.bottom + dy}; }

// Fills first and frames after, so the frame stays on top. A focused control gets a 2-pixel frame
// in kFocus, any other a 1-pixel one in kFrame.
void Box(Dc& dc, const RECT& r, bool focused) {
  dc.FillRect(r, GetSysColor(COLOR_WINDOW));
  dc.SetPenColor(focused ? kFocus : kFrame);
  dc.FrameRect(r, focused ? 2 : 1);
}

void Text(Dc& dc, RECT r, const std::u16string& text, uint32_t format, COLORREF color) {
  dc.SetTextColor(color);
  // Text is always one line, centred vertically. r is taken by value because DrawText receives a
  // pointer to it.
  dc.DrawText(text, &r, format | DT_SINGLELINE | DT_VCENTER);
}

// Down-pointing arrow of a combo box.
void Arrow(Dc& dc, int cx, int cy, int size) {
  dc.SetPenColor(GetSysColor(COLOR_WINDOWTEXT));
  // Draws size+1 horizontal lines, each one pixel lower and two narrower, forming a triangle whose
  // point is at the bottom. With size 4 the lines run from 9 pixels wide down to 1, starting at
  // cy-2.
  for (int d = 0; d <= size; ++d) {
    dc.MoveTo(cx - (size - d), cy - size / 2 + d);
    dc.LineTo(cx + (size - d) + 1, cy - size / 2 + d);
  }
}

// Rows of a list from `first`, the selected one highlighted.
void Rows(Dc& dc, const RECT& r, const ControlState& s, int first, int selected, int pad) {
  const int rowH = RowHeight();
  for (int i = first, k = 0; i < static_cast<int>(s.rows.size()); ++i, ++k) {
    RECT row{r.left + 1, r.top + 1 + k * rowH, r.right - 1, r.top + 1 + (k + 1) * rowH};
    // Rows sit inside the one-pixel frame. A row that would cross the bottom frame ends the loop,
    // so partial rows are never drawn.
    if (row.bottom > r.bottom - 1) break;
    bool lit = i == selected;
    if (lit) dc.FillRect(row, GetSysColor(COLOR_HIGHLIGHT));
    // The highlight spans the full row; only the text is indented by pad.
    row.left += pad;
    Text(dc, row, s.rows[static_cast<size_t>(i)].text, DT_LEFT,
         lit ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
  }
}

std::u16string PickerText(const ControlState& s, int field, std::u16string* parts) {
  char buf[3][8];
  const SYSTEMTIME& v = s.value;
  if (s.kind == ControlKind::DatePicker) {
    // The modulo keeps out-of-range values to the printed width, e.g. a year of 987 prints as
    // 0987.
    std::snprintf(buf[0], sizeof buf[0], "%04u", static_cast<unsigned>(v.wYear % 10000));
    std::snprintf(buf[1], sizeof buf[1], "%02u", static_cast<unsigned>(v.wMonth % 100));
    std::snprintf(buf[2], sizeof buf[2], "%02u", static_cast<unsigned>(v.wDay % 100));
  } else {
    std::snprintf(buf[0], sizeof buf[0], "%02u", static_cast<unsigned>(v.wHour % 100));
    std::snprintf(buf[1], sizeof buf[1], "%02u", static_cast<unsigned>(v.wMinute % 100));
    std::snprintf(buf[2], sizeof buf[2], "%02u", static_cast<unsigned>(v.wSecond % 100));
  }
  // The ASCII digits are widened to char16_t one by one.
  for (int i = 0; i < 3; ++i) parts[i] = std::u16string(buf[i], buf[i] + std::char_traits<char>::length(buf[i]));
  return parts[field];
}

void DrawPicker(Dc& dc, const RECT& r, const ControlState& s, bool focused, int pad) {
  Box(dc, r, focused);
  std::u16string parts[3];
  PickerText(s, s.field, parts);
  const char16_t* sep = s.kind == ControlKind::DatePicker ? u"-" : u":";
  int x = r.left + pad;
  for (int i = 0; i < 3; ++i) {
    SIZE size;
    dc.GetTextExtent(parts[i], &size);
    // Each field is as wide as its own text, and x advances past it and past the separator. Only
    // the focused control's current field gets the highlight, one pixel wider on each side.
    RECT field{x, r.top + 2, x + size.cx, r.bottom - 2};
    if (focused && i == s.field) dc.FillRect({field.left - 1, field.top, field.right + 1, field.bottom}, kFieldLit);
    Text(dc, field, parts[i], DT_LEFT, GetSysColor(COLOR_WINDOWTEXT));
    x += size.cx;
    if (i < 2) {
      dc.GetTextExtent(sep, &size);
      RECT s2{x, r.top, x + size.cx, r.bottom};
      Text(dc, s2, sep, DT_LEFT, GetSysColor(COLOR_WINDOWTEXT));
      x += size.cx;
    }
  }
}

}  // namespace

void DrawControls(Wnd& window, Dc& dc) {
  System* sys = Sys();
  const int dy = ClientAreaOnScreen(window).top;
  // The text inset is a quarter of the font height.
  const int pad = sys->layout.uiFontHeight / 4;
  // A transparent background stops text from painting over the highlights and fills already drawn.
  dc.SetBkMode(TRANSPARENT);
  Wnd* open = nullptr;
  for (uint32_t id : window.children) {
    auto c = LookupId(id);
    if (!c || !c->visible) continue;
    const bool focused = window.focus == id;
    const RECT r = Offset(c->rect, dy);
    ControlState& s = c->ctl;
    std::u16string text = GetWindowText(ToHandle(id));
    switch (s.kind) {
      case ControlKind::Static:
        Text(dc, r, text, (s.style & SS_CENTER) ? DT_CENTER : (s.style & SS_RIGHT) ? DT_RIGHT : DT_LEFT,
             GetSysColor(COLOR_WINDOWTEXT));
        break;
      case ControlKind::Edit: {
        Box(dc, r, focused);
        // A password edit shows one asterisk per character.
        std::u16string shown = (s.style & ES_PASSWORD) ? std::u16string(text.size(), u'*') : text;
        // A long text shows its end, where typing happens.
        RECT inner{r.left + pad, r.top, r.right - pad, r.bottom};
        SIZE size;
        // Drops leading characters until the text fits in the inner width, always keeping at least
        // one. The caret is then drawn just after the visible text, clamped to the inner right
        // edge.
        while (shown.size() > 1 && dc.GetTextExtent(shown, &size) && size.cx > inner.right - inner.left - 2) {
          shown.erase(0, 1);
        }
        Text(dc, inner, shown, DT_LEFT, GetSysColor(COLOR_WINDOWTEXT));
        if (focused) {
          dc.GetTextExtent(shown, &size);
          int x = std::min(inner.left + static_cast<int>(size.cx) + 1, inner.right - 1);
          dc.FillRect({x, r.top + 4, x + 2, r.bottom - 4}, GetSysColor(COLOR_WINDOWTEXT));
        }
        break;
      }
      case ControlKind::ListBox: {
        Box(dc, r, focused);
        int visible = std::max(1, (r.bottom - r.top - 2) / RowHeight());
        // Scrolls so the selection is visible. Example: with 4 visible rows, sel 6 and top 0, top
        // becomes 3. The clamp then stops a short list from leaving a blank tail.
        if (s.sel >= 0 && s.sel < s.top) s.top = s.sel;
        if (s.sel >= s.top + visible) s.top = s.sel - visible + 1;
        s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.rows.size()) - visible));
        Rows(dc, r, s, s.top, s.sel, pad);
        break;
      }
      case ControlKind::ComboBox: {
        Box(dc, r, focused);
        std::u16string current = s.sel >= 0 && s.sel < static_cast<int>(s.rows.size())
                                     ? s.rows[static_cast<size_t>(s.sel)].text
                                     : std::u16string();
        // The arrow size is a quarter of the box height. The text stops three arrow-widths from
        // the right, and the arrow is centred two widths in.
        int arrow = (r.bottom - r.top) / 4;
        Text(dc, {r.left + pad, r.top, r.right - arrow * 3, r.bottom}, current, DT_LEFT, GetSysColor(COLOR_WINDOWTEXT));
        Arrow(dc, r.right - arrow * 2, (r.top + r.bottom) / 2, arrow);
        if (s.dropped) open = c.get();
        break;
      }
      case ControlKind::DatePicker:
      case ControlKind::TimePicker: DrawPicker(dc, r, s, focused, pad); break;
      case ControlKind::Button:
        dc.FillRect(r, GetSysColor(COLOR_BTNFACE));
        dc.SetPenColor(focused ? kFocus : kFrame);
        dc.FrameRect(r, focused ? 2 : 1);
        Text(dc, r, text, DT_CENTER, GetSysColor(COLOR_WINDOWTEXT));
        break;
    }
  }
  if (open) {  // drawn last, over the controls below it
    int visible = 0;
    // ComboListRect gives client coordinates, so the list is shifted by dy like every control.
    RECT r = Offset(ComboListRect(window, *open, &visible), dy);
    ControlState& s = open->ctl;
    // Scrolls the open list with the same rule as a list box, but around dropSel instead of sel.
    if (s.dropSel < s.top) s.top = s.dropSel;
    if (s.dropSel >= s.top + visible) s.top = s.dropSel - visible + 1;
    s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.rows.size()) - visible));
    dc.FillRect(r, GetSysColor(COLOR_WINDOW));
    dc.SetPenColor(kFrame);
    dc.FrameRect(r, 1);
    Rows(dc, r, s, s.top, s.dropSel, pad);
  }
}

}  // namespace pallux::detail
