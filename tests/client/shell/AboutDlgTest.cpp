/*
 * Runs the about box modally and checks its text, its click counter and its remembered placement.
 * run() hands the driver a step before DoModal() blocks; the step reads or clicks the controls
 * while the box is up, and OK then closes it. Texts are copied into variables of the test inside
 * the step, because the controls no longer exist once DoModal() has returned.
 */
#include "client/shell/AboutDlg.h"
#include "client/shell/SysConfig.h"
#include "tests/client/shell/WindowFixture.h"

namespace {

class AboutDlgTest : public WindowFixture {
  protected:
    static std::string text(CDialog& dlg, int id) {
        return vplat::TestDriver::info(::GetDlgItem(dlg.m_hWnd, id)).text;
    }
    // Runs the about box with one step and returns its result.
    int run(CAboutDlg& dlg, std::function<void()> step) {
        // The callback must be registered before DoModal(), which does not return until the box
        // closes. OK is clicked only if the step has left the box open.
        driver->onModalDialog([&, step](CWnd*) {
            step();
            if (dlg.m_hWnd && ::IsWindowVisible(dlg.m_hWnd))
                driver->click(::GetDlgItem(dlg.m_hWnd, IDOK));
        });
        return dlg.DoModal();
    }
    // 0 when the box shows the vesk edition line and the configured logo.
    int runVeskBox() {
        // Reads the config.xml that the test has already written. A failed load gives 1 even if
        // the texts happen to match.
        const bool loaded =
            SysConfig::getInstance()->loadFile(temp.file("config.xml").c_str()) == 1;
        CAboutDlg dlg;
        std::string edition, logo;
        run(dlg, [&] {
            edition = text(dlg, IDC_ABOUT_EDITION);
            logo = text(dlg, IDC_ABOUT_LOGO);
        });
        return loaded && edition == CAboutDlg::kVeskEdition && logo == "Logo" ? 0 : 1;
    }
};

TEST_F(AboutDlgTest, ShowsTheLinesOfAboutTxtInOrder) {
    // The three lines end differently: with a carriage return and line feed, with a line feed, and
    // with nothing. That is why the last line below has only the box's own break.
    temp.write("about.txt", "第一行\r\nsecond\nthird");
    CAboutDlg dlg;
    std::string shown;
    EXPECT_EQ(run(dlg, [&] { shown = text(dlg, IDC_ABOUT_TEXT); }), IDOK);
    // Each line as read (text mode), then a line break of the box.
    EXPECT_EQ(shown, "第一行\n\r\nsecond\n\r\nthird\r\n");
    EXPECT_EQ(dlg.m_strAbout, shown);
}

TEST_F(AboutDlgTest, AMissingAboutTxtLeavesTheTextBoxEmpty) {
    CAboutDlg dlg;
    std::string shown = "x", logo, edition, caption;
    run(dlg, [&] {
        shown = text(dlg, IDC_ABOUT_TEXT);
        logo = text(dlg, IDC_ABOUT_LOGO);
        edition = text(dlg, IDC_ABOUT_EDITION);
        caption = vplat::TestDriver::info(dlg.m_hWnd).text;
    });
    EXPECT_EQ(shown, "");
    // The logo and edition lines do not depend on about.txt, so they are filled in even when it is
    // missing.
    EXPECT_EQ(logo, SysConfig::getInstance()->getLogo());
    EXPECT_EQ(edition, CAboutDlg::kDefaultEdition);
    EXPECT_EQ(caption, "关于 Velmora");
    EXPECT_TRUE(driver->messageBoxes().empty());
}

TEST_F(AboutDlgTest, TheEleventhClickOnThePictureAndEveryLaterOneShowTheCredits) {
    CAboutDlg dlg;
    run(dlg, [&] {
        HWND picture = ::GetDlgItem(dlg.m_hWnd, IDC_ABOUT_PICTURE);
        for (int i = 0; i < 10; ++i) driver->click(picture);
        EXPECT_TRUE(driver->messageBoxes().empty());
        EXPECT_EQ(dlg.m_nClickCount, 10);
        // The answer is queued before the click because the message box is modal and would
        // otherwise hold up the click.
        driver->answerMessageBox(IDOK, "Velmora");
        driver->click(picture);
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        driver->answerMessageBox(IDOK);
        driver->click(picture);
        EXPECT_EQ(driver->messageBoxes().size(), 2u);
    });
    // Ten silent clicks and two that showed the credits: the count goes on after the eleventh and
    // does not start over.
    EXPECT_EQ(dlg.m_nClickCount, 12);
}

TEST_F(AboutDlgTest, RightDoubleClicksCountWithThePictureClicks) {
    CAboutDlg dlg;
    run(dlg, [&] {
        HWND picture = ::GetDlgItem(dlg.m_hWnd, IDC_ABOUT_PICTURE);
        for (int i = 0; i < 5; ++i) driver->click(picture);
        RECT rc{};
        ::GetClientRect(dlg.m_hWnd, &rc);
        // On the dialog itself, away from its controls.
        const POINT free{rc.right - 3, rc.bottom - 3};
        // Five clicks and five double clicks make ten, still without a message. Each double click
        // counts as one, so the next is the eleventh.
        for (int i = 0; i < 5; ++i) driver->rightDoubleClickAt(dlg.m_hWnd, free);
        EXPECT_TRUE(driver->messageBoxes().empty());
        driver->answerMessageBox(IDOK);
        driver->rightDoubleClickAt(dlg.m_hWnd, free);
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
    });
}

TEST_F(AboutDlgTest, TheCountStartsAgainEachTimeTheBoxOpens) {
    // Twenty clicks in all, but only ten for each box. A count carried over would show the credits
    // at the first click of the second round.
    for (int round = 0; round < 2; ++round) {
        CAboutDlg dlg;
        run(dlg, [&] {
            for (int i = 0; i < 10; ++i) driver->click(::GetDlgItem(dlg.m_hWnd, IDC_ABOUT_PICTURE));
        });
    }
    EXPECT_TRUE(driver->messageBoxes().empty());
}

TEST_F(AboutDlgTest, ComesBackAtItsLastSizeAndPosition) {
    CRect first;
    {
        CAboutDlg dlg;
        run(dlg, [&] {
            dlg.MoveWindow(40, 50, 500, 420);
            dlg.GetWindowRect(&first);
        });
    }
    // MoveWindow takes a size, the rectangle holds edges: 40 + 500 is 540 and 50 + 420 is 470.
    EXPECT_EQ(first, CRect(40, 50, 540, 470));
    CRect second;
    {
        // A new dialog object, so the position can only come from what the first box stored.
        CAboutDlg dlg;
        run(dlg, [&] { dlg.GetWindowRect(&second); });
    }
    EXPECT_EQ(second, first);
    // Kept under the toolkit's name for the box.
    EXPECT_FALSE(
        app->GetProfileString(CAboutDlg::kPlacementName, vplat::mfc::kPlacementEntry).IsEmpty());
}

TEST_F(AboutDlgTest, TheVeskEditionHasItsOwnEditionLine) {
    temp.write("config.xml",
               "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Config><System><Name>VESK</Name>"
               "<UIManager><Logo>Logo</Logo></UIManager></System></Config>\n");
    // The configuration is one for the process and stays loaded: the box
    // runs in a child process, which tells by its exit code.
    EXPECT_EXIT(std::exit(runVeskBox()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
