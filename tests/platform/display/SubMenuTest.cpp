// Sub-menus on the display: a pop-up item opens its menu beside it for the
// pointer and for the keyboard, and the item chosen in it goes to the owner.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/user/Menu.h"
#include "tests/platform/display/LayerWindows.h"

using namespace displaytest;

namespace {

// None of the ids is 0, since TrackPopupMenu returns 0 when nothing is chosen.
constexpr UINT kOpen = 601;
constexpr UINT kFax = 611;
constexpr UINT kMail = 612;
constexpr UINT kClose = 602;

// 打开, a separator, 发送到 > (传真, 邮件), 关闭.
HMENU menuWithSubMenu() {
    // Destroyed along with the menu it is put in, as DestroyMenu takes sub-menus with it, so it
    // needs no call of its own.
    HMENU send = CreatePopupMenu();
    AppendMenuA(send, MF_STRING, kFax, "传真(&F)");
    AppendMenuA(send, MF_STRING, kMail, "邮件(&M)");
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kOpen, "打开(&O)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // With MF_POPUP the id argument carries the handle of the sub-menu.
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(send), "发送到(&S)");
    AppendMenuA(menu, MF_STRING, kClose, "关闭(&C)");
    return menu;
}

// Entry tops: a border of 3, items of 20, separators of 7.
constexpr int kSendTop = 3 + 20 + 7;
// Gives 23, in the sub-menu's own coordinates: its second entry, below one item.
constexpr int kMailTop = 3 + 20;

class SubMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        received().clear();
        owner = makeWindow("子菜单", 100, 100, 500, 400);
        ownerXid = shownAs(owner.hwnd);
        ASSERT_NE(ownerXid, 0u);
    }
    void TearDown() override {
        DestroyMenu(menu);
        DestroyWindow(owner.hwnd);
    }
    TestWindow owner;
    unsigned long ownerXid = 0;
    // Built anew for each test, so an item greyed in one is not grey in the next.
    HMENU menu = menuWithSubMenu();
};

TEST_F(SubMenuTest, HoveringAPopupItemOpensItsMenuBesideItAndAClickThereSendsTheCommand) {
    ClassWatch menus(kMenuClass);
    std::atomic<bool> found{false}, beside{false}, same{false};
    std::thread user([&] {
        // The watch numbers windows in the order made: 0 is the first menu, 1 the sub-menu opened
        // from it.
        HWND top = awaitShown(menus, 0);
        if (!top)
            return;
        RECT rc{};
        GetClientRect(top, &rc);
        // Halfway down the item, at y = 40. The pointer only rests there; no button is pressed, so
        // the hover alone must open the sub-menu.
        const auto p = at(top, POINT{rc.right / 2, kSendTop + 10});
        xdo({"mousemove", "--sync", p[0], p[1]});
        HWND sub = awaitShown(menus, 1);
        if (!(found = sub != nullptr))
            return;
        RECT outer{}, subRect{};
        GetWindowRect(top, &outer);
        // The sub-menu overlaps its parent by the border of 3 and starts 3 above the item, so that
        // its first entry lines up with it. With the parent's top at 180 it starts at 207, and its
        // first entry at 210, level with the item.
        beside = geometry(vplat::display::xWindowForTesting(sub), &subRect) &&
                 subRect.left == outer.right - 3 && subRect.top == outer.top + kSendTop - 3;
        same = showsItsPixels(sub);
        RECT subClient{};
        GetClientRect(sub, &subClient);
        clickAt(sub, POINT{subClient.right / 2, kMailTop + 10});
    });
    // Without TPM_RETURNCMD the choice is posted to the owner.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 220, 180, 0, owner.hwnd, nullptr));
    user.join();
    ASSERT_TRUE(found) << "no sub-menu came";
    EXPECT_TRUE(beside);
    EXPECT_TRUE(same);
    EXPECT_EQ(menus.live(), 0u);
    // The command is posted, so it may not have been handled yet when TrackPopupMenu returns.
    ASSERT_TRUE(settle([&] { return countOf(WM_COMMAND, owner.hwnd) == 1; }));
    for (const Logged& l : received()) {
        if (l.msg == WM_COMMAND) {
            EXPECT_EQ(LOWORD(l.wParam), kMail);
        }
    }
}

