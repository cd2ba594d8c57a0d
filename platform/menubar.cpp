// The soft-key menu bar: menus as numbered nodes, the operations on their
// entries, and the keys and clicks that open and choose them.
#include "platform/menubar.h"

#include <algorithm>
#include <map>

#include "platform/font_internal.h"
#include "platform/menubar_internal.h"

namespace pallux {
namespace detail {

namespace {

// Maps a menu handle number to its node. Nodes add themselves in their constructor and remove
// themselves in their destructor; lookups go through NodeOf, which refuses off the UI thread.
std::map<uint32_t, MenuNode*> g_menus;
// Starts at 1, so a null HMENU never names a menu; handles are never reused.
uint32_t g_nextMenu = 1;

MenuNode* NodeOf(HMENU menu) {
  if (!OnUiThread()) return nullptr;
  auto found = g_menus.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(menu)));
  return found == g_menus.end() ? nullptr : found->second;
}

HMENU HandleOf(const MenuNode* node) {
  return node ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(node->handle)) : nullptr;
}

// Copies the template recursively. Every node points at the same bar, so an edit anywhere can
// revalidate that bar's open levels.
std::unique_ptr<MenuNode> BuildNode(const std::vector<MenuItem>& items, MenuBarState* owner) {
  auto node = std::make_unique<MenuNode>(owner);
  for (const auto& item : items) {
    MenuEntry e;
    e.id = item.id;
    e.text = item.text;
    e.grayed = item.grayed;
    e.separator = item.separator;
    if (!item.submenu.empty()) e.submenu = BuildNode(item.submenu, owner);
    node->entries.push_back(std::move(e));
  }
  return node;
}

// Finds an entry: by position in this node, or by id depth first.
bool FindEntry(MenuNode* node, UINT item, UINT flags, MenuNode** where, size_t* index) {
  // By position, the item indexes this node only, separators included, without looking into
  // submenus.
  if (flags & MF_BYPOSITION) {
    if (item >= node->entries.size()) return false;
    *where = node;
    *index = item;
    return true;
  }
  for (size_t i = 0; i < node->entries.size(); ++i) {
    MenuEntry& e = node->entries[i];
    // By id, separators are skipped and the search is depth first: an entry is checked before its
    // submenu, and the first match wins.
    if (!e.separator && e.id == item) {
      *where = node;
      *index = i;
      return true;
    }
    if (e.submenu && FindEntry(e.submenu.get(), item, flags, where, index)) return true;
  }
  return false;
}

// open[i] is the selected index at level i, and level 0 is the popup itself. Returns null when a
// selection is out of range or the selected entry has no submenu.
MenuNode* NodeAtLevel(MenuBarState& bar, size_t level) {
  MenuNode* node = bar.popup.get();
  for (size_t i = 0; i < level && node; ++i) {
    int sel = bar.open[i];
    if (sel < 0 || sel >= static_cast<int>(node->entries.size())) return nullptr;
    node = node->entries[static_cast<size_t>(sel)].submenu.get();
  }
  return node;
}

// Keeps the open levels pointing at entries that still exist after a change.
void ValidateOpen(MenuBarState* bar) {
  if (!bar) return;
  for (size_t level = 0; level < bar->open.size(); ++level) {
    MenuNode* node = NodeAtLevel(*bar, level);
    // Open levels are cut at the first one whose node is gone or now empty.
    if (!node || node->entries.empty()) {
      bar->open.resize(level);
      break;
    }
    // A selection of 5 in a node that now has 3 entries becomes 2.
    bar->open[level] = std::clamp(bar->open[level], 0, static_cast<int>(node->entries.size()) - 1);
  }
  bar->firstShown.resize(bar->open.size(), 0);
  MarkScreenDirty();
}

int FirstSelectable(const MenuNode& node) {
  for (size_t i = 0; i < node.entries.size(); ++i) {
    if (!node.entries[i].separator) return static_cast<int>(i);
  }
  // A node that is empty or all separators gives 0.
  return 0;
}

