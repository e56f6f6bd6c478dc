/*
 * Drives CSheetFile against a book.xls in a temporary folder: rows go in through one object and
 * are checked through another object, through an xlrd probe or as raw file bytes. exportFolder
 * gives many of the tests their starting workbook, and allRows reads a sheet back for comparison.
 * Cell text is GBK on both sides of CSheetFile, so expectations for the probe are converted to
 * UTF-8 first. Edits made after HoldChanges wait for WriteBack, so the tests on refused writes
 * compare the file's bytes before and after.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/addressbook/sheet/SheetFile.h"
#include "platform/sheet/Workbook.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "tests/platform/sheet/XlsProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using vplat::gbkToUtf8;

struct Card {
    std::string name;
    std::string fax;
};

// As the address book exports one folder: a transaction, the header, one
// row a card, the commit.
bool exportFolder(const std::string& file, const char* folder, const std::vector<Card>& cards,
                  std::string* headerError = nullptr) {
    // With false as the last argument no backup sheet is added; the import tests pass true and see
    // one.
    CSheetFile sheet(file.c_str(), folder, false);
    sheet.HoldChanges();
    // A refused header does not end the export. On a sheet that already has one the message goes
    // to the caller and the cards are still appended, which is how a folder can be exported twice.
    if (!sheet.SetHeaderRow({"姓名", "传真号码"}, false) && headerError)
        *headerError = sheet.GetLastError();
    for (const Card& c : cards) {
        // Row number 0 with false appends after the last row. A failed row returns before
        // WriteBack, so the held changes are not committed.
        if (!sheet.PutRow({c.name, c.fax}, 0, false))
            return false;
    }
    return sheet.WriteBack();
}

std::vector<SheetRow> allRows(CSheetFile& sheet) {
    std::vector<SheetRow> rows;
    SheetRow cells;
    // Rows count from 1 and row 1 is the header, so a sheet of two cards yields three entries,
    // with the first card at index 1 of the result.
    for (long r = 1; r <= sheet.RowCount(); ++r) {
        EXPECT_TRUE(sheet.GetRow(cells, r));
        rows.push_back(cells);
    }
    return rows;
}

// Literals here are GBK while the probe reports UTF-8, so an expected row has to be converted
// before the two can be equal.
std::vector<std::string> utf8Row(const SheetRow& row) {
    std::vector<std::string> out;
    for (const std::string& c : row) out.push_back(gbkToUtf8(c));
    return out;
}

class SheetFileWorkbookTest : public ::testing::Test {
  protected:
    TempFolder dir;
    // Initialised from dir, so dir must stay declared above it. The path names no file until a
    // test writes one.
    std::string file = dir.file("book.xls");
};

TEST_F(SheetFileWorkbookTest, ExportIsReadByOtherPrograms) {
    // The middle card holds an apostrophe, double quotes and punctuation, which must come through
    // as plain cell text.
    const std::vector<Card> friends = {
        {"张三", "010-1234567"}, {"O'Brien", "\"0755\",;.?88"}, {"李四", "13812345678"}};
    ASSERT_TRUE(exportFolder(file, "朋友", friends));
    ASSERT_TRUE(exportFolder(file, "同事 A", {{"王五", "021-7654321"}}));

    const auto sheets = xlsprobe::readWithXlrd(file);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, gbkToUtf8("朋友"));
    EXPECT_EQ(sheets[1].name, gbkToUtf8("同事 A"));
    // The header plus three cards make four rows, so friends[i] is found at rows[i + 1].
    ASSERT_EQ(sheets[0].rows.size(), 4u);
    EXPECT_EQ(sheets[0].rows[0], utf8Row({"姓名", "传真号码"}));
    for (size_t i = 0; i < friends.size(); ++i)
        EXPECT_EQ(sheets[0].rows[i + 1], utf8Row({friends[i].name, friends[i].fax}));
    const xlsprobe::Result ole = xlsprobe::run("ole '" + file + "'");
    EXPECT_EQ(ole.status, 0) << ole.out;

    // Read back here through freexl.
    CSheetFile sheet(file.c_str(), "朋友", false);
    ASSERT_TRUE(sheet.IsOpen());
    EXPECT_EQ(sheet.ColumnCount(), 2);
    const auto rows = allRows(sheet);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], (SheetRow{"O'Brien", "\"0755\",;.?88"}));
    EXPECT_EQ(rows[3], (SheetRow{"李四", "13812345678"}));
}

TEST_F(SheetFileWorkbookTest, SecondExportRefusesTheHeaderAndAppends) {
    ASSERT_TRUE(exportFolder(file, "朋友", {{"张三", "0101"}}));
    std::string headerError;
    // The export as a whole still succeeds; only the header is refused, with a message naming the
    // first repeated field.
    ASSERT_TRUE(exportFolder(file, "朋友", {{"李四", "0202"}}, &headerError));
    EXPECT_EQ(headerError, "Duplicate header row field:姓名\n");
    CSheetFile sheet(file.c_str(), "朋友", false);
    EXPECT_EQ(allRows(sheet),
              (std::vector<SheetRow>{{"姓名", "传真号码"}, {"张三", "0101"}, {"李四", "0202"}}));
}

TEST_F(SheetFileWorkbookTest, ImportsAddTheBackupSheetOnce) {
    ASSERT_TRUE(exportFolder(file, "Sheet1", {{"张三", "0101"}}));
    {
        CSheetFile first(file.c_str(), "Sheet1", true);
        EXPECT_EQ(first.RowCount(), 2);
        EXPECT_EQ(allRows(first)[1], (SheetRow{"张三", "0101"}));
    }
    vplat::sheet::Workbook book;
    ASSERT_TRUE(book.open(file));
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"Sheet1", "CSpreadSheetBackup"}));
    const std::string afterFirst = dir.read("book.xls");

    // The backup sheet is already there, so this import reports that in its error text. It still
    // loads the rows, and the file stays byte for byte as the first import left it.
    CSheetFile second(file.c_str(), "Sheet1", true);
    EXPECT_NE(std::string(second.GetLastError()).find("already exists"), std::string::npos);
    EXPECT_EQ(second.ColumnCount(), 2);
    EXPECT_EQ(allRows(second)[1], (SheetRow{"张三", "0101"}));
    EXPECT_EQ(dir.read("book.xls"), afterFirst);
}

TEST_F(SheetFileWorkbookTest, OtherProgramsWorkbookIsImportedAndLeftAlone) {
    const xlsprobe::Result made = xlsprobe::run("fixture '" + file + "'");
    ASSERT_EQ(made.status, 0) << made.out;
    const std::string before = dir.read("book.xls");
    {
        CSheetFile sheet(file.c_str(), "名单", true);
        ASSERT_TRUE(sheet.IsOpen());
        EXPECT_EQ(sheet.ColumnCount(), 4);
        const auto rows = allRows(sheet);
        ASSERT_EQ(rows.size(), 3u);
        // Every cell arrives as text, whatever its type in the workbook: the long number has no
        // exponent, the date is in year-month-day form and the fraction keeps its point.
        EXPECT_EQ(rows[1][0], "张三");
        EXPECT_EQ(rows[1][1], "13812345678");
        EXPECT_EQ(rows[1][2], "2024-03-05");
        EXPECT_EQ(rows[2][1], "2.5");
        EXPECT_FALSE(sheet.PutRow({"王五", "0303"}, 0, false));
        EXPECT_NE(std::string(sheet.GetLastError()).find("another program"), std::string::npos);
    }
    std::string headerError;
    // Adding a new sheet to such a workbook is refused as well, so the bytes compared next are
    // still the fixture's.
    EXPECT_FALSE(exportFolder(file, "新的", {{"王五", "0303"}}, &headerError));
    EXPECT_EQ(dir.read("book.xls"), before);
    // A sheet name that is not in the workbook still counts as open, with zero columns. IsOpen is
    // false only when the file itself cannot be read as a workbook, as NoWorkbookIsAFailedOpen
    // shows.
    CSheetFile missing(file.c_str(), "Sheet9", true);
    EXPECT_TRUE(missing.IsOpen());
    EXPECT_EQ(missing.ColumnCount(), 0);
}

TEST_F(SheetFileWorkbookTest, NoWorkbookIsAFailedOpen) {
    dir.write("book.xls", "not a workbook");
    CSheetFile sheet(file.c_str(), "Sheet1", true);
    EXPECT_FALSE(sheet.IsOpen());
    EXPECT_STRNE(sheet.GetLastError(), "");
    EXPECT_EQ(sheet.ColumnCount(), 0);
    EXPECT_FALSE(sheet.SetHeaderRow({"a"}, false));
    EXPECT_EQ(dir.read("book.xls"), "not a workbook");
}

TEST_F(SheetFileWorkbookTest, RowRulesOfAWorkbook) {
    CSheetFile sheet(file.c_str(), "S", false);
    sheet.HoldChanges();
    EXPECT_FALSE(sheet.PutRow({"x"}, 0, false));
    EXPECT_STREQ(sheet.GetLastError(), "No header row. Add header row first\n");
    EXPECT_FALSE(sheet.SetHeaderRow({"a", "a"}, false));
    EXPECT_STREQ(sheet.GetLastError(), "Duplicate header row field:a\n");
    ASSERT_TRUE(sheet.SetHeaderRow({"a", "b"}, false));
    EXPECT_FALSE(sheet.PutRow({"1", "2", "3"}, 0, false));
    EXPECT_STREQ(sheet.GetLastError(),
                 "Number of columns to be added cannot be greater than the number of fields\n");
    // Row 1 with true replaces the header. One column against the two already set is refused, so
    // existing columns cannot lose their names.
    EXPECT_FALSE(sheet.PutRow({"a"}, 1, true));
    EXPECT_STREQ(sheet.GetLastError(),
                 "Number of columns in new header row cannot be less than the number of columns "
                 "in previous header row");
    // Row 3 is put while only the header exists. The skipped row 2 is filled with a single space
    // in each column, and the missing second cell of row 3 becomes an empty string.
    ASSERT_TRUE(sheet.PutRow({"r3"}, 3, false));
    ASSERT_TRUE(sheet.WriteBack());
    CSheetFile back(file.c_str(), "S", false);
    EXPECT_EQ(allRows(back), (std::vector<SheetRow>{{"a", "b"}, {" ", " "}, {"r3", ""}}));
}

TEST_F(SheetFileWorkbookTest, NamesAndRowsTheFormatCannotHoldFailBeforeAnyWrite) {
    ASSERT_TRUE(exportFolder(file, "ok", {{"a", "1"}}));
    const std::string before = dir.read("book.xls");
    {
        // The constructor reports nothing here that the test checks; the bad sheet name comes to
        // light when the header is set.
        CSheetFile bad(file.c_str(), "a]b", false);
        EXPECT_FALSE(bad.SetHeaderRow({"姓名"}, false));
        EXPECT_NE(std::string(bad.GetLastError()).find("Sheet name holding"), std::string::npos);
    }
    {
        CSheetFile badColumn(file.c_str(), "new", false);
        EXPECT_FALSE(badColumn.SetHeaderRow({"a/b"}, false));
        EXPECT_NE(std::string(badColumn.GetLastError()).find("Column name"), std::string::npos);
    }
    {
        CSheetFile big(file.c_str(), "ok", false);
        big.HoldChanges();
        // The sheet starts with a header and one card, so 65534 more rows make 2 + 65534 = 65536,
        // the most an .xls sheet can hold.
        for (int r = 0; r < 65534; ++r) ASSERT_TRUE(big.PutRow({"n", "1"}, 0, false));
        EXPECT_EQ(big.RowCount(), 65536);
        // Row 65537 is accepted while changes are held. The limit is applied in WriteBack, before
        // the file is touched.
        ASSERT_TRUE(big.PutRow({"one", "too many"}, 0, false));
        EXPECT_FALSE(big.WriteBack());
        EXPECT_NE(std::string(big.GetLastError()).find("65536"), std::string::npos);
    }
    EXPECT_EQ(dir.read("book.xls"), before);
}

TEST_F(SheetFileWorkbookTest, FailedWriteBackStepsLeaveTheOldFile) {
    ASSERT_TRUE(exportFolder(file, "朋友", {{"张三", "0101"}}));
    const std::string before = dir.read("book.xls");
    // Each pass makes the next file step fail, until n is beyond the last step and PutRow
    // succeeds. Without HoldChanges, PutRow writes the file itself.
    for (int n = 1;; ++n) {
        CSheetFile sheet(file.c_str(), "朋友", false);
        vplat::failFileStepForTesting(n);
        const bool ok = sheet.PutRow({"李四", "0202"}, 0, false);
        vplat::failFileStepForTesting(0);
        if (ok)
            break;
        EXPECT_STRNE(sheet.GetLastError(), "");
        // At step 5 the new file is already in place when the failure comes. The old bytes are put
        // back so that the next pass starts from one card again.
        if (dir.read("book.xls") != before) {
            EXPECT_EQ(n, 5) << "only a failed folder flush leaves the new file";
            dir.write("book.xls", before);
        }
    }
    CSheetFile sheet(file.c_str(), "朋友", false);
    // The header, the first card and one new card: the failed passes have added nothing.
    EXPECT_EQ(sheet.RowCount(), 3);
}

}  // namespace
