/*
 * Runs workbooks through their whole life: open a path, add sheets or append rows in memory,
 * write, then open again and compare. Files the layer wrote are also read with xlrd, so the result
 * does not rest on the layer's own reader alone. Text is GBK on the layer's side and UTF-8 from
 * xlrd, which is why the expected rows pass through utf8. The last two tests cover the driver list
 * and the connection text through which a workbook is named.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sheet/Drivers.h"
#include "platform/sheet/Workbook.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "tests/platform/sheet/XlsProbe.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using vplat::gbkToUtf8;
using vplat::sheet::Row;
using vplat::sheet::Rows;
using vplat::sheet::Workbook;

// A GBK table as xlrd prints it (UTF-8).
std::vector<std::vector<std::string>> utf8(const Rows& rows) {
    std::vector<std::vector<std::string>> out;
    for (const Row& row : rows) {
        out.emplace_back();
        for (const std::string& cell : row) out.back().push_back(gbkToUtf8(cell));
    }
    return out;
}

class WorkbookTest : public ::testing::Test {
  protected:
    std::string path(const char* name) { return dir.file(name); }
    TempFolder dir;
};

TEST_F(WorkbookTest, WrittenWorkbookReadsBackHereAndInXlrd) {
    // Quotes, separators and an empty first cell must come back unchanged, as nothing in the
    // format gives them a meaning.
    const Rows people = {{"姓名", "传真号码"},
                         {"张三", "010-12345678"},
                         {"O'Brien \"Bob\"", "\"1\",;.?\"2\""},
                         {"", "只有号码"}};
    Workbook book;
    // Opening a path with no file succeeds and gives an empty workbook; exists() tells the two
    // apart.
    ASSERT_TRUE(book.open(path("book.xls")));
    EXPECT_FALSE(book.exists());
    // The second argument becomes the sheet's first row, so only the rows after it are appended.
    ASSERT_TRUE(book.addSheet("通讯录", people[0]));
    ASSERT_TRUE(book.appendRows("通讯录", Rows(people.begin() + 1, people.end())));
    ASSERT_TRUE(book.addSheet("Sheet2", {"a"}));
    ASSERT_TRUE(book.write()) << book.lastError();

    const auto sheets = xlsprobe::readWithXlrd(path("book.xls"));
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, gbkToUtf8("通讯录"));
    EXPECT_EQ(sheets[0].rows, utf8(people));
    EXPECT_EQ(sheets[1].name, "Sheet2");

    Workbook again;
    ASSERT_TRUE(again.open(path("book.xls")));
    EXPECT_TRUE(again.isOwn());
    EXPECT_EQ(again.sheetNames(), (std::vector<std::string>{"通讯录", "Sheet2"}));
    Rows back;
    ASSERT_TRUE(again.readSheet("通讯录", back));
    EXPECT_EQ(back, people);
    EXPECT_FALSE(again.readSheet("missing", back));
}

TEST_F(WorkbookTest, OtherProgramsWorkbookIsReadAndNeverRewritten) {
    const xlsprobe::Result made = xlsprobe::run("fixture '" + path("other.xls") + "'");
    ASSERT_EQ(made.status, 0) << made.out;
    // Keeps the bytes, so that the refused write can be shown to have changed nothing.
    const std::string before = dir.read("other.xls");
    Workbook book;
    ASSERT_TRUE(book.open(path("other.xls"))) << book.lastError();
    EXPECT_FALSE(book.isOwn());
    EXPECT_EQ(book.sheetNames(), (std::vector<std::string>{"名单", "Other"}));
    Rows rows;
    ASSERT_TRUE(book.readSheet("名单", rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row{"姓名", "传真号码", "日期", "合计"}));
    EXPECT_EQ(rows[1][0], "张三");
    // A number cell comes back as plain digits, without exponent or decimals.
    EXPECT_EQ(rows[1][1], "13812345678");
    EXPECT_EQ(rows[1][2], "2024-03-05");
    EXPECT_EQ(rows[2], (Row{"Li \"Si\"", "2.5", "", ""}));

    // Changing the rows in memory is allowed; only write refuses a workbook that is not the
    // layer's own.
    ASSERT_TRUE(book.appendRows("名单", {{"x"}}));
    EXPECT_FALSE(book.write());
    EXPECT_NE(book.lastError().find("another program"), std::string::npos);
    EXPECT_EQ(dir.read("other.xls"), before);
}

TEST_F(WorkbookTest, NoWorkbookFailsToOpen) {
    dir.write("text.xls", "姓名,传真\r\n");
    Workbook book;
    EXPECT_FALSE(book.open(path("text.xls")));
    EXPECT_FALSE(book.lastError().empty());
    EXPECT_FALSE(book.isOwn());
    // After a failed open the workbook must not write either, or it would replace a file it could
    // not read.
    EXPECT_FALSE(book.write());
    EXPECT_EQ(dir.read("text.xls"), "姓名,传真\r\n");
}

TEST_F(WorkbookTest, NamesTheFormatCannotHoldAreRefused) {
    // Length is counted in characters: the second name has 31, which are 62 bytes in GBK, and the
    // third has one more.
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"Sheet1", true},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", true},  // 31
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二", false},
        {"", false},
        {"a]b", false},
        {"a[b", false},
        {"a:b", false},
        {"a\\b", false},
        {"a/b", false},
        {"a?b", false},
        {"a*b", false},
        {"誠誟誡", true},  // trail bytes '\\', '[' and ']' belong to their characters
    };
    for (const auto& c : cases) {
        Workbook book;
        // Nothing is written in this loop, so each name is tried on an empty workbook.
        ASSERT_TRUE(book.open(path("names.xls")));
        EXPECT_EQ(book.addSheet(c.name, {"a"}), c.ok) << c.name;
        EXPECT_EQ(book.lastError().empty(), c.ok) << c.name;
    }
}

TEST_F(WorkbookTest, RowsAndColumnsPastTheGridAreRefused) {
    Workbook book;
    ASSERT_TRUE(book.open(path("grid.xls")));
    ASSERT_TRUE(book.addSheet("S", {"a"}));
    // The sheet already has one row, so 65536 more would make 65537. The refused call must add
    // nothing, or the next one, which fills the grid exactly, would fail too.
    EXPECT_FALSE(book.appendRows("S", Rows(65536, Row{"x"})));
    EXPECT_TRUE(book.appendRows("S", Rows(65535, Row{"x"})));
    EXPECT_FALSE(book.appendRows("S", {{"y"}}));
    EXPECT_FALSE(book.addSheet("T", Row(257, "c")));
    EXPECT_TRUE(book.addSheet("T", Row(256, "c")));
    // A cell holds at most 255 characters here. The refused replacement leaves the old sheet in
    // place, which the 256 columns read back at the end confirm.
    EXPECT_FALSE(book.replaceSheet("T", {Row(1, std::string(256, 'x'))}));
    std::string wide;
    for (int i = 0; i < 255; ++i) wide += "宽";
    // 255 wide characters are 510 bytes in GBK and still fit, so the limit counts characters, not
    // bytes.
    EXPECT_TRUE(book.appendRows("T", {Row(1, wide)}));
    EXPECT_FALSE(book.appendRows("T", {Row(1, wide + "宽")}));
    ASSERT_TRUE(book.write());
    Workbook back;
    ASSERT_TRUE(back.open(path("grid.xls")));
    Rows rows;
    ASSERT_TRUE(back.readSheet("S", rows));
    EXPECT_EQ(rows.size(), 65536u);
    ASSERT_TRUE(back.readSheet("T", rows));
    EXPECT_EQ(rows[0].size(), 256u);
}

// Strings cross record boundaries everywhere: wide and narrow ones of
// changing lengths, up to the longest a cell holds.
TEST_F(WorkbookTest, FullSheetWithContinuedStringsReadsBackWhole) {
    Rows rows;
    rows.reserve(65536);
    // The row number makes every name different, so the strings cannot collapse into a few shared
    // ones. The tails repeat with periods 37 and 5, together only every 185 rows, which moves the
    // record boundaries to ever new places.
    for (int r = 0; r < 65536; ++r) {
        std::string name = "联系人" + std::to_string(r) + std::string(r % 37, 'x');
        if (r % 5 == 0)
            name += "地址簿";
        rows.push_back({name, "0755" + std::to_string(10000000 + r)});
    }
    // The step is odd, so the long texts take turns: row 100 gets 255 narrow characters, row 197
    // gets 255 wide ones.
    for (int r = 100; r < 65536; r += 97) {
        std::string longText;
        for (int i = 0; i < 255; ++i) longText += r % 2 ? "长" : "l";
        rows[r][0] = longText;
    }
    Workbook book;
    ASSERT_TRUE(book.open(path("full.xls")));
    ASSERT_TRUE(book.addSheet("Sheet1", rows[0]));
    ASSERT_TRUE(book.appendRows("Sheet1", Rows(rows.begin() + 1, rows.end())));
    ASSERT_TRUE(book.write()) << book.lastError();

    const auto sheets = xlsprobe::readWithXlrd(path("full.xls"));
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 65536u);
    // Compared as a whole, since printing 65536 rows on failure would bury the message.
    EXPECT_TRUE(sheets[0].rows == utf8(rows));

    Workbook back;
    ASSERT_TRUE(back.open(path("full.xls"))) << back.lastError();
    Rows read;
    ASSERT_TRUE(back.readSheet("Sheet1", read));
    EXPECT_TRUE(read == rows);
}

TEST_F(WorkbookTest, EveryFailedWriteStepLeavesTheOldFileWhole) {
    Workbook first;
    ASSERT_TRUE(first.open(path("steps.xls")));
    ASSERT_TRUE(first.addSheet("S", {"old"}));
    ASSERT_TRUE(first.write());
    const std::string before = dir.read("steps.xls");
    int failures = 0;
    // Makes the first file step fail, then the second, and so on, until a write has no step left
    // to fail and succeeds. The step count need not be known beforehand.
    for (int n = 1;; ++n) {
        Workbook book;
        ASSERT_TRUE(book.open(path("steps.xls")));
        ASSERT_TRUE(book.appendRows("S", {{"new"}}));
        vplat::failFileStepForTesting(n);
        const bool ok = book.write();
        // Turned off at once, so that the test's own file access and the next open are not hit.
        vplat::failFileStepForTesting(0);
        if (ok)
            break;
        ++failures;
        EXPECT_FALSE(book.lastError().empty());
        // The last step flushes the folder after the rename: the new file
        // is in place although the save is reported as failed.
        if (dir.read("steps.xls") != before) {
            EXPECT_EQ(n, 5) << "step " << n;
            // Puts the old file back; otherwise the next round would append to a sheet that
            // already has the new row, and the last check would find three.
            dir.write("steps.xls", before);
        }
    }
    // Without this the test would also pass if no step could be made to fail and the first write
    // succeeded.
    EXPECT_GE(failures, 4);
    Workbook after;
    ASSERT_TRUE(after.open(path("steps.xls")));
    Rows rows;
    ASSERT_TRUE(after.readSheet("S", rows));
    EXPECT_EQ(rows, (Rows{{"old"}, {"new"}}));
}

TEST(SheetDriverTest, InstalledDriverListHoldsTheLayer) {
    char buffer[2000];
    WORD used = 0;
    ASSERT_TRUE(SQLGetInstalledDrivers(buffer, sizeof buffer, &used));
    EXPECT_STREQ(buffer, vplat::sheet::kDriverName);
    // Names end with a zero each and the list with one more, so used is the name's length plus 2.
    EXPECT_EQ(buffer[std::strlen(buffer) + 1], '\0');
    EXPECT_EQ(used, std::strlen(vplat::sheet::kDriverName) + 2);
    EXPECT_FALSE(SQLGetInstalledDrivers(nullptr, 10, &used));
    // Six bytes leave room for 4 characters and the two closing zeros; the name is cut to fit and
    // the call still succeeds.
    char shortBuf[6];
    ASSERT_TRUE(SQLGetInstalledDrivers(shortBuf, sizeof shortBuf, &used));
    EXPECT_STREQ(shortBuf, "Velm");
}

TEST(SheetDriverTest, ConnectionTextNamesTheWorkbook) {
    const std::string driver = vplat::sheet::kDriverName;
    // Keys match in either case, and braces keep the semicolon in C:\a;b.xls from ending the
    // value. The text must name this driver and a DBQ; otherwise path stays empty and error says
    // why.
    const struct {
        std::string text;
        bool ok;
        const char* path;
    } cases[] = {
        {"DRIVER={" + driver +
             "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB=\"C:\\a.xls\";DBQ=C:\\a.xls",
         true, "C:\\a.xls"},
        {"driver={" + driver + "};dbq={C:\\a;b.xls}", true, "C:\\a;b.xls"},
        {"DRIVER={};DBQ=C:\\a.xls", false, ""},
        {"DRIVER={Other Excel Driver};DBQ=C:\\a.xls", false, ""},
        {"DRIVER={" + driver + "}", false, ""},
    };
    for (const auto& c : cases) {
        std::string path, error;
        EXPECT_EQ(vplat::sheet::workbookOfConnection(c.text, path, error), c.ok) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(error.empty(), c.ok) << c.text;
    }
}

}  // namespace
