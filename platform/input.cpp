// Where input goes: an open message box first, then the menu bar (soft
// keys, open popups), an open combo list, the window procedure, and last the
// default handling of the focused control.
#include <utility>

#include "platform/menubar.h"
#include "platform/window_internal.h"

namespace pallux::detail {

namespace {

// A key the window procedure consumed does not type its character too.
bool g_dropNextChar = false;

LPARAM PointParam(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

void Key(const InputEvent& e) {
  auto active = ActiveWindow();
  if (!active) return;
  const bool down = e.kind == InputEvent::Kind::KeyDown;
  // The flag covers only the character between a key's down and up.
  g_dropNextChar = down;  // the menus and an open list type nothing
  if (active->menuBar && (IsMenuOpen(ToHandle(active->id)) || e.key == VK_F1 || e.key == VK_F2)) {
    if (down) MenuBarKey(*active, e.key);
    return;
  }
  if (Wnd* combo = OpenComboList(*active)) {
    if (down) ComboListKey(*active, *combo, e.key);
    return;
  }
  LRESULT handled = CallProc(active->id, down ? WM_KEYDOWN : WM_KEYUP, e.key, 0);
  if (down) g_dropNextChar = handled != 0;
  if (handled || !down) return;
  // The procedure may have closed the window; use it only if it is still there.
  if (auto still = LookupId(active->id)) ControlDefaultKey(*still, e.key);
}

void Char(const InputEvent& e) {
  if (std::exchange(g_dropNextChar, false)) return;
  auto active = ActiveWindow();
  if (!active) return;
  if (IsMenuOpen(ToHandle(active->id)) || OpenComboList(*active)) return;
  if (CallProc(active->id, WM_CHAR, e.ch, 0)) return;
  if (auto still = LookupId(active->id)) ControlDefaultChar(*still, e.ch);
}

void Mouse(const InputEvent& e) {
  auto active = ActiveWindow();
  if (!active) return;
  const bool down = e.kind == InputEvent::Kind::MouseDown;
  if (down && active->menuBar && MenuBarClick(*active, e.x, e.y)) return;
  RECT area = ClientAreaOnScreen(*active);
  if (e.x < area.left || e.x >= area.right || e.y < area.top || e.y >= area.bottom) return;
  const int x = e.x - area.left;
  const int y = e.y - area.top;
  if (down && ControlClick(*active, x, y)) return;
  CallProc(active->id, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, PointParam(x, y));
}

}  // namespace

void HandleInput(const InputEvent& e) {
  System* sys = Sys();
  if (!sys) return;
  if (e.kind == InputEvent::Kind::CloseRequest) {
    PostQuitMessage(0);
    return;
  }
  if (!sys->boxes.empty()) {
    MessageBoxState& box = *sys->boxes.back();
    if (e.kind == InputEvent::Kind::KeyDown) MessageBoxKey(box, e.key);
    if (e.kind == InputEvent::Kind::MouseDown) MessageBoxClick(box, e.x, e.y);
    MarkScreenDirty();
    return;
  }
  switch (e.kind) {
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp: Key(e); break;
    case InputEvent::Kind::Char: Char(e); break;
    case InputEvent::Kind::MouseDown:
    case InputEvent::Kind::MouseUp: Mouse(e); break;
    case InputEvent::Kind::MouseWheel: {
      InputEvent key;
      key.key = e.y > 0 ? VK_UP : VK_DOWN;
      Key(key);
      key.kind = InputEvent::Kind::KeyUp;
      Key(key);
      break;
    }
    default: break;
  }
}

}  // namespace pallux::detail