void CloseAll(MenuBarState& bar) {
  bar.open.clear();
  bar.firstShown.clear();
  MarkScreenDirty();
}

// Posted rather than sent, so the command is handled from the queue after the menus have closed.
void Choose(Wnd& window, UINT id) { PostMessage(ToHandle(window.id), WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), 0), 0); }

// Opens the entry's submenu, or chooses the entry when it has none.
void Activate(Wnd& window, MenuBarState& bar, const MenuEntry& e, bool choose) {
  if (e.separator || e.grayed) return;
  if (e.submenu) {
    if (e.submenu->entries.empty()) return;
    // Opening a submenu pushes a level that selects its first non-separator entry.
    bar.open.push_back(FirstSelectable(*e.submenu));
    bar.firstShown.push_back(0);
    MarkScreenDirty();
  } else if (choose) {
    UINT id = e.id;
    CloseAll(bar);
    Choose(window, id);
  }
}

int TextWidth(const std::u16string& text) {
  System* sys = Sys();
  return sys && sys->uiFont ? MeasureLine(*sys->uiFont, text) : 0;
}

}  // namespace

MenuNode::MenuNode(MenuBarState* barOwner) : handle(g_nextMenu++), owner(barOwner) { g_menus[handle] = this; }
MenuNode::~MenuNode() { g_menus.erase(handle); }

// Lays out one box per open level, each submenu to the left of its parent and above the bar, and
// scrolls firstShown so each selection is visible.
std::vector<MenuLevelBox> LayoutOpenMenus(MenuBarState& bar) {
  std::vector<MenuLevelBox> boxes;
  System* sys = Sys();
  if (!sys) return boxes;
  const int width = sys->width;
  const int barTop = sys->height - sys->layout.barHeight;
  const int rowH = RowHeight();
  const int pad = sys->layout.uiFontHeight / 2;
  // The rows that fit between the title and the bar, at least one. With barTop 440, titleHeight 20
  // and rowH 24, (440-20-2)/24 = 17 rows.
  const int maxRows = std::max(1, (barTop - sys->layout.titleHeight - 2) / rowH);
  int anchorRight = width;
  int anchorBottom = barTop;
  bar.firstShown.resize(bar.open.size(), 0);
  for (size_t level = 0; level < bar.open.size(); ++level) {
    MenuNode* node = NodeAtLevel(bar, level);
    if (!node || node->entries.empty()) break;
    const int count = static_cast<int>(node->entries.size());
    const int sel = bar.open[level];
    MenuLevelBox box;
    box.node = node;
    box.shown = std::min(count, maxRows);
    int& first = bar.firstShown[level];
    // Scrolls just enough to show the selection: with count 30, 17 shown, sel 20 and first 0,
    // first becomes 20-17+1 = 4.
    if (sel < first) first = sel;
    if (sel >= first + box.shown) first = sel - box.shown + 1;
    first = std::clamp(first, 0, count - box.shown);
    box.first = first;
    int textWidth = 0;
    for (const auto& e : node->entries) textWidth = std::max(textWidth, TextWidth(e.text));
    // Width is the widest entry plus two pads on each side, capped at the screen width.
    int boxWidth = std::min(width, textWidth + pad * 4);
    int right = std::min(anchorRight, width);
    int left = right - boxWidth;
    // With no room on the left, the box is pushed right to start at x 0.
    if (left < 0) {
      left = 0;
      right = boxWidth;
    }
    int height = box.shown * rowH + 2;
    int bottom = std::min(anchorBottom, barTop);
    int top = bottom - height;
    // A box that would reach into the title is moved down, its bottom following its top.
    if (top < sys->layout.titleHeight) {
      top = sys->layout.titleHeight;
      bottom = top + height;
    }
    box.rect = {left, top, right, bottom};
    boxes.push_back(box);
    // A submenu opens to the left of its entry, its bottom on the entry's.
    anchorRight = left + pad;
    // The bottom edge of the selected visible row: top plus a 1-pixel border plus (sel - first +
    // 1) rows.
    anchorBottom = top + 1 + (sel - first + 1) * rowH;
  }
  return boxes;
}

