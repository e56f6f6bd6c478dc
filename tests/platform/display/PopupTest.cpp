// Pop-up menus and message boxes on the display: each a window of its own,
// its pixels the layer's, answered by the user's hands.
#include <atomic>
#include <string>
#include <thread>

#include "platform/mfc/Mfc.h"
#include "platform/user/Menu.h"
#include "tests/platform/display/LayerWindows.h"

using namespace displaytest;

namespace {

// Has an item before and after a separator and a grey one, so that a wrong height for any entry
// shifts the clicks below. The caller destroys the menu.
HMENU testMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 501, "打开(&O)");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 502, "删除");
    AppendMenuA(menu, MF_STRING, 503, "回复传真(&R)...\tCTRL+R");
    return menu;
}

// The entries' middles: a border of 3, items of 20, separators of 7.
constexpr int kOpenY = 3 + 10;
// Gives 40: the grey item spans 30 to 50.
constexpr int kDeleteY = 3 + 20 + 7 + 10;
// Gives 60: the last item spans 50 to 70.
constexpr int kReplyY = 3 + 20 + 7 + 20 + 10;

TEST(PopupTest, AMenuIsShownWhereAskedAndAClickChoosesItsItem) {
    TestWindow owner = makeWindow("菜单", 100, 100, 500, 400);
    ASSERT_NE(shownAs(owner.hwnd), 0u);
    HMENU menu = testMenu();
    // Must exist before TrackPopupMenu makes the menu's window, or the other thread would never
    // find it.
    ClassWatch menus(kMenuClass);
    std::atomic<bool> found{false}, placed{false}, same{false};
    std::thread user([&] {
        HWND m = awaitShown(menus);
        if (!(found = m != nullptr))
            return;
        RECT g{};
        // The X window has to lie at the very screen point given to TrackPopupMenu, 220, 180.
        placed =
            geometry(vplat::display::xWindowForTesting(m), &g) && g.left == 220 && g.top == 180;
        // Compared before the click, since the choice takes the menu's window away.
        same = showsItsPixels(m);
        RECT rc{};
        GetClientRect(m, &rc);
        clickAt(m, POINT{rc.right / 2, kReplyY});
    });
    // Runs the menu on this thread until the click comes; with TPM_RETURNCMD the result is the id
    // of the chosen item.
    const UINT chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 220, 180, 0, owner.hwnd, nullptr);
    user.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(chosen, 503u);
    EXPECT_TRUE(placed);
    EXPECT_TRUE(same);
    EXPECT_EQ(menus.any(), nullptr);
    DestroyMenu(menu);
    DestroyWindow(owner.hwnd);
}

TEST(PopupTest, AGreyItemIsNotChosenAndAClickElsewhereDismisses) {
    TestWindow owner = makeWindow("菜单", 100, 100, 500, 400);
    ASSERT_NE(shownAs(owner.hwnd), 0u);
    // Emptied once the owner is shown, so the zero counts below cover only what happens from the
    // menu on.
    received().clear();
    HMENU menu = testMenu();
    ClassWatch menus(kMenuClass);
    std::atomic<bool> found{false};
    std::thread user([&] {
        HWND m = awaitShown(menus);
        if (!(found = m != nullptr))
            return;
        RECT rc{};
        GetClientRect(m, &rc);
        // The click on the grey item must leave the menu open; the second, over the owner and
        // clear of the menu, is the one that closes it.
        clickAt(m, POINT{rc.right / 2, kDeleteY});
        clickAt(owner.hwnd, POINT{450, 350});
    });
    // Posted as a command (no TPM_RETURNCMD): nothing comes.
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 220, 180, 0, owner.hwnd, nullptr));
    user.join();
    ASSERT_TRUE(found);
    // A posted command could still be waiting in the queue; it is handled first, so that a count
    // of 0 means that none was sent.
    vplat::pumpUntilIdle();
    EXPECT_EQ(countOf(WM_COMMAND, owner.hwnd), 0u);
    // The click that dismissed the menu went nowhere else.
    EXPECT_EQ(countOf(WM_LBUTTONDOWN, owner.hwnd), 0u);
    DestroyMenu(menu);
    DestroyWindow(owner.hwnd);
}

TEST(PopupTest, AMessageBoxOverItsOwnerAnswersWithTheButtonClicked) {
    TestWindow owner = makeWindow("主窗口", 100, 100, 600, 400);
    const unsigned long ownerXid = shownAs(owner.hwnd);
    ASSERT_NE(ownerXid, 0u);
    ClassWatch boxes(kBoxClass);
    std::atomic<bool> found{false}, same{false}, transient{false}, ownerOff{false};
    std::string title;
    std::thread user([&] {
        HWND b = awaitShown(boxes);
        if (!(found = b != nullptr))
            return;
        const unsigned long xid = vplat::display::xWindowForTesting(b);
        // These are read while the box is open: the owner is switched on again by the time
        // MessageBoxA returns.
        title = property(xid, "_NET_WM_NAME");
        transient = transientFor(xid) == ownerXid;
        ownerOff = !IsWindowEnabled(owner.hwnd);
        same = showsItsPixels(b);
        // Two buttons of 75 with 8 between, centred, 16 above the bottom.
        RECT rc{};
        GetClientRect(b, &rc);
        // The row is 158 wide. In a client 300 wide it starts at 71, so the second button starts
        // at 154 and the click falls at 191, near its middle.
        const int row = 2 * 75 + 8;
        clickAt(b, POINT{(rc.right - row) / 2 + 75 + 8 + 37, rc.bottom - 16 - 11});
    });
    const int answer = MessageBoxA(owner.hwnd, "删除这份传真？\n删除后不能恢复。", "确认",
                                   MB_YESNO | MB_ICONQUESTION);
    user.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(answer, IDNO);
    // _NET_WM_NAME holds UTF-8, so the title is compared with a u8 literal and not with the bytes
    // passed to MessageBoxA.
    EXPECT_EQ(title, reinterpret_cast<const char*>(u8"确认"));
    EXPECT_TRUE(transient);
    EXPECT_TRUE(ownerOff);
    EXPECT_TRUE(same);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    EXPECT_EQ(boxes.any(), nullptr);
    DestroyWindow(owner.hwnd);
}

}  // namespace
