/*
 * Checks how a text sheet is split into cells, changed in memory and written back. Rows are
 * numbered from 1; row 0 means the next row when reading and a new last row when writing. Each
 * change rewrites the file at once unless HoldChanges was called, after which WriteBack does it.
 * Cells are written in quotes and lines end in CR LF, whatever the file looked like when read.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/addressbook/sheet/SheetFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

SheetRow rowOf(CSheetFile& sheet, long row) {
    SheetRow cells;
    EXPECT_TRUE(sheet.GetRow(cells, row)) << sheet.GetLastError();
    return cells;
}

TEST(SheetFileTextTest, LinesSplitByTheRules) {
    // Where quote-separator-quote occurs, the line is split there and the outer quotes go, so a
    // comma inside a cell survives. Otherwise it is split at every separator and quotes stay,
    // except around a line that is one quoted cell. An empty line is one empty cell.
    const struct {
        const char* line;
        SheetRow cells;
    } cases[] = {
        {"\"a\",\"b\",\"c\"", {"a", "b", "c"}},
        {"\"姓名\",\"传真号码\"", {"姓名", "传真号码"}},
        {"a,b,,c", {"a", "b", "", "c"}},
        {"\"a,b\",\"c\"", {"a,b", "c"}},
        {"\"a\",b,\"c\"", {"\"a\"", "b", "\"c\""}},  // quotes kept without quote-separator-quote
        {"\"only\"", {"only"}},
        {"only", {"only"}},
        {"\"half", {"\"half"}},
        {"", {""}},
        {"\"\",\"\"", {"", ""}},
    };
    TempFolder dir;
    std::string file;
    for (const auto& c : cases) file += std::string(c.line) + "\r\n";
    dir.write("a.txt", file);
    CSheetFile sheet(dir.file("a.txt").c_str(), ",", false);
    ASSERT_TRUE(sheet.IsOpen());
    ASSERT_EQ(sheet.RowCount(), long(std::size(cases)));
    // The widest row counts, here a,b,,c with its empty third cell.
    EXPECT_EQ(sheet.ColumnCount(), 4);
    for (const auto& c : cases) EXPECT_EQ(rowOf(sheet, 0), c.cells) << c.line;
    SheetRow cells;
    EXPECT_FALSE(sheet.GetRow(cells, 0));  // past the end: no text
    EXPECT_STREQ(sheet.GetLastError(), "");
    EXPECT_FALSE(sheet.GetRow(cells, long(std::size(cases)) + 1));
    EXPECT_STREQ(sheet.GetLastError(),
                 "Desired row is greater than total number of rows in spreadsheet\n");
    // Reading row 2 by number also moves the reading position, so the 0 below gives row 3.
    EXPECT_EQ(rowOf(sheet, 2), (SheetRow{"姓名", "传真号码"}));
    EXPECT_EQ(rowOf(sheet, 0), (SheetRow{"a", "b", "", "c"}));
}

TEST(SheetFileTextTest, MissingFileIsCreatedByTheFirstCommit) {
    TempFolder dir;
    // A backup is asked for, but with no file to copy none is made. The sheet starts empty and can
    // still be filled.
    CSheetFile sheet(dir.file("new.txt").c_str(), ";", true);
    EXPECT_FALSE(sheet.IsOpen());
    EXPECT_STREQ(sheet.GetLastError(), "Error in opening file\n");
    EXPECT_EQ(sheet.ColumnCount(), 0);
    EXPECT_FALSE(dir.exists("new.txt.bak"));
    ASSERT_TRUE(sheet.SetHeaderRow({"姓名", "传真号码"}, false));
    ASSERT_TRUE(sheet.PutRow({"张三", "0101"}, 0, false));
    EXPECT_EQ(dir.read("new.txt"), "\"姓名\";\"传真号码\"\r\n\"张三\";\"0101\"\r\n");
}

TEST(SheetFileTextTest, BackupCopyAndPaddedRows) {
    TempFolder dir;
    dir.write("a.txt", "\"h1\",\"h2\"\n\"x\",\"y\"");
    CSheetFile sheet(dir.file("a.txt").c_str(), ",", true);
    ASSERT_TRUE(sheet.IsOpen());
    // The backup is written from the rows read: the input had bare LF and no final line end, the
    // copy has CR LF throughout.
    EXPECT_EQ(dir.read("a.txt.bak"), "\"h1\",\"h2\"\r\n\"x\",\"y\"\r\n");
    EXPECT_EQ(dir.read("a.txt"), "\"h1\",\"h2\"\n\"x\",\"y\"");  // untouched until a commit
    sheet.HoldChanges();
    // Row 5 of a sheet with two rows: rows 3 and 4 are filled in with empty cells, three each to
    // match the new width.
    ASSERT_TRUE(sheet.PutRow({"five", "5", "wide"}, 5, false));
    EXPECT_EQ(sheet.RowCount(), 5);
    EXPECT_EQ(sheet.ColumnCount(), 3);
    // Without the replace flag the row is inserted, so x,y moves to row 3 and the count to 6. The
    // next call has the flag and overwrites row 1.
    ASSERT_TRUE(sheet.PutRow({"in"}, 2, false));
    ASSERT_TRUE(sheet.PutRow({"X"}, 1, true));
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(dir.read("a.txt"), "\"h1\",\"h2\"\n\"x\",\"y\"");
    ASSERT_TRUE(sheet.WriteBack());
    EXPECT_EQ(dir.read("a.txt"),
              "\"X\"\r\n\"in\"\r\n\"x\",\"y\"\r\n\"\",\"\",\"\"\r\n\"\",\"\",\"\"\r\n\"five\","
              "\"5\",\"wide\"\r\n");
}

TEST(SheetFileTextTest, HeaderRowIsSetOrExtended) {
    TempFolder dir;
    dir.write("a.txt", "\"a\",\"b\"\r\n\"1\",\"2\"\r\n");
    CSheetFile sheet(dir.file("a.txt").c_str(), ",", false);
    // Without the replace flag the names are added behind a and b; with it, further down, the
    // whole header gives way. The data row stays as it is both times.
    ASSERT_TRUE(sheet.SetHeaderRow({"c", "a"}, false));  // a text file allows repeats
    EXPECT_EQ(sheet.ColumnCount(), 4);
    EXPECT_EQ(dir.read("a.txt"), "\"a\",\"b\",\"c\",\"a\"\r\n\"1\",\"2\"\r\n");
    ASSERT_TRUE(sheet.SetHeaderRow({"only"}, true));
    EXPECT_EQ(dir.read("a.txt"), "\"only\"\r\n\"1\",\"2\"\r\n");
}

// A commit that fails makes the row operation fail, with the commit's text.
TEST(SheetFileTextTest, FailedCommitFailsTheRow) {
    TempFolder dir;
    // The folder none doesn't exist, so the file can't be created when the row is committed.
    CSheetFile sheet((dir.file("none") + "/a.txt").c_str(), ",", false);
    EXPECT_FALSE(sheet.PutRow({"a"}, 0, false));
    EXPECT_STREQ(sheet.GetLastError(), "Error writing file\n");
    EXPECT_FALSE(sheet.SetHeaderRow({"h"}, false));
    EXPECT_STREQ(sheet.GetLastError(), "Error writing file\n");
}

}  // namespace