// With no menu open, F1 chooses the left key when it is enabled, and F2 either opens the popup or,
// without one, chooses the right key; other keys return false. With a menu open, every key is
// taken.
bool MenuBarKey(Wnd& window, UINT key) {
  MenuBarState* bar = window.menuBar.get();
  if (!bar) return false;
  if (bar->open.empty()) {
    if (key == VK_F1) {
      if (bar->leftEnabled) Choose(window, bar->leftId);
      return true;
    }
    if (key == VK_F2) {
      if (!bar->rightEnabled) return true;
      // A popup that has no entries neither opens nor chooses.
      if (bar->popup && !bar->popup->entries.empty()) {
        bar->open = {FirstSelectable(*bar->popup)};
        bar->firstShown = {0};
        MarkScreenDirty();
      } else if (!bar->popup) {
        Choose(window, bar->rightId);
      }
      return true;
    }
    return false;
  }
  MenuNode* node = NodeAtLevel(*bar, bar->open.size() - 1);
  if (!node || node->entries.empty()) {
    CloseAll(*bar);
    return true;
  }
  int& sel = bar->open.back();
  const int count = static_cast<int>(node->entries.size());
  switch (key) {
    case VK_UP:
    case VK_DOWN: {
      int step = key == VK_DOWN ? 1 : -1;
      for (int i = 0; i < count; ++i) {
        // Wraps around and skips separators. The loop runs at most count steps, so a node of only
        // separators cannot spin.
        sel = (sel + step + count) % count;
        if (!node->entries[static_cast<size_t>(sel)].separator) break;
      }
      MarkScreenDirty();
      break;
    }
    case VK_RIGHT:
    case VK_RETURN:
    // Right only opens submenus; Enter and Action also choose a leaf entry.
    case VK_ACTION: Activate(window, *bar, node->entries[static_cast<size_t>(sel)], key != VK_RIGHT); break;
    case VK_LEFT:
    case VK_ESCAPE:
      // Left and Escape close only the innermost level.
      bar->open.pop_back();
      bar->firstShown.resize(bar->open.size());
      MarkScreenDirty();
      break;
    case VK_F1:
    case VK_F2: CloseAll(*bar); break;
    default: break;
  }
  return true;  // an open menu takes every key
}

bool MenuBarClick(Wnd& window, int x, int y) {
  MenuBarState* bar = window.menuBar.get();
  System* sys = Sys();
  if (!bar || !sys) return false;
  const int barTop = sys->height - sys->layout.barHeight;
  if (!bar->open.empty()) {
    std::vector<MenuLevelBox> boxes = LayoutOpenMenus(*bar);
    // Searched from the innermost box outward, so a submenu drawn over its parent takes the click.
    for (size_t i = boxes.size(); i-- > 0;) {
      const RECT& r = boxes[i].rect;
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      // The 1 skips the top border; a row past the entries, on the bottom border, is swallowed.
      int row = boxes[i].first + (y - r.top - 1) / RowHeight();
      if (row < 0 || row >= static_cast<int>(boxes[i].node->entries.size())) return true;
      // A click in an outer level closes every deeper level before acting.
      bar->open.resize(i + 1);
      bar->firstShown.resize(i + 1);
      bar->open[i] = row;
      MarkScreenDirty();
      Activate(window, *bar, boxes[i].node->entries[static_cast<size_t>(row)], true);
      return true;
    }
    CloseAll(*bar);  // a click elsewhere only closes the menus
    return true;
  }
  if (y < barTop) return false;
  // With the menus closed, a click on the bar acts as F1 on its left half and F2 on its right
  // half.
  return MenuBarKey(window, x < sys->width / 2 ? VK_F1 : VK_F2);
}

}  // namespace detail

