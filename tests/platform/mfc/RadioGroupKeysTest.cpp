/*
 * Drives a modal dialog of radio buttons with simulated clicks and arrow keys, then checks where
 * the focus, the check marks and the click notifications end up. The dialog registers its own
 * template while it is constructed, so nothing else has to be set up before DoModal. The checks
 * run in the callback given to onModalDialog, which has to be in place first because DoModal
 * returns only once that callback ends the dialog.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_RADIOS = 9201;
constexpr int IDC_FIRST = 1001;
constexpr int IDC_SECOND = 1002;
constexpr int IDC_THIRD = 1003;
constexpr int IDC_OTHER = 1004;
constexpr int IDC_EDIT = 1005;

class RadioDialog : public CDialog {
  public:
    RadioDialog() : CDialog(IDD_RADIOS) {
        vplat::mfc::DialogTemplate t;
        t.id = IDD_RADIOS;
        t.caption = "Radios";
        t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
        t.cx = 200;
        t.cy = 100;
        // Order and WS_GROUP decide the groups: each runs from one control with the style up to
        // the next. The first three radios form one group, IDC_OTHER starts a second, and the
        // edit's own WS_GROUP ends that one.
        t.items = {
            {"Button", IDC_FIRST, "一", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 50, 12},
            {"Button", IDC_SECOND, "二", BS_AUTORADIOBUTTON, 10, 24, 50, 12},
            {"Button", IDC_THIRD, "三", BS_AUTORADIOBUTTON | WS_DISABLED, 10, 38, 50, 12},
            {"Button", IDC_OTHER, "四", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 52, 50, 12},
            {"Edit", IDC_EDIT, "ab", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 70, 10, 60, 12},
        };
        vplat::mfc::registerDialog(t);
    }
    int clicks = 0;
    void OnSecond() { ++clicks; }
    HWND item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RadioDialog, CDialog)
ON_BN_CLICKED(IDC_SECOND, OnSecond)
END_MESSAGE_MAP()

TEST(RadioGroupKeysTest, ArrowsMoveWithinTheGroupAndCheckTheRadioReached) {
    vplat::TestDriver driver;
    RadioDialog dialog;
    driver.onModalDialog([&](CWnd*) {
        driver.click(dialog.item(IDC_FIRST));
        driver.pressKey(dialog.item(IDC_FIRST), VK_DOWN);
        EXPECT_EQ(::GetFocus(), dialog.item(IDC_SECOND));
        EXPECT_EQ(vplat::TestDriver::info(dialog.item(IDC_SECOND)).checked, 1);
        EXPECT_EQ(vplat::TestDriver::info(dialog.item(IDC_FIRST)).checked, 0);
        // The arrow key alone raised BN_CLICKED here, as the mouse has only touched the first
        // radio.
        EXPECT_EQ(dialog.clicks, 1);
        // The disabled one is passed over and the group wraps, never into
        // the next group.
        driver.pressKey(dialog.item(IDC_SECOND), VK_RIGHT);
        EXPECT_EQ(::GetFocus(), dialog.item(IDC_FIRST));
        EXPECT_EQ(vplat::TestDriver::info(dialog.item(IDC_OTHER)).checked, 0);
        // Going up from the first wraps backwards, again past the disabled third.
        driver.pressKey(dialog.item(IDC_FIRST), VK_UP);
        EXPECT_EQ(::GetFocus(), dialog.item(IDC_SECOND));
        // An edit keeps its arrows.
        driver.click(dialog.item(IDC_EDIT));
        driver.pressKey(dialog.item(IDC_EDIT), VK_LEFT);
        EXPECT_EQ(::GetFocus(), dialog.item(IDC_EDIT));
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
