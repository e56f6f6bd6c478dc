/*
 * Checks that a modal dialog keeps clicks from its owner while it runs and gives the owner back
 * afterwards. DoModal holds the test's thread, so a second thread waits for the dialog, inspects
 * its window on the display and clicks first the owner's button, then OK. What it finds is passed
 * back in atomics and judged after the join. A last click on the same owner's button shows that it
 * works again.
 */
#include <atomic>
#include <thread>

#include "platform/mfc/Mfc.h"
#include "tests/platform/display/DisplayFixture.h"

using namespace displaytest;

namespace {

constexpr UINT IDD_ASK = 9101;

class AskDialog : public CDialog {
  public:
    // Registers the template under the dialog's id here, so it is in place before DoModal is
    // called.
    explicit AskDialog(CWnd* owner) : CDialog(IDD_ASK, owner) {
        vplat::mfc::DialogTemplate t;
        t.id = IDD_ASK;
        t.caption = "询问";
        t.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        t.cx = 120;
        t.cy = 50;
        t.items = {{"Button", IDOK, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 35, 20, 50, 14}};
        vplat::mfc::registerDialog(t);
    }
    BOOL OnInitDialog() override {
        // Away from the owner's button, which the test clicks meanwhile.
        ::SetWindowPos(m_hWnd, nullptr, 800, 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Published only after the move, so a thread that sees the handle measures the dialog at
        // its new place. It is not yet on the screen at this point, which is why the other thread
        // also waits for that.
        shown = m_hWnd;
        return CDialog::OnInitDialog();
    }
    std::atomic<HWND> shown{nullptr};
};

bool clickOn(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const auto p = at(hwnd, POINT{rc.right / 2, rc.bottom / 2});
    return xdo({"mousemove", "--sync", p[0], p[1], "click", "1"});
}

TEST(ModalTest, ModalDialogTakesTheOwnersInputUntilItCloses) {
    received().clear();
    TestWindow owner = makeWindow("主窗口", 400, 300, 700, 500);
    ASSERT_NE(shownAs(owner.hwnd), 0u);
    AskDialog dlg(CWnd::FromHandle(owner.hwnd));
    std::atomic<bool> overlapped{false};
    std::atomic<bool> markedModal{false};
    std::thread user([&] {
        HWND d = nullptr;
        // Stops at the first handle that is not null, or after 2000 pauses of 2 ms, about 4
        // seconds.
        for (int i = 0; i < 2000 && !(d = dlg.shown.load()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        unsigned long xid = 0;
        // Goes on until the dialog has an X window and that window is viewable; the properties and
        // clicks below need both.
        for (int i = 0; i < 2000 && (!(xid = vplat::display::xWindowForTesting(d)) ||
                                     mapState(xid) != MapState::Viewable);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        RECT a{};
        RECT b{};
        RECT both{};
        GetWindowRect(d, &a);
        GetWindowRect(owner.button, &b);
        // Were the dialog over the owner's button, the click meant for the owner would land on the
        // dialog and prove nothing.
        overlapped = IntersectRect(&both, &a, &b);
        // Xlib hands out atoms in a property as an array of longs, so the atom is searched for as
        // the bytes of an unsigned long.
        const unsigned long modal = atom("_NET_WM_STATE_MODAL");
        markedModal = property(xid, "_NET_WM_STATE")
                          .find(std::string(reinterpret_cast<const char*>(&modal), sizeof modal)) !=
                      std::string::npos;
        EXPECT_EQ(transientFor(xid), vplat::display::xWindowForTesting(owner.hwnd));
        // The owner's button first: the dialog's OK, clicked after, closes
        // the loop only once the owner's click has been dealt with.
        clickOn(owner.button);
        clickOn(GetDlgItem(d, IDOK));
    });
    // Returns once the other thread has clicked OK, which ends the dialog with that button's id.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    user.join();
    ASSERT_FALSE(overlapped) << "the dialog covers the owner's button";
    EXPECT_TRUE(markedModal);
    // The click made while the dialog was open left no command behind, neither then nor late.
    EXPECT_EQ(countOf(WM_COMMAND, owner.hwnd), 0u);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
    // The same click now gives the first and only command, so the silence before was due to the
    // dialog.
    ASSERT_TRUE(clickOn(owner.button));
    EXPECT_TRUE(settle([&] { return countOf(WM_COMMAND, owner.hwnd) == 1; }));
    DestroyWindow(owner.hwnd);
}

}  // namespace