using namespace detail;

bool CreateMenuBar(HWND hwnd, const MenuBarTemplate& menuBar) {
  if (!OnUiThread()) return false;
  auto wnd = Lookup(hwnd);
  // Controls cannot own a bar, and both soft-key texts must be non-empty.
  if (!wnd || wnd->kind == WndKind::Control || menuBar.leftText.empty() || menuBar.rightText.empty()) return false;
  auto bar = std::make_unique<MenuBarState>();
  bar->leftId = menuBar.leftId;
  bar->leftText = menuBar.leftText;
  bar->rightId = menuBar.rightId;
  bar->rightText = menuBar.rightText;
  if (!menuBar.rightMenu.empty()) bar->popup = BuildNode(menuBar.rightMenu, bar.get());
  wnd->menuBar = std::move(bar);
  wnd->hasMenuBar = true;
  // The client area is resized to make room for the bar.
  ResizeToClientArea(*wnd);
  MarkScreenDirty();
  return true;
}

bool HasMenuBar(HWND hwnd) {
  auto wnd = Lookup(hwnd);
  return wnd && OnUiThread() && wnd->menuBar != nullptr;
}

HMENU GetSoftKeyMenu(HWND hwnd, UINT buttonId) {
  auto wnd = Lookup(hwnd);
  // Only the right soft key carries a popup; this is null for any other id or when there is no
  // popup.
  if (!wnd || !OnUiThread() || !wnd->menuBar || wnd->menuBar->rightId != buttonId) return nullptr;
  return HandleOf(wnd->menuBar->popup.get());
}

bool SetSoftKeyText(HWND hwnd, UINT buttonId, const std::u16string& text) {
  auto wnd = Lookup(hwnd);
  if (!wnd || !OnUiThread() || !wnd->menuBar) return false;
  MenuBarState& bar = *wnd->menuBar;
  if (bar.leftId == buttonId) {
    bar.leftText = text;
  } else if (bar.rightId == buttonId) {
    bar.rightText = text;
  } else {
    return false;
  }
  MarkScreenDirty();
  return true;
}

bool EnableSoftKey(HWND hwnd, UINT buttonId, bool enabled) {
  auto wnd = Lookup(hwnd);
  if (!wnd || !OnUiThread() || !wnd->menuBar) return false;
  MenuBarState& bar = *wnd->menuBar;
  if (bar.leftId == buttonId) {
    bar.leftEnabled = enabled;
  } else if (bar.rightId == buttonId) {
    bar.rightEnabled = enabled;
    // Disabling the right key also closes any open menus.
    if (!enabled) CloseAll(bar);
  } else {
    return false;
  }
  MarkScreenDirty();
  return true;
}

void CloseMenus(HWND hwnd) {
  auto wnd = Lookup(hwnd);
  if (wnd && OnUiThread() && wnd->menuBar) CloseAll(*wnd->menuBar);
}

bool IsMenuOpen(HWND hwnd) {
  auto wnd = Lookup(hwnd);
  return wnd && OnUiThread() && wnd->menuBar && !wnd->menuBar->open.empty();
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  MenuNode* node = NodeOf(menu);
  MenuNode* where = nullptr;
  size_t index = 0;
  if (!node || !FindEntry(node, item, flags, &where, &index)) return MENU_ITEM_MISSING;
  MenuEntry& e = where->entries[index];
  // Returns the previous state as MF_GRAYED or MF_ENABLED, or MENU_ITEM_MISSING when the item is
  // not found.
  int previous = e.grayed ? static_cast<int>(MF_GRAYED) : static_cast<int>(MF_ENABLED);
  // Flags without MF_GRAYED enable the entry.
  e.grayed = (flags & MF_GRAYED) != 0;
  MarkScreenDirty();
  return previous;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  MenuNode* node = NodeOf(menu);
  MenuNode* where = nullptr;
  size_t index = 0;
  if (!node || !FindEntry(node, item, flags, &where, &index)) return false;
  MenuBarState* owner = where->owner;
  where->entries.erase(where->entries.begin() + static_cast<ptrdiff_t>(index));
  ValidateOpen(owner);
  return true;
}

