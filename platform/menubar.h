// The soft-key menu bar at the bottom of a window: a left key that is a
// plain command and a right key that is a command or opens a popup menu with
// submenus.
//
// Keys while the bar's window is active: F1 presses the left key, F2 the
// right one. With a popup open: Up/Down move between entries (skipping
// separators), Right or Enter opens a submenu, Enter on a plain entry closes
// the menus and sends WM_COMMAND(id) to the window, Left or Escape closes
// one level, F2 closes them all. Grayed entries are shown dimmed and cannot
// be chosen. The mouse works the same way: a click on a key, an entry or
// outside the menus (which closes them).
//
// UI thread only. An HMENU stays valid until the menu bar's window is
// destroyed or the entry holding it is deleted; operations refuse a handle
// that is no longer valid (false, -1 or nullptr).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace pallux {

struct HMENU__;
using HMENU = HMENU__*;

struct MenuItem {
  UINT id = 0;
  std::u16string text;
  bool grayed = false;
  bool separator = false;
  std::vector<MenuItem> submenu;  // not empty: the entry opens this submenu
};

struct MenuBarTemplate {
  int id = 0;
  UINT leftId = 0;  // left soft key command
  std::u16string leftText;
  UINT rightId = 0;  // right soft key: the id of its button
  std::u16string rightText;
  std::vector<MenuItem> rightMenu;  // empty: the right key is a plain command
};

// Creates the bar for a main window or dialog, replacing any bar it had;
// the client area shrinks by the bar's height. False for a stale handle or a
// template without a left or right text.
bool CreateMenuBar(HWND hwnd, const MenuBarTemplate& menuBar);
// True when the window has a bar.
bool HasMenuBar(HWND hwnd);
// The popup menu of the soft key whose button id is `buttonId` (the right
// key's rightId), nullptr when that key has no popup or the window no bar.
HMENU GetSoftKeyMenu(HWND hwnd, UINT buttonId);
// Changes a soft key's text ("Play" / "Stop"), found by its button id.
bool SetSoftKeyText(HWND hwnd, UINT buttonId, const std::u16string& text);
// Enables or grays a soft key as a whole.
bool EnableSoftKey(HWND hwnd, UINT buttonId, bool enabled);
// Closes any open popup of the window's bar.
void CloseMenus(HWND hwnd);
// True while a popup of the window's bar is open.
bool IsMenuOpen(HWND hwnd);

// Item addressing. MF_BYCOMMAND finds the first entry with that id in the
// menu or, depth first, in its submenus; MF_BYPOSITION counts from 0 in this
// menu only.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
// Return of EnableMenuItem for an entry that does not exist.
constexpr int MENU_ITEM_MISSING = -1;

// Grays or enables (MF_GRAYED / MF_ENABLED). Returns the previous state
// (MF_GRAYED or MF_ENABLED), MENU_ITEM_MISSING when not found.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Removes the entry (and its submenu). False when not found.
bool DeleteMenu(HMENU menu, UINT item, UINT flags);
// Inserts a plain entry before `item` (MF_BYPOSITION; a position equal to
// the count, or -1 as UINT, appends; MF_BYCOMMAND: before the entry with that
// id). MF_GRAYED or MF_SEPARATOR may be added to flags. False when the place
// is not found.
bool InsertMenu(HMENU menu, UINT item, UINT flags, UINT newId, const std::u16string& text);
bool AppendMenu(HMENU menu, UINT flags, UINT newId, const std::u16string& text);
// Replaces id and text of the entry, keeping its submenu; the entry is
// enabled unless flags carry MF_GRAYED.
bool ModifyMenu(HMENU menu, UINT item, UINT flags, UINT newId, const std::u16string& text);
int GetMenuItemCount(HMENU menu);  // -1 for an invalid handle
// Id at a position; 0xFFFFFFFF for a submenu entry or a bad position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);  // nullptr when none
// Position of the entry with `id` in this menu only, -1 when absent.
int FindMenuItemPosition(HMENU menu, UINT id);
std::u16string GetMenuItemText(HMENU menu, UINT item, UINT flags);
// True when the entry exists and is grayed.
bool IsMenuItemGrayed(HMENU menu, UINT item, UINT flags);

}  // namespace pallux
