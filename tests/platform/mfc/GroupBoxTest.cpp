#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Mfc.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/user/Observer.h"

namespace {

constexpr UINT IDD_GROUPED = 9501;
constexpr int IDC_GROUP = 1001;
constexpr int IDC_INSIDE = 1002;

// White pixels of the window as the screen shows it: the edit inside the
// group box is white, the group box itself is not.
int whitePixels(HWND hwnd) {
    ::UpdateWindow(hwnd);
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    std::vector<uint32_t> pixels(static_cast<size_t>(rc.right * rc.bottom));
    EXPECT_TRUE(vplat::composeWindow(hwnd, rc, pixels.data(), rc.right));
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) == 0xFFFFFF;
    return n;
}

TEST(GroupBoxTest, WhatAGroupBoxFramesShowsWhateverTheTemplateOrder) {
    vplat::mfc::DialogTemplate t;
    t.id = IDD_GROUPED;
    t.caption = "Group";
    t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    t.cx = 160;
    t.cy = 80;
    // The group box first: the top of the z-order.
    t.items = {{"Button", IDC_GROUP, "组", BS_GROUPBOX, 5, 5, 150, 60},
               {"Edit", IDC_INSIDE, "", ES_AUTOHSCROLL | WS_BORDER, 20, 25, 100, 12}};
    vplat::mfc::registerDialog(t);
    vplat::TestDriver driver;
    CDialog dialog(IDD_GROUPED);
    driver.onModalDialog([&](CWnd*) {
        RECT edit{};
        ::GetClientRect(::GetDlgItem(dialog.m_hWnd, IDC_INSIDE), &edit);
        EXPECT_GE(whitePixels(dialog.m_hWnd), edit.right * edit.bottom / 2);
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