TEST_F(SubMenuTest, AGreyPopupItemOpensNothing) {
    // Position 2 is the pop-up item, as the separator counts as position 1.
    EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED);
    SetForegroundWindow(owner.hwnd);
    // The Escape sent later reaches the menu only through the owner's keyboard focus, so that is
    // made certain before the menu opens.
    ASSERT_TRUE(awaitFocus(ownerXid));
    ClassWatch menus(kMenuClass);
    std::atomic<bool> found{false};
    std::thread user([&] {
        HWND top = awaitShown(menus, 0);
        if (!(found = top != nullptr))
            return;
        RECT rc{};
        GetClientRect(top, &rc);
        clickAt(top, POINT{rc.right / 2, kSendTop + 10});
        // Keys go to the owner's thread, where the menu reads them.
        xdo({"key", "Escape"});
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 220, 180, 0, owner.hwnd, nullptr), 0);
    user.join();
    ASSERT_TRUE(found);
    // The watch also remembers closed windows, so this rules out a sub-menu that opened only for a
    // moment.
    EXPECT_EQ(menus.made(1), nullptr);
}

// Keys pressed in turn, the id that must come back (0 for none) and the number of menu windows
// opened along the way, counting closed ones; it must be at least 1.
struct KeyCase {
    const char* name;
    std::vector<std::string> keys;
    UINT chosen;
    size_t menusMade;
};

class SubMenuKeys : public SubMenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SubMenuKeys, TheKeyboardWalksTheMenus) {
    // The owner has the keyboard of the display, set by the layer itself:
    // no window manager runs.
    SetForegroundWindow(owner.hwnd);
    ASSERT_TRUE(awaitFocus(ownerXid));
    ClassWatch menus(kMenuClass);
    std::atomic<bool> found{false};
    std::thread user([&] {
        if (!(found = awaitShown(menus, 0) != nullptr))
            return;
        // The pause of 30 ms between keys gives a sub-menu time to open before the next key is
        // sent.
        std::vector<std::string> args{"key", "--delay", "30"};
        args.insert(args.end(), GetParam().keys.begin(), GetParam().keys.end());
        xdo(args);
    });
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 220, 180, 0, owner.hwnd, nullptr);
    user.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(chosen, GetParam().chosen);
    // The two checks together fix the number: for 2, made(2) is null and made(1) is not.
    EXPECT_EQ(menus.made(GetParam().menusMade), nullptr);
    EXPECT_NE(menus.made(GetParam().menusMade - 1), nullptr);
    EXPECT_EQ(menus.live(), 0u);
}

// The first Down reaches 601 and the second skips the separator to the pop-up item. Right opens
// its menu with the first entry marked, so another Down means 612. Escape there closes only the
// sub-menu, and Down then goes on to 602. Up from no mark starts at the bottom, so two reach the
// pop-up item; after Return and Left, one more skips the separator to 601.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubMenuKeys,
    ::testing::Values(
        KeyCase{"RightOpensEnterChooses", {"Down", "Down", "Right", "Down", "Return"}, kMail, 2},
        KeyCase{"EscapeClosesOneLevel",
                {"Down", "Down", "Right", "Escape", "Down", "Return"},
                kClose,
                2},
        KeyCase{"EnterOpensLeftCloses", {"Up", "Up", "Return", "Left", "Up", "Return"}, kOpen, 2},
        KeyCase{"MnemonicsOpenAndChoose", {"s", "f"}, kFax, 2},
        KeyCase{"EscapeDismisses", {"Down", "Escape"}, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
