/*
 * Drives the notice dialog's link label with simulated mouse moves and clicks and checks its
 * colours, underline, cursor and mouse capture. The dialog is created modeless for each test, so
 * the test body itself can move the mouse between checks. Colours are verified twice, through the
 * label's getters and by counting pixels on its window.
 */
#include "client/resources/ResourceIds.h"
#include "client/shell/GDNotifyDlg.h"
#include "client/shell/LabelEx.h"
#include "tests/client/shell/WindowFixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class LabelExTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Creating the dialog also attaches m_linkLabel to its window, so the handle can be read
        // only from here on.
        ASSERT_TRUE(dlg.Create(IDD_GDNOTIFY));
        dlg.ShowWindow(SW_SHOW);
        label = dlg.m_linkLabel.m_hWnd;
        ASSERT_NE(label, nullptr);
        // Lets waiting messages, painting among them, be handled before a test counts pixels.
        driver->pump();
    }
    void TearDown() override {
        // The dialog goes before the base fixture takes down what its window runs on.
        dlg.DestroyWindow();
        WindowFixture::TearDown();
    }
    POINT middleOfLabel() const {
        RECT rc{};
        ::GetClientRect(label, &rc);
        return POINT{rc.right / 4, rc.bottom / 2};
    }
    CGDNotifyDlg dlg;
    HWND label = nullptr;
};

TEST_F(LabelExTest, GetsTheNotifyStyleAndTheParentsFont) {
    // Without SS_NOTIFY a static control does not tell its parent about clicks.
    EXPECT_TRUE(::GetWindowLongA(label, GWL_STYLE) & SS_NOTIFY);
    EXPECT_EQ(::SendMessageA(label, WM_GETFONT, 0, 0),
              ::SendMessageA(dlg.m_hWnd, WM_GETFONT, 0, 0));
    // A COLORREF holds red in its lowest byte, so 255 is pure red and 0xFF0000 is pure blue.
    EXPECT_EQ(dlg.m_linkLabel.GetTextColor(), 255u);
    EXPECT_TRUE(dlg.m_linkLabel.HasUnderline());
    EXPECT_EQ(dlg.m_linkLabel.GetUnderlineColor(), 0xFF0000u);
}

TEST_F(LabelExTest, TurnsBlueWithTheHandCursorWhileHoveredAndRedAgainAfter) {
    EXPECT_GT(countPixels(label, kRed), 0);
    driver->moveMouse(label, middleOfLabel());
    EXPECT_TRUE(dlg.m_linkLabel.IsHovering());
    // Holding the capture is how the label learns that the mouse has left it, since moves outside
    // its area are then still sent to it.
    EXPECT_EQ(::GetCapture(), label);
    EXPECT_EQ(::GetCursor(), vplat::mfc::loadCursorResource(IDC_HAND_CURSOR));
    ASSERT_NE(::GetCursor(), nullptr);
    EXPECT_EQ(dlg.m_linkLabel.GetTextColor(), kBlue);
    EXPECT_EQ(countPixels(label, kRed), 0);
    const int blueWhileHovered = countPixels(label, kBlue);

    // Off the label: the capture brings the move to it, outside its area.
    RECT rc{};
    ::GetClientRect(dlg.m_hWnd, &rc);
    driver->moveMouse(dlg.m_hWnd, POINT{rc.right - 5, 5});
    EXPECT_FALSE(dlg.m_linkLabel.IsHovering());
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(dlg.m_linkLabel.GetTextColor(), kRed);
    EXPECT_GT(countPixels(label, kRed), 0);
    // The count falls but not to zero: the text is red again while the underline stays blue.
    EXPECT_LT(countPixels(label, kBlue), blueWhileHovered);
}

TEST_F(LabelExTest, AnEmptyLabelDrawsNothing) {
    ::SetWindowTextA(label, "");
    ::RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // An empty text has no width, so not even the underline may appear.
    EXPECT_EQ(countPixels(label, kRed), 0);
    EXPECT_EQ(countPixels(label, kBlue), 0);
    // With text the underline is there in blue.
    ::SetWindowTextA(label, "链接");
    ::RedrawWindow(label, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_GT(countPixels(label, kBlue), 0);
}

// The flag flips with each press and does not hold back the action: after two clicks it is clear
// again, yet the page was opened twice.
TEST_F(LabelExTest, EachPressTogglesTheClickedFlagAndTellsTheParent) {
    EXPECT_FALSE(dlg.m_linkLabel.IsClicked());
    int opened = 0;
    auto old = vplat::setShellSpawnerForTesting([&](const std::vector<std::string>&) {
        ++opened;
        return true;
    });
    driver->click(label);
    EXPECT_TRUE(dlg.m_linkLabel.IsClicked());
    driver->click(label);
    EXPECT_FALSE(dlg.m_linkLabel.IsClicked());
    EXPECT_EQ(opened, 2);
    vplat::setShellSpawnerForTesting(old);
}

TEST_F(LabelExTest, HoverUnderlineShowsTheLineOnlyWhileHovered) {
    CLabelEx& l = dlg.m_linkLabel;
    l.SetHoverUnderline(TRUE);
    // With the hover colour off, the text stays red under the mouse, so the underline is the one
    // thing that changes.
    l.SetHoverColor(FALSE);
    EXPECT_FALSE(l.HasUnderline());
    driver->moveMouse(label, middleOfLabel());
    EXPECT_TRUE(l.HasUnderline());
    EXPECT_EQ(l.GetTextColor(), kRed);
    RECT rc{};
    ::GetClientRect(dlg.m_hWnd, &rc);
    driver->moveMouse(dlg.m_hWnd, POINT{rc.right - 5, 5});
    EXPECT_FALSE(l.HasUnderline());
}

}  // namespace
