// Message boxes: printed and answered at once when headless, otherwise a
// modal box over the screen until the user answers it.
#include <algorithm>
#include <cstdio>

#include "platform/draw.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "platform/window_backend.h"
#include "platform/window_internal.h"

namespace pallux {

namespace detail {

namespace {

// Rectangles of one box in screen coordinates; LayOut computes them for both drawing and hit
// testing, so a click is tested against exactly what was drawn.
struct BoxLayout {
  RECT frame;
  RECT caption;
  RECT text;
  RECT ok;
  RECT cancel;  // empty without MB_OKCANCEL
};

// The width is 17/20 of the screen. The height is caption row + pad + wrapped text + pad + button
// row + pad, capped so the box leaves titleHeight free above and below. For example, a 240-pixel
// screen gives w = 204, and with uiFontHeight 16 the pad is 8, so the text is wrapped in 188
// pixels.
BoxLayout LayOut(const MessageBoxState& box, Dc& dc) {
  System* sys = Sys();
  const int w = sys->width * 17 / 20;
  const int rowH = RowHeight();
  const int pad = sys->layout.uiFontHeight / 2;
  RECT measure{0, 0, w - 2 * pad, 0};
  // DT_CALCRECT only measures, and the result depends on the font selected in dc, which is why
  // MessageBoxClick selects the UI font before laying out.
  int textHeight = dc.DrawText(box.text, &measure, DT_WORDBREAK | DT_CALCRECT);
  int h = rowH + pad + textHeight + pad + rowH + pad;
  h = std::min(h, sys->height - 2 * sys->layout.titleHeight);
  BoxLayout l;
  l.frame.left = (sys->width - w) / 2;
  l.frame.right = l.frame.left + w;
  // The box is centred vertically but never starts above the title area.
  l.frame.top = std::max(sys->layout.titleHeight, (sys->height - h) / 2);
  l.frame.bottom = l.frame.top + h;
  l.caption = {l.frame.left, l.frame.top, l.frame.right, l.frame.top + rowH};
  l.text = {l.frame.left + pad, l.caption.bottom + pad, l.frame.right - pad, l.frame.bottom - rowH - pad};
  const int buttonW = w / 3;
  // The button row's bottom lies half a pad above the frame's bottom.
  const int buttonTop = l.frame.bottom - rowH - pad / 2;
  // Two buttons, each w/3 wide, are centred at one quarter and three quarters of the width. With w
  // = 204, buttonW is 68, OK spans left+17..left+85 and Cancel spans left+119..left+187.
  if (box.flags & MB_OKCANCEL) {
    l.ok = {l.frame.left + w / 4 - buttonW / 2, buttonTop, l.frame.left + w / 4 + buttonW / 2, buttonTop + rowH};
    l.cancel = {l.frame.left + 3 * w / 4 - buttonW / 2, buttonTop, l.frame.left + 3 * w / 4 + buttonW / 2,
                buttonTop + rowH};
  } else {
    l.ok = {l.frame.left + (w - buttonW) / 2, buttonTop, l.frame.left + (w + buttonW) / 2, buttonTop + rowH};
  }
  return l;
}

void Button(Dc& dc, RECT r, const std::u16string& label) {
  dc.FillRect(r, GetSysColor(COLOR_BTNFACE));
  dc.SetPenColor(RGB(96, 96, 96));
  dc.FrameRect(r, 1);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.DrawText(label, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

// The layout is recomputed on every draw from the box's current text and flags.
void DrawMessageBox(const MessageBoxState& box, Dc& dc) {
  BoxLayout l = LayOut(box, dc);
  dc.SetBkMode(TRANSPARENT);
  dc.FillRect(l.frame, GetSysColor(COLOR_WINDOW));
  dc.SetPenColor(RGB(0, 0, 0));
  dc.FrameRect(l.frame, 2);
  dc.FillRect(l.caption, GetSysColor(COLOR_HIGHLIGHT));
  dc.SetTextColor(RGB(255, 255, 255));
  RECT caption{l.caption.left + 8, l.caption.top, l.caption.right - 8, l.caption.bottom};
  dc.DrawText(box.caption, &caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  RECT text = l.text;
  dc.DrawText(box.text, &text, DT_CENTER | DT_WORDBREAK);
  Button(dc, l.ok, u"OK");
  if (box.flags & MB_OKCANCEL) Button(dc, l.cancel, u"Cancel");
}

// Enter, the action key and F1 answer OK. Escape and F2 answer Cancel on an OK/Cancel box and OK
// otherwise. Every key returns true; any other key leaves done unset.
bool MessageBoxKey(MessageBoxState& box, UINT key) {
  if (key == VK_RETURN || key == VK_ACTION || key == VK_F1) {
    box.done = true;
    box.result = IDOK;
  } else if (key == VK_ESCAPE || key == VK_F2) {
    box.done = true;
    box.result = (box.flags & MB_OKCANCEL) ? IDCANCEL : IDOK;
  }
  return true;
}

// A Dc on the screen with the UI font reproduces the layout used when drawing.
void MessageBoxClick(MessageBoxState& box, int x, int y) {
  System* sys = Sys();
  Dc dc(sys->screen);
  dc.SelectFont(sys->uiFont);
  BoxLayout l = LayOut(box, dc);
  // The edges are half-open: the right and bottom edges fall outside.
  auto inside = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  if (inside(l.ok)) {
    box.done = true;
    box.result = IDOK;
  } else if ((box.flags & MB_OKCANCEL) && inside(l.cancel)) {
    box.done = true;
    box.result = IDCANCEL;
  }
}

}  // namespace detail

using namespace detail;

// With no running system or in headless mode, the text is printed and answered at once: IDCANCEL
// if the system is quitting, otherwise IDOK.
intptr_t MessageBox(HWND, const std::u16string& text, const std::u16string& caption, UINT flags) {
  const std::string utf8 = WideToUtf8(text);
  Trace("[msgbox] %s\n", utf8.c_str());
  System* sys = Sys();
  if (!sys || sys->headless.load()) {
    std::printf("[msgbox] %s\n", utf8.c_str());
    std::fflush(stdout);
    return sys && QuitRequested() ? IDCANCEL : IDOK;
  }
  // Once a quit is requested, no box is shown.
  if (QuitRequested()) return IDCANCEL;
  if (!OnUiThread()) {
    // A worker's notice is shown by the UI thread; the worker goes on at
    // once (waiting for a person would hold its connection without bound).
    PostUiTask([text, caption, flags] { MessageBox(nullptr, text, caption, flags); });
    return IDOK;
  }
  // The box lives on this stack. The nested PumpOnce loop keeps other windows, timers and input
  // served, and key and click handling set done.
  MessageBoxState box;
  box.text = text;
  box.caption = caption.empty() ? u"Pallux" : caption;
  box.flags = flags;
  sys->boxes.push_back(&box);
  MarkScreenDirty();
  while (!box.done) {
    // PumpOnce returns false once a quit is requested, which answers the box with IDCANCEL.
    if (!PumpOnce(50)) {
      box.result = IDCANCEL;
      break;
    }
  }
  // Removal is by pointer, so boxes opened from inside this loop can finish in any order.
  sys->boxes.erase(std::remove(sys->boxes.begin(), sys->boxes.end(), &box), sys->boxes.end());
  MarkScreenDirty();
  return box.result;
}

// The flag is stored from any thread, but the backend is told and the screen presented only on the
// UI thread.
void SetCursor(CursorKind kind) {
  System* sys = Sys();
  if (!sys) return;
  sys->busyCursor.store(kind == CursorKind::Wait);
  MarkScreenDirty();
  if (OnUiThread() && sys->backend) {
    sys->backend->SetBusyCursor(kind == CursorKind::Wait);
    // The wait cursor comes before work that holds the UI thread, so it is
    // shown now rather than at the loop's next turn.
    PresentNow();
  }
}

CursorKind GetCursor() {
  System* sys = Sys();
  return sys && sys->busyCursor.load() ? CursorKind::Wait : CursorKind::Arrow;
}

}  // namespace pallux
