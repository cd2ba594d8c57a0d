// The soft-key menu bar: soft keys, popup navigation with submenus, grayed
// entries, long menus, and the entry operations the windows use.
#include <vector>

#include "platform/menubar.h"
#include "platform/menubar_internal.h"
#include "tests/platform/window_test_util.h"

namespace pallux {
namespace {

using test::HeadlessWindowTest;

MenuItem Entry(UINT id, std::u16string text, bool grayed = false) {
  MenuItem m;
  m.id = id;
  m.text = std::move(text);
  m.grayed = grayed;
  return m;
}

MenuItem Popup(std::u16string text, std::vector<MenuItem> items) {
  MenuItem m;
  m.text = std::move(text);
  m.submenu = std::move(items);
  return m;
}

// A bar shaped like the live view's: a command on the left, a menu with
// submenus on the right.
MenuBarTemplate ControlBar() {
  MenuBarTemplate bar;
  bar.id = 105;
  bar.leftId = 40030;
  bar.leftText = u"Stop";
  bar.rightId = 40016;
  bar.rightText = u"Control";
  bar.rightMenu = {
      Popup(u"Image", {Entry(40339, u"HighQuality"), Entry(40340, u"MidQuality"), Entry(40041, u"Rotate")}),
      Popup(u"Movement", {Entry(40045, u"Up", true), Entry(40046, u"Down")}),
      Entry(40345, u"ServerInfo"),
  };
  return bar;
}

class MenuBarTest : public HeadlessWindowTest {
 protected:
  // Runs the script against a main window with the bar; returns the
  // commands the window received, in order.
  std::vector<UINT> Commands(const std::string& keys, const MenuBarTemplate& bar) {
    Start(keys + ",exit");
    commands_.clear();
    hwnd_ = MainWindow([this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
      if (msg == WM_COMMAND) commands_.push_back(LOWORD(w));
      return 0;
    });
    EXPECT_TRUE(CreateMenuBar(hwnd_, bar));
    RunMessageLoop();
    return commands_;
  }
  HWND hwnd_ = nullptr;
  std::vector<UINT> commands_;
};

struct KeyCase {
  const char* keys;
  std::vector<UINT> commands;
};

TEST_F(MenuBarTest, SoftKeysAndPopupNavigationChooseTheRightCommand) {
  const KeyCase cases[] = {
      {"F1", {40030}},
      {"F2,Right,Down,Enter", {40340}},          // Image > MidQuality
      {"F2,Down,Enter,Down,Enter", {40046}},     // Enter opens a submenu too
      {"F2,Up,Enter", {40345}},                  // Up wraps to the last entry
      {"F2,Down,Right,Enter", {}},               // Movement > Up is grayed
      {"F2,Right,Left,Escape,F1", {40030}},      // closing level by level
      {"F2,Right,F2,Enter", {}},                 // F2 closes everything
      {"F2,Right,Down,Enter,F2,Up,Enter", {40340, 40345}},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(Commands(t.keys, ControlBar()), t.commands) << t.keys;
    StopWindowSystem();
  }
}

TEST_F(MenuBarTest, RightKeyWithoutMenuIsACommandAndKeysGoToMenusNotTheWindow) {
  MenuBarTemplate bar;
  bar.leftId = 41002;
  bar.leftText = u"Cancel";
  bar.rightId = 41001;
  bar.rightText = u"Select";
  Start("F2,F1,exit");
  std::vector<UINT> commands;
  int keysSeen = 0;
  HWND hwnd = MainWindow([&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(w));
    if (msg == WM_KEYDOWN || msg == WM_KEYUP) ++keysSeen;
    return 0;
  });
  ASSERT_TRUE(CreateMenuBar(hwnd, bar));
  RunMessageLoop();
  EXPECT_EQ(commands, (std::vector<UINT>{41001, 41002}));
  EXPECT_EQ(keysSeen, 0);
}

TEST_F(MenuBarTest, LongMenuScrollsToKeepTheHighlightedEntryReachable) {
  MenuBarTemplate bar = ControlBar();
  std::vector<MenuItem> presets;
  for (UINT k = 0; k < 64; ++k) presets.push_back(Entry(40415 + k, u"GoPreset" + std::u16string(1, u'0' + k % 10)));
  bar.rightMenu = {Popup(u"GoPreset", presets)};
  // 63 Downs from the first entry reach the last one.
  std::string keys = "F2,Right";
  for (int i = 0; i < 63; ++i) keys += ",Down";
  keys += ",Enter";
  EXPECT_EQ(Commands(keys, bar), (std::vector<UINT>{40415 + 63}));
}

TEST_F(MenuBarTest, EntryOperationsFindGrayInsertDeleteAndRename) {
  Start();
  HWND hwnd = MainWindow();
  ASSERT_TRUE(CreateMenuBar(hwnd, ControlBar()));
  EXPECT_EQ(GetSoftKeyMenu(hwnd, 40030), nullptr);
  HMENU menu = GetSoftKeyMenu(hwnd, 40016);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu);  // a submenu
  EXPECT_EQ(GetMenuItemID(menu, 2), 40345u);
  HMENU image = GetSubMenu(menu, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(GetMenuItemText(image, 1, MF_BYPOSITION), u"MidQuality");

  // By command, the search goes into submenus.
  EXPECT_EQ(EnableMenuItem(menu, 40041, MF_BYCOMMAND | MF_GRAYED), static_cast<int>(MF_ENABLED));
  EXPECT_TRUE(IsMenuItemGrayed(image, 40041, MF_BYCOMMAND));
  EXPECT_EQ(EnableMenuItem(menu, 40041, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(menu, 49999, MF_BYCOMMAND | MF_GRAYED), MENU_ITEM_MISSING);

  // The text swap of a toggling entry: delete it, insert the other one at
  // the same place.
  int pos = FindMenuItemPosition(menu, 40345);
  ASSERT_EQ(pos, 2);
  ASSERT_TRUE(DeleteMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION));
  ASSERT_TRUE(InsertMenu(menu, static_cast<UINT>(pos), MF_BYPOSITION, 40345, u"ImageView"));
  EXPECT_EQ(GetMenuItemText(menu, 40345, MF_BYCOMMAND), u"ImageView");
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  EXPECT_FALSE(InsertMenu(menu, 9, MF_BYPOSITION, 1, u"past the end"));
  EXPECT_TRUE(AppendMenu(menu, MF_GRAYED, 40500, u"Appended"));
  EXPECT_EQ(GetMenuItemID(menu, 3), 40500u);
  EXPECT_TRUE(IsMenuItemGrayed(menu, 3, MF_BYPOSITION));

  // Renaming enables the entry unless told otherwise.
  EnableMenuItem(image, 40339, MF_BYCOMMAND | MF_GRAYED);
  ASSERT_TRUE(ModifyMenu(image, 40339, MF_BYCOMMAND | MF_STRING, 40339, u"Cam A"));
  EXPECT_FALSE(IsMenuItemGrayed(image, 40339, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemText(image, 0, MF_BYPOSITION), u"Cam A");

  // Deleting a submenu entry invalidates its handle; so does the window going.
  ASSERT_TRUE(DeleteMenu(menu, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(image), -1);
  DestroyWindow(hwnd);
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_FALSE(EnableMenuItem(menu, 40345, MF_GRAYED) != MENU_ITEM_MISSING);
}

TEST_F(MenuBarTest, SoftKeyTextAndEnablingFollowTheirButtons) {
  Start("F1,F2,exit");
  std::vector<UINT> commands;
  HWND hwnd = MainWindow([&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(w));
    return 0;
  });
  ASSERT_TRUE(CreateMenuBar(hwnd, ControlBar()));
  EXPECT_TRUE(SetSoftKeyText(hwnd, 40030, u"Exit"));
  EXPECT_FALSE(SetSoftKeyText(hwnd, 12345, u"Nobody"));
  EXPECT_TRUE(EnableSoftKey(hwnd, 40030, false));
  RunMessageLoop();
  EXPECT_TRUE(commands.empty());  // F1 grayed; F2 only opens the menu
}

TEST_F(MenuBarTest, MenuBarShrinksTheClientArea) {
  Start();
  HWND hwnd = MainWindow();
  RECT before, after;
  GetClientRect(hwnd, &before);
  ASSERT_TRUE(CreateMenuBar(hwnd, ControlBar()));
  GetClientRect(hwnd, &after);
  EXPECT_EQ(after.right, before.right);
  EXPECT_LT(after.bottom, before.bottom);
  EXPECT_GT(after.bottom, before.bottom * 3 / 4);
  MenuBarTemplate empty;
  EXPECT_FALSE(CreateMenuBar(hwnd, empty));
}

// Clicks as the SDL backend sends them, in screen coordinates.
void Click(int x, int y) {
  detail::InputEvent e;
  e.kind = detail::InputEvent::Kind::MouseDown;
  e.x = x;
  e.y = y;
  detail::HandleInput(e);
}

TEST_F(MenuBarTest, MouseOpensTheMenuAndChoosesAnEntry) {
  Start();
  std::vector<UINT> commands;
  HWND hwnd = MainWindow([&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(w));
    return 0;
  });
  ASSERT_TRUE(CreateMenuBar(hwnd, ControlBar()));
  const int w = ScreenWidth(), h = ScreenHeight();
  RunInLoop([&] {
    Click(w * 3 / 4, h - 5);  // the right soft key
    EXPECT_TRUE(IsMenuOpen(hwnd));
    auto wnd = detail::Lookup(hwnd);
    auto boxes = detail::LayoutOpenMenus(*wnd->menuBar);
    ASSERT_EQ(boxes.size(), 1u);
    const RECT r = boxes[0].rect;
    const int rowH = detail::RowHeight();
    Click((r.left + r.right) / 2, r.top + 1 + 2 * rowH + rowH / 2);  // ServerInfo
    EXPECT_FALSE(IsMenuOpen(hwnd));
    Click(w / 4, h - 5);  // the left soft key
    Click(w * 3 / 4, h - 5);
    Click(5, ScreenHeight() / 2);  // outside: closes without a command
    EXPECT_FALSE(IsMenuOpen(hwnd));
    PostMessage(hwnd, WM_USER, 0, 0);
    SetTimer(nullptr, 0, 20, [](HWND, UINT) { PostQuitMessage(0); });
  });
  EXPECT_EQ(commands, (std::vector<UINT>{40345, 40030}));
}

}  // namespace
}  // namespace pallux
