/*
 * Runs a modal dialog to check that a drop-down list box whose template height is 80 units shows
 * up one line tall, so that a check box at y 30, inside the template's span from 10 to 90, can
 * still be clicked.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_COMBOS = 9401;
constexpr int IDC_DROPDOWN = 1001;
constexpr int IDC_SIMPLE = 1002;
constexpr int IDC_BELOW = 1003;

int heightOf(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r.bottom - r.top;
}

TEST(ComboHeightTest, ADropDownIsOneLineTallAndTheControlBelowItStaysReachable) {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_COMBOS;
    t.caption = "Combos";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    t.cx = 200;
    t.cy = 120;
    t.items = {
        // The template's height is the dropped list's.
        {"ComboBox", IDC_DROPDOWN, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 100, 80},
        {"ComboBox", IDC_SIMPLE, "", CBS_SIMPLE | WS_TABSTOP, 120, 10, 70, 80},
        {"Button", IDC_BELOW, "下面", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 30, 60, 12},
    };
    vplat::mfc::registerDialog(t);
    vplat::TestDriver driver;
    CDialog dialog(IDD_COMBOS);
    // The handler is set before DoModal, which returns only once EndDialog has been called.
    driver.onModalDialog([&](CWnd*) {
        HWND dropDown = ::GetDlgItem(dialog.m_hWnd, IDC_DROPDOWN);
        HWND simple = ::GetDlgItem(dialog.m_hWnd, IDC_SIMPLE);
        // Both boxes have the same template height, so the simple one, whose list stays open,
        // gives the full height to compare with.
        EXPECT_LT(heightOf(dropDown), heightOf(simple) / 3);
        EXPECT_GT(heightOf(dropDown), 10);
        HWND below = ::GetDlgItem(dialog.m_hWnd, IDC_BELOW);
        driver.click(below);
        EXPECT_EQ(vplat::TestDriver::info(below).checked, 1);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
