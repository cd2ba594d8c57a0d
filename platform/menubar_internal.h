// The menu bar's records: menus as numbered nodes (an HMENU is a node's
// number), the bar of a window and which popups are open. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/menubar.h"
#include "platform/window_internal.h"

namespace pallux::detail {

struct MenuNode;

struct MenuEntry {
  UINT id = 0;
  std::u16string text;
  bool grayed = false;
  bool separator = false;
  std::unique_ptr<MenuNode> submenu;
};

struct MenuNode {
  explicit MenuNode(MenuBarState* owner);
  ~MenuNode();
  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;

  uint32_t handle = 0;
  MenuBarState* owner = nullptr;
  std::vector<MenuEntry> entries;
};

struct MenuBarState {
  UINT leftId = 0;
  std::u16string leftText;
  bool leftEnabled = true;
  UINT rightId = 0;
  std::u16string rightText;
  bool rightEnabled = true;
  std::unique_ptr<MenuNode> popup;  // nullptr: the right key is a command
  // Open popups: the highlighted entry of each open level, the root first.
  std::vector<int> open;
  // First entry shown of each open level (long menus scroll).
  std::vector<int> firstShown;
};

// One open level as drawn: its rectangle on screen and the entries shown.
struct MenuLevelBox {
  const MenuNode* node = nullptr;
  RECT rect;
  int first = 0;
  int shown = 0;
};
// The boxes of the open levels, root first; also fixes firstShown so the
// highlighted entries are visible.
std::vector<MenuLevelBox> LayoutOpenMenus(MenuBarState& bar);

}  // namespace pallux::detail
