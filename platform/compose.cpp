// Draws the screen: the title strip, the active window's pixels, its
// controls, its menu bar and open popups, and any message box on top.
#include <algorithm>

#include "platform/draw.h"
#include "platform/font_internal.h"
#include "platform/menubar_internal.h"
#include "platform/window_internal.h"

namespace pallux::detail {

namespace {

constexpr COLORREF kTitleColor = RGB(0, 51, 119);
constexpr COLORREF kGrayText = RGB(140, 140, 140);
constexpr COLORREF kFrameColor = RGB(96, 96, 96);

// An hourglass of two triangles, for the wait cursor.
void DrawHourglass(Dc& dc, int cx, int top, int size) {
  dc.SetPenColor(RGB(255, 255, 255));
  int half = size / 2;
  // Row i is 2*(half-i)+1 pixels wide, drawn from the top and mirrored from the bottom. With size
  // 12 (half 6), the rows narrow from 13 pixels to the single pixel at row 6, where both triangles
  // meet.
  for (int i = 0; i <= half; ++i) {
    int w = half - i;
    dc.MoveTo(cx - w, top + i);
    dc.LineTo(cx + w + 1, top + i);
    dc.MoveTo(cx - w, top + size - i);
    dc.LineTo(cx + w + 1, top + size - i);
  }
}

void DrawTitle(Dc& dc, const std::u16string& title) {
  System* sys = Sys();
  const int h = sys->layout.titleHeight;
  dc.FillRect({0, 0, sys->width, h}, kTitleColor);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.SetBkMode(TRANSPARENT);
  // The text stops `h` short of the right edge to leave room for the hourglass. With h = 32 the
  // text starts at x 10, and the hourglass is centred at width-16, from y 6, size 19.
  RECT r{h / 3, 0, sys->width - h, h};
  dc.DrawText(title, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (sys->busyCursor.load()) DrawHourglass(dc, sys->width - h / 2, h / 5, h * 3 / 5);
}

void DrawMenuEntries(Dc& dc, const MenuLevelBox& box, int highlighted) {
  System* sys = Sys();
  const int rowH = RowHeight();
  const int pad = sys->layout.uiFontHeight / 2;
  const RECT& r = box.rect;
  dc.FillRect(r, GetSysColor(COLOR_WINDOW));
  dc.SetPenColor(kFrameColor);
  dc.FrameRect(r, 1);
  // `first` is the scroll offset, so row k shows entry first+k, and `highlighted` is compared with
  // that entry index. Rows start one pixel inside the frame.
  for (int k = 0; k < box.shown; ++k) {
    int i = box.first + k;
    const MenuEntry& e = box.node->entries[static_cast<size_t>(i)];
    RECT row{r.left + 1, r.top + 1 + k * rowH, r.right - 1, r.top + 1 + (k + 1) * rowH};
    if (e.separator) {
      dc.SetPenColor(kGrayText);
      dc.MoveTo(row.left + pad, (row.top + row.bottom) / 2);
      dc.LineTo(row.right - pad, (row.top + row.bottom) / 2);
      continue;
    }
    bool lit = i == highlighted;
    if (lit) dc.FillRect(row, GetSysColor(COLOR_HIGHLIGHT));
    dc.SetTextColor(e.grayed ? kGrayText : lit ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
    // The text ends 2*pad short of the right so the submenu arrow does not overlap it.
    RECT text{row.left + pad, row.top, row.right - pad * 2, row.bottom};
    dc.DrawText(e.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (e.submenu) {  // a small arrow to the right
      int cy = (row.top + row.bottom) / 2;
      int size = rowH / 5;
      dc.SetPenColor(lit ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
      for (int d = 0; d <= size; ++d) {
        dc.MoveTo(row.right - pad - size + d, cy - (size - d));
        dc.LineTo(row.right - pad - size + d, cy + (size - d) + 1);
      }
    }
  }
  // Marks that the list goes on above or below.
  dc.SetPenColor(kFrameColor);
  // Thin bars at the top or bottom edge show that entries are scrolled out of view.
  if (box.first > 0) dc.FillRect({r.left + 2, r.top + 1, r.right - 2, r.top + 3}, kFrameColor);
  if (box.first + box.shown < static_cast<int>(box.node->entries.size())) {
    dc.FillRect({r.left + 2, r.bottom - 3, r.right - 2, r.bottom - 1}, kFrameColor);
  }
}

}  // namespace

void DrawMenuBar(Wnd& window, Dc& dc) {
  System* sys = Sys();
  MenuBarState* bar = window.menuBar.get();
  if (!bar) return;
  // The bar fills the bottom strip and is split at the middle; the right half is lit while any
  // popup level is open.
  const int top = sys->height - sys->layout.barHeight;
  const int mid = sys->width / 2;
  dc.FillRect({0, top, sys->width, sys->height}, GetSysColor(COLOR_BTNFACE));
  dc.FillRect({0, top, sys->width, top + 1}, kFrameColor);
  dc.FillRect({mid, top + 4, mid + 1, sys->height - 4}, kFrameColor);
  dc.SetBkMode(TRANSPARENT);
  const bool rightOpen = !bar->open.empty();
  if (rightOpen) dc.FillRect({mid + 1, top + 1, sys->width, sys->height}, GetSysColor(COLOR_HIGHLIGHT));
  RECT left{0, top, mid, sys->height};
  dc.SetTextColor(bar->leftEnabled ? GetSysColor(COLOR_WINDOWTEXT) : kGrayText);
  dc.DrawText(bar->leftText, &left, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT right{mid, top, sys->width, sys->height};
  dc.SetTextColor(!bar->rightEnabled ? kGrayText : rightOpen ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
  dc.DrawText(bar->rightText, &right, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  std::vector<MenuLevelBox> boxes = LayoutOpenMenus(*bar);
  // Box i is drawn with open[i] as its lit entry, in order, so deeper levels paint over their
  // parents.
  for (size_t i = 0; i < boxes.size(); ++i) DrawMenuEntries(dc, boxes[i], bar->open[i]);
}

// Paints in stacking order: title, then the window's pixels, controls and menu bar, then only the
// newest message box, so each later layer covers the earlier ones. With no active window,
// everything below the title is black.
void ComposeScreen() {
  System* sys = Sys();
  if (!sys || !sys->screen) return;
  Dc dc(sys->screen);
  dc.SelectFont(sys->uiFont);
  auto active = ActiveWindow();
  std::u16string title;
  if (active) title = GetWindowText(ToHandle(active->id));
  DrawTitle(dc, title);
  if (active) {
    RECT area = ClientAreaOnScreen(*active);
    {
      // The window's pixels, copied row by row into its client area.
      std::lock_guard lock(active->surface->mutex);
      const Surface& s = *active->surface;
      std::lock_guard screenLock(sys->screen->mutex);
      Surface& screen = *sys->screen;
      int rows = std::min(s.height, area.bottom - area.top);
      int bytes = std::min(s.width, screen.width) * 3;
      for (int y = 0; y < rows; ++y) {
        std::copy_n(s.pixels.begin() + static_cast<ptrdiff_t>(y) * s.width * 3, bytes,
                    screen.pixels.begin() + static_cast<ptrdiff_t>(area.top + y) * screen.width * 3);
      }
    }
    DrawControls(*active, dc);
    DrawMenuBar(*active, dc);
  } else {
    dc.FillRect({0, sys->layout.titleHeight, sys->width, sys->height}, RGB(0, 0, 0));
  }
  if (!sys->boxes.empty()) DrawMessageBox(*sys->boxes.back(), dc);
}

}  // namespace pallux::detail
