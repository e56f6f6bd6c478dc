#include <sys/wait.h>

#include <cstdio>

#include "client/addressbook/sheet/SheetFile.h"
#include "platform/win32/Gbk.h"
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

// What xlsfixture.py prints or reads, in GBK: lines of "sheet\t<name>" and
// "row\t<cell>\t...".
std::string runFixture(const std::string& args) {
    const std::string command = "/usr/bin/python3 '" XLS_FIXTURE "' " + args + " 2>&1";
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    return vplat::utf8ToGbk(out);
}

class ExcelTest : public BookFixture {
  protected:
    // A workbook written by another program from lines of the fixture's form.
    std::string workbook(const std::string& name, const std::string& lines) {
        programFolder().write(name + ".txt", vplat::gbkToUtf8(lines));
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
    EXPECT_EQ(runFixture("read '" + path + "'"),
              "sheet\t一\nrow\t姓名\t传真号码\nrow\t张三\t08981110001\nrow\t李四\t08981110002\n"
              "sheet\t二\nrow\t姓名\t传真号码\n"
              "sheet\t三\nrow\t姓名\t传真号码\nrow\t王五\t13800000003\n");
    CSheetFile sheet(vplat::systemPath(path).c_str(), "三", false);
    ASSERT_TRUE(sheet.IsOpen());
    EXPECT_EQ(sheet.ColumnCount(), 2);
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
    vplat::failFileStepForTesting(1);
    command(ID_ADDR_EXPORT_EXCEL);
    vplat::failFileStepForTesting(0);
    EXPECT_EQ(driver->messageBoxes().back().text, "文件夹<一>没有导出成功！");
}

}  // namespace
}  // namespace booktest
