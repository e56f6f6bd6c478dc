/*
 * Drives the compose window's menus and attachment list with simulated input. A test opens the
 * window, fills the bar, queues the answer for a popup or modal sheet, and only then triggers it.
 * The result is read back from the bar's file list, the page view or the sheet's own controls.
 */
#include "client/mailbox/editor/FaxView.h"
#include "platform/mfc/CustomizeSheet.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

using MenusTest = ComposeFixture;

TEST_F(MenusTest, TheAttachmentListsPopupDeletesTheSelectedAttachment) {
    openWindow();
    bar().AddAttachFile("Z:\\a\\one.tif", 0);
    bar().AddAttachFile("Z:\\a\\two.tif", 1);
    HWND list = bar().attachList().GetSafeHwnd();
    // The right click selects the first attachment, below the list's header.
    driver->choosePopupMenuItem(ID_ATTACH_DELETE);
    ASSERT_TRUE(driver->rightClickAt(list, POINT{5, 25}));
    driver->pump();
    EXPECT_EQ(driver->popupMenusShown(), 1);
    ASSERT_EQ(bar().getFileCount(), 1);
    // The survivor is the second file, so the row under the click was deleted and not merely the
    // last one.
    EXPECT_EQ(bar().GetAttachFiles()[0].path, "Z:\\a\\two.tif");
}

TEST_F(MenusTest, ADoubleClickOnAnAttachmentOpensItInThePageView) {
    openWindow();
    const std::string page = pageFile("一页.tif");
    bar().AddAttachFile(page.c_str(), 0);
    auto* view = dynamic_cast<CFaxView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    HWND list = bar().attachList().GetSafeHwnd();
    // Below the only row: the first click leaves nothing selected.
    ASSERT_TRUE(driver->doubleClickAt(list, POINT{5, 37}));
    // Without a file the view reports -1, not 0.
    EXPECT_EQ(view->Pages().PageCount(), -1);
    EXPECT_EQ(view->WorkingImage(), nullptr);
    ASSERT_TRUE(driver->doubleClickAt(list, POINT{5, 25}));
    EXPECT_EQ(view->Pages().Path(), page);
    EXPECT_EQ(view->Pages().PageCount(), 1);
    EXPECT_NE(view->WorkingImage(), nullptr);
}

TEST_F(MenusTest, TheCustomizeSheetListsTheWindowsMenus) {
    openWindow();
    std::vector<std::string> categories;
    // Runs while the sheet is up. The items must be copied out before Cancel ends the sheet, as
    // its controls are gone once the command below returns.
    driver->onModalDialog([&](CWnd* sheet) {
        CWnd* page = static_cast<CPropertySheet*>(sheet)->GetActivePage();
        categories = vplat::TestDriver::info(page->GetDlgItem(XTP_IDC_CATEGORIES)->m_hWnd).items;
        driver->click(sheet->GetDlgItem(IDCANCEL)->m_hWnd);
    });
    command(XTP_ID_CUSTOMIZE);
    EXPECT_EQ(categories,
              (std::vector<std::string>{"传真(F)", "编辑(E)", "查看(V)", "添加(A)", "电子印章(E)",
                                        "All Commands", "Built-in Menus", "New Menu"}));
}

}  // namespace
}  // namespace composetest
