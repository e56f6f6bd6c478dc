/*
 * Enlarges a modal, resizable property sheet by 100 by 40 pixels and checks how its contents take
 * up the difference: the OK button moves by all of it, the page grows by all of it, and the edit
 * on the page only stretches to the right. Rectangles are read in screen coordinates before and
 * after, and only their differences are compared, so the test does not depend on the initial
 * layout. The callback has to be set before DoModal, which its click on Cancel brings to an end.
 */
#include <gtest/gtest.h>

#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizePropertySheet.h"
#include "platform/testdriver/TestDriver.h"

namespace {

constexpr UINT IDD_RESIZE_PAGE = 9301;
constexpr int IDC_WIDE = 1001;

class WidePage : public CXTResizePropertyPage {
  public:
    WidePage() : CXTResizePropertyPage(IDD_RESIZE_PAGE) {
        vplat::mfc::DialogTemplate t;
        t.id = IDD_RESIZE_PAGE;
        t.caption = "页";
        t.style = WS_CHILD | DS_CONTROL;
        t.cx = 150;
        t.cy = 80;
        t.items = {{"Edit", IDC_WIDE, "", ES_AUTOHSCROLL | WS_TABSTOP, 10, 10, 100, 12}};
        vplat::mfc::registerDialog(t);
    }
    BOOL OnInitDialog() override {
        CXTResizePropertyPage::OnInitDialog();
        // The first anchor holds the edit's top left corner and the second ties its bottom right
        // corner to the page's top right. A page 100 wider thus makes the edit 100 wider, while
        // its left edge and its height stay. The base call comes first.
        SetResize(IDC_WIDE, SZ_TOP_LEFT, SZ_TOP_RIGHT);
        return TRUE;
    }
};

RECT rectOf(HWND h) {
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

TEST(ResizePropertySheetTest, GrowingTheSheetFitsThePageAndKeepsTheButtonsInTheCorner) {
    vplat::TestDriver driver;
    WidePage page;
    CXTResizePropertySheet sheet("可调");
    sheet.AddPage(&page);
    driver.onModalDialog([&](CWnd*) {
        EXPECT_TRUE(::GetWindowLongA(sheet.m_hWnd, GWL_STYLE) & WS_THICKFRAME);
        HWND ok = ::GetDlgItem(sheet.m_hWnd, IDOK);
        // This is the sheet's only page and so the active one, which is why its window already
        // exists.
        HWND field = ::GetDlgItem(page.m_hWnd, IDC_WIDE);
        const RECT sheetBefore = rectOf(sheet.m_hWnd);
        const RECT okBefore = rectOf(ok);
        const RECT pageBefore = rectOf(page.m_hWnd);
        const RECT fieldBefore = rectOf(field);
        ::MoveWindow(sheet.m_hWnd, sheetBefore.left, sheetBefore.top,
                     sheetBefore.right - sheetBefore.left + 100,
                     sheetBefore.bottom - sheetBefore.top + 40, TRUE);
        // Lets messages left by the resize be handled before anything is measured.
        driver.pump();
        const RECT okAfter = rectOf(ok);
        EXPECT_EQ(okAfter.left - okBefore.left, 100);
        EXPECT_EQ(okAfter.top - okBefore.top, 40);
        EXPECT_EQ((rectOf(page.m_hWnd).right - pageBefore.right), 100);
        EXPECT_EQ((rectOf(page.m_hWnd).bottom - pageBefore.bottom), 40);
        EXPECT_EQ(rectOf(field).right - fieldBefore.right, 100);
        EXPECT_EQ(rectOf(field).left, fieldBefore.left);
        driver.click(::GetDlgItem(sheet.m_hWnd, IDCANCEL));
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

}  // namespace
