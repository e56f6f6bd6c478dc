/*
 * Exports address books to Excel workbooks and imports cards from them, with a Python script as
 * the independent reader and writer. For an export, runFixture turns the finished workbook into
 * text lines to compare; for an import, workbook() has the script build the file from such lines.
 * The dialogs of an import come in a fixed order, which are the file, the sheet name, the columns
 * and the closing message, and their answers are queued before the command is sent.
 */
#include <sys/wait.h>

#include <cstdio>

#include "client/addressbook/sheet/SheetFile.h"
#include "client/resources/SheetDialogIds.h"
#include "platform/win32/Gbk.h"
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

// What xlsfixture.py prints or reads, in GBK: lines of "sheet\t<name>" and
// "row\t<cell>\t...".
std::string runFixture(const std::string& args) {
    // XLS_FIXTURE is a string literal joined in at compile time. The args reach the shell as they
    // stand, so callers quote their paths. The script's error output is merged in, to be shown if
    // the exit check below fails.
    const std::string command = "/usr/bin/python3 '" XLS_FIXTURE "' " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    // The script works in UTF-8 and the tests compare in GBK, so text is converted here on the way
    // in and in workbook() on the way out.
    return vplat::utf8ToGbk(out);
}

class ExcelTest : public BookFixture {
  protected:
    // A workbook written by another program from lines of the fixture's form.
    std::string workbook(const std::string& name, const std::string& lines) {
        programFolder().write(name + ".txt", vplat::gbkToUtf8(lines));
        // The script needs the host's path, while the file dialog is answered with the system path
        // that is returned.
        const std::string path = programFolder().file(name);
        runFixture("write '" + programFolder().file(name + ".txt") + "' '" + path + "'");
        return vplat::systemPath(path);
    }
};

TEST_F(ExcelTest, TheExportWritesASheetPerFolderThatOtherProgramsRead) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"张三\" FaxNum=\"08981110001\"") +
                         card("Name=\"李四\" FaxNum=\"08981110002\"") +
                         "</Folder><Folder Name=\"二\"/></AddressBook><AddressBook Name=\"乙\">"
                         "<Folder Name=\"三\">" +
                         card("Name=\"王五\" FaxNum=\"13800000003\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    // No ".xls" in the chosen name: it is put at the end.
    driver->answerFileDialog({vplat::systemPath(programFolder().file("export"))});
    driver->answerMessageBox(IDOK, "Excel导出成功!");
    command(ID_ADDR_EXPORT_EXCEL);
    const std::string path = programFolder().file("export.xls");
    // The folders of both books land in one workbook, in tree order, whichever folder is picked.
    // The empty folder "二" still gets a sheet with its header row, and only name and fax number
    // are exported.
    EXPECT_EQ(runFixture("read '" + path + "'"),
              "sheet\t一\nrow\t姓名\t传真号码\nrow\t张三\t08981110001\nrow\t李四\t08981110002\n"
              "sheet\t二\nrow\t姓名\t传真号码\n"
              "sheet\t三\nrow\t姓名\t传真号码\nrow\t王五\t13800000003\n");
    CSheetFile sheet(vplat::systemPath(path).c_str(), "三", false);
    ASSERT_TRUE(sheet.IsOpen());
    EXPECT_EQ(sheet.ColumnCount(), 2);
    // The header counts as a row and rows are numbered from 1, so the only card is row 2.
    EXPECT_EQ(sheet.RowCount(), 2);
    SheetRow cells;
    ASSERT_TRUE(sheet.GetRow(cells, 2));
    EXPECT_EQ(cells, (SheetRow{"王五", "13800000003"}));
}

TEST_F(ExcelTest, AFolderWhoseSheetDidNotCommitIsReported) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"张三\" FaxNum=\"08981110001\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    driver->answerFileDialog({vplat::systemPath(programFolder().file("failed.xls"))});
    driver->answerMessageBox(IDOK, "文件夹<一>没有导出成功！");
    // Armed only now, so that the file steps of writing the book and opening the window are not
    // the ones that fail.
    vplat::failFileStepForTesting(1);
    command(ID_ADDR_EXPORT_EXCEL);
    vplat::failFileStepForTesting(0);
    // The report is the last box shown, so no success message follows it.
    EXPECT_EQ(driver->messageBoxes().back().text, "文件夹<一>没有导出成功！");
}

