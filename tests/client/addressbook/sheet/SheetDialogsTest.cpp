/*
 * Runs the two sheet dialogs through a test driver that plays the user. Each test registers a
 * callback with onModalDialog and then calls DoModal, which blocks until the callback has clicked
 * OK; the callback must therefore be set first. Checks inside it see the open window's controls,
 * while checks after DoModal see the dialog's members, filled from those controls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "client/addressbook/sheet/ImportAddressSelDlg.h"
#include "client/addressbook/sheet/InputSheetNameDlg.h"
#include "client/resources/Resources.h"
#include "platform/testdriver/TestDriver.h"

namespace {

using vplat::TestDriver;

class SheetDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resources::registerClientResources();
        // A new driver for each test, so the message boxes counted are those of that test.
        driver = std::make_unique<TestDriver>();
    }
    void TearDown() override { driver.reset(); }

    static HWND item(CWnd* dialog, int id) { return ::GetDlgItem(dialog->m_hWnd, id); }

    std::unique_ptr<TestDriver> driver;
};

TEST_F(SheetDialogsTest, SheetNameStartsAsSheet1) {
    CInputSheetNameDlg untouched;
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_EQ(TestDriver::info(item(d, IDC_SHEETNAME_PROMPT)).text,
                  "请输入工作表(Sheet)名称：");
        EXPECT_EQ(TestDriver::info(item(d, IDC_SHEETNAME)).text, "Sheet1");
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(untouched.DoModal(), IDOK);
    EXPECT_EQ(untouched.m_strSheetName.str(), "Sheet1");

    CInputSheetNameDlg typed;
    driver->onModalDialog([&](CWnd* d) {
        // The typed text replaces Sheet1 and isn't added to it.
        driver->type(item(d, IDC_SHEETNAME), "通讯录");
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(typed.DoModal(), IDOK);
    EXPECT_EQ(typed.m_strSheetName.str(), "通讯录");
}

TEST_F(SheetDialogsTest, ColumnsAreOfferedInOrderAndNoChoiceGivesOneAndTwo) {
    CImportAddressSelDlg dialog;
    // Set before DoModal, since the lists offer one entry for each column behind a blank one.
    dialog.m_nColumnCount = 3;
    const std::vector<std::string> offered = {"", "导入第001列", "导入第002列", "导入第003列"};
    driver->onModalDialog([&](CWnd* d) {
        EXPECT_EQ(TestDriver::info(item(d, IDC_IMPORT_NAME_COLUMN)).items, offered);
        EXPECT_EQ(TestDriver::info(item(d, IDC_IMPORT_FAX_COLUMN)).items, offered);
        EXPECT_EQ(TestDriver::info(item(d, IDC_IMPORT_FAX_PROMPT)).text, "传真号码：");
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // With nothing picked, ColumnNumber returns its second argument: 1 for the name, 2 for the fax
    // number.
    EXPECT_EQ(CImportAddressSelDlg::ColumnNumber(dialog.m_strNameColumn, 1), 1);
    EXPECT_EQ(CImportAddressSelDlg::ColumnNumber(dialog.m_strFaxColumn, 2), 2);
}

TEST_F(SheetDialogsTest, PickedColumnsAreRead) {
    CImportAddressSelDlg dialog;
    dialog.m_nColumnCount = 12;
    driver->onModalDialog([&](CWnd* d) {
        driver->pick(item(d, IDC_IMPORT_NAME_COLUMN), "导入第012列");
        // Picked by position: the blank entry is 0, so 3 is the third column.
        driver->pick(item(d, IDC_IMPORT_FAX_COLUMN), 3);
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strNameColumn.str(), "导入第012列");
    // The zeros only pad the number to three digits; 012 is read as decimal 12.
    EXPECT_EQ(CImportAddressSelDlg::ColumnNumber(dialog.m_strNameColumn, 1), 12);
    EXPECT_EQ(CImportAddressSelDlg::ColumnNumber(dialog.m_strFaxColumn, 2), 3);
}

TEST_F(SheetDialogsTest, TypedColumnOutsideTheEntriesIsRefused) {
    CImportAddressSelDlg dialog;
    dialog.m_nColumnCount = 3;
    driver->onModalDialog([&](CWnd* d) {
        // The first text isn't worded like an entry; the second is, but names column 4 of 3.
        for (const char* typed : {"第2列", "导入第004列"}) {
            driver->type(item(d, IDC_IMPORT_FAX_COLUMN), typed);
            // The answer is set before the click, because the box opens while the click is being
            // handled.
            driver->answerMessageBox(IDOK, "请从列表中选择要导入的列");
            driver->click(item(d, IDOK));
            // A refused text leaves the dialog open, so the next one can be typed into it.
            EXPECT_TRUE(::IsWindow(d->m_hWnd));
        }
        driver->type(item(d, IDC_IMPORT_FAX_COLUMN), "导入第002列");
        driver->click(item(d, IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // One box for each refused text and none for the entry accepted last.
    EXPECT_EQ(driver->messageBoxes().size(), 2u);
    EXPECT_EQ(CImportAddressSelDlg::ColumnNumber(dialog.m_strFaxColumn, 2), 2);
}

}  // namespace