bool InsertMenu(HMENU menu, UINT item, UINT flags, UINT newId, const std::u16string& text) {
  MenuNode* node = NodeOf(menu);
  if (!node) return false;
  MenuNode* where = node;
  size_t index = 0;
  if (flags & MF_BYPOSITION) {
    // 0xFFFFFFFF by position means append at the end.
    index = item == 0xFFFFFFFFu ? node->entries.size() : item;
    if (index > node->entries.size()) return false;
  } else if (!FindEntry(node, item, flags, &where, &index)) {
    return false;
  }
  MenuEntry e;
  e.id = newId;
  e.text = text;
  e.grayed = (flags & MF_GRAYED) != 0;
  e.separator = (flags & MF_SEPARATOR) != 0;
  where->entries.insert(where->entries.begin() + static_cast<ptrdiff_t>(index), std::move(e));
  ValidateOpen(where->owner);
  return true;
}

bool AppendMenu(HMENU menu, UINT flags, UINT newId, const std::u16string& text) {
  // Forces by-position mode with index 0xFFFFFFFF, so the entry is appended to this node.
  return InsertMenu(menu, 0xFFFFFFFFu, (flags & ~MF_BYPOSITION) | MF_BYPOSITION, newId, text);
}

bool ModifyMenu(HMENU menu, UINT item, UINT flags, UINT newId, const std::u16string& text) {
  MenuNode* node = NodeOf(menu);
  MenuNode* where = nullptr;
  size_t index = 0;
  if (!node || !FindEntry(node, item, flags, &where, &index)) return false;
  MenuEntry& e = where->entries[index];
  // The entry keeps its submenu; only id, text and flags change.
  e.id = newId;
  e.text = text;
  e.grayed = (flags & MF_GRAYED) != 0;
  e.separator = (flags & MF_SEPARATOR) != 0;
  MarkScreenDirty();
  return true;
}

int GetMenuItemCount(HMENU menu) {
  MenuNode* node = NodeOf(menu);
  return node ? static_cast<int>(node->entries.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  MenuNode* node = NodeOf(menu);
  if (!node || position < 0 || position >= static_cast<int>(node->entries.size())) return 0xFFFFFFFFu;
  const MenuEntry& e = node->entries[static_cast<size_t>(position)];
  // An entry with a submenu reports 0xFFFFFFFF, the same value as an invalid position.
  return e.submenu ? 0xFFFFFFFFu : e.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  MenuNode* node = NodeOf(menu);
  if (!node || position < 0 || position >= static_cast<int>(node->entries.size())) return nullptr;
  return HandleOf(node->entries[static_cast<size_t>(position)].submenu.get());
}

// Looks only at this node's direct entries, unlike FindEntry, and skips separators.
int FindMenuItemPosition(HMENU menu, UINT id) {
  MenuNode* node = NodeOf(menu);
  if (!node) return -1;
  for (size_t i = 0; i < node->entries.size(); ++i) {
    if (!node->entries[i].separator && node->entries[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

std::u16string GetMenuItemText(HMENU menu, UINT item, UINT flags) {
  MenuNode* node = NodeOf(menu);
  MenuNode* where = nullptr;
  size_t index = 0;
  // A missing item gives an empty string, the same as an entry whose text is empty.
  if (!node || !FindEntry(node, item, flags, &where, &index)) return u"";
  return where->entries[index].text;
}

bool IsMenuItemGrayed(HMENU menu, UINT item, UINT flags) {
  MenuNode* node = NodeOf(menu);
  MenuNode* where = nullptr;
  size_t index = 0;
  return node && FindEntry(node, item, flags, &where, &index) && where->entries[index].grayed;
}

}  // namespace pallux