struct WorkbookCase {
    const char* name;
    std::string lines;       // the workbook, in the fixture's form
    const char* sheet;       // typed into the sheet name dialog
    const char* nameColumn;  // chosen entries; "" for none
    const char* faxColumn;
    std::vector<std::pair<std::string, std::string>> cards;  // name, number
};

class WorkbookImports : public ExcelTest, public ::testing::WithParamInterface<WorkbookCase> {};

TEST_P(WorkbookImports, GiveTheirCards) {
    const WorkbookCase& c = GetParam();
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\"/></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    driver->answerFileDialog({workbook("in.xls", c.lines)});
    // The two handlers are played in the order they are set: this one types the sheet name, the
    // next one chooses the columns.
    driver->onModalDialog([&, this](CWnd* d) {
        driver->type(::GetDlgItem(d->m_hWnd, IDC_SHEETNAME), c.sheet);
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
    });
    driver->onModalDialog([&, this](CWnd* d) {
        // An empty string leaves the list as the dialog set it up; the first case depends on this
        // and gets its columns without a choice.
        if (*c.nameColumn)
            driver->pick(::GetDlgItem(d->m_hWnd, IDC_IMPORT_NAME_COLUMN), c.nameColumn);
        if (*c.faxColumn)
            driver->pick(::GetDlgItem(d->m_hWnd, IDC_IMPORT_FAX_COLUMN), c.faxColumn);
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
    });
    driver->answerMessageBox(IDOK, "导入成功！");
    // Starts the count after the workbook has been made, so that it covers the import alone.
    vplat::failFileStepForTesting(0);
    command(ID_ADDR_IMPORT_EXCEL);
    EXPECT_EQ(vplat::fileStepsForTesting(), 5);  // one save
    std::vector<std::pair<std::string, std::string>> cards;
    for (const auto& card : cardsOnDisk(0, 0))
        cards.emplace_back(card.attribute("Name"), card.attribute("FaxNum"));
    EXPECT_EQ(cards, c.cards);
}

// In the first case "#n:13812345678" arrives as plain digits and "13800001111.50" loses everything
// from the point on. "123", "abc1234" and the row without a number give no card, while the seven
// digits "0898123" do. In the second case the entries count columns from 1, so 003 is "名字" and 001
// is "号码".
INSTANTIATE_TEST_SUITE_P(
    Files, WorkbookImports,
    ::testing::Values(
        WorkbookCase{
            "NumberCellsAndATextHeader",
            "sheet\t名单\nrow\t姓名\t传真\nrow\t张三\t#n:13812345678\nrow\t李四\t0898123\n"
            "row\t王五\t#n:123\nrow\t赵六\tabc1234\nrow\t孙七\nrow\t周八\t13800001111.50\n",
            "名单",
            "",
            "",
            {{"张三", "13812345678"}, {"李四", "0898123"}, {"周八", "13800001111"}}},
        WorkbookCase{"ChosenColumns",
                     "sheet\tSheet1\nrow\t号码\t备注\t名字\nrow\t08981234567\tx\t吴九\n",
                     "Sheet1",
                     "导入第003列",
                     "导入第001列",
                     {{"吴九", "08981234567"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The workbook has only "Sheet1", so the import stops after the sheet name; that is why no handler
// is set for the column dialog.
TEST_F(ExcelTest, AnImportFromAMissingSheetIsRefused) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\"/></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    driver->answerFileDialog({workbook("other.xls", "sheet\tSheet1\nrow\ta\tb\n")});
    driver->onModalDialog([this](CWnd* d) {
        driver->type(::GetDlgItem(d->m_hWnd, IDC_SHEETNAME), "没有");
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
    });
    driver->answerMessageBox(IDOK, "Excel文件没有发现该Sheet表，Sheet名称错误！");
    command(ID_ADDR_IMPORT_EXCEL);
    EXPECT_TRUE(cardsOnDisk(0, 0).empty());
}

}  // namespace
}  // namespace booktest
