/*
 * Takes menus through loading from a template, reading and changing items, and destruction, then
 * shows a popup whose choice a test hook makes in place of a user. Items are reached both by
 * position and by command id.
 */
#include <gtest/gtest.h>

#include "platform/user/Menu.h"
#include "tests/platform/user/TestWindows.h"

namespace {

// The first number is the depth: a row belongs to the nearest popup above it that is one level up.
// The outer popup so has four items, and "inner" lies in the nested one.
const vplat::MenuTemplateItem kMenu[] = {
    {0, MF_POPUP, 0, "托盘"},
    {1, MF_STRING, 32791, "撰写传真"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_POPUP, 0, "更多"},
    {2, MF_STRING | MF_GRAYED, 40001, "inner"},
    {1, MF_STRING, 32891, "联机"},
};

TEST(Menu, LoadsFromItsTemplate) {
    vplat::registerMenuTemplate(900, kMenu);
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCE(900));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCE(901)), nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 4);
    EXPECT_EQ(GetMenuItemID(popup, 0), 32791u);
    // Position 2 is the nested popup, which has no command id.
    EXPECT_EQ(GetMenuItemID(popup, 2), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(popup, 3), 32891u);
    char text[32];
    GetMenuStringA(popup, 32891, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "联机");
    // 40001 lies two levels below the bar, so a lookup by command has to search the submenus.
    EXPECT_EQ(GetMenuState(bar, 40001, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EnableMenuItem(bar, 40001, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(GetMenuState(bar, 40001, MF_BYCOMMAND) & MF_GRAYED, 0u);
    CheckMenuItem(popup, 32791, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_TRUE(GetMenuState(popup, 32791, MF_BYCOMMAND) & MF_CHECKED);
    // Set by position 0, read back by id.
    EXPECT_TRUE(SetMenuDefaultItem(popup, 0, TRUE));
    EXPECT_EQ(GetMenuDefaultItem(popup, FALSE, 0), 32791u);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(popup));  // went with its menu
}

TEST(Menu, TrackPopupMenuTakesTheHooksChoice) {
    HWND w = testwin::make("menus");
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 11, "a");
    AppendMenuA(popup, MF_STRING, 12, "b");
    EXPECT_EQ(TrackPopupMenu(popup, 0, 0, 0, 0, w, nullptr), 0);  // nobody there: dismissed
    int shown = 0;
    auto old = vplat::setPopupMenuHookForTesting([&](HMENU m, UINT, int x, int y, HWND hwnd) {
        ++shown;
        EXPECT_EQ(m, popup);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
        EXPECT_EQ(hwnd, w);
        return 12u;
    });
    // With TPM_RETURNCMD the choice is the return value and nothing is posted. Without it the call
    // returns true and posts WM_COMMAND, hence one command from two showings.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 7, 8, 0, w, nullptr), 12);
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 7, 8, 0, w, nullptr));
    vplat::pumpUntilIdle();
    auto commands = testwin::seen(w, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 12u);
    EXPECT_EQ(shown, 2);
    // The hook refers to locals of this test, so it must not stay behind.
    vplat::setPopupMenuHookForTesting(old);
    DestroyMenu(popup);
    DestroyWindow(w);
}

}  // namespace
