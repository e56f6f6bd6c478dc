/*
 * Exercises the fax list against a real window: its texts and their order, column widths, colours,
 * printing, and what a click sets off in the caption, attachment and web panes. Most tests open
 * the mailbox, select folder 0 and then compare list rows, painted pixels or stored attributes. In
 * the default records, rows 0, 1 and 2 stand for Fax[2], Fax[0] and Fax[1], since newer dates come
 * first. The later tests refill the list while another thread files faxes, from a UTF-8 file, and
 * with dates that are hard to order.
 */
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "client/mailbox/transfer/AttachFileView.h"
#include "client/resources/MailboxViewIds.h"
#include "client/shell/frame/BrowserView.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/user/Observer.h"
#include "platform/win32/Gbk.h"
#include "tests/client/mailbox/compose/SpoolPrinters.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

class FaxList : public ViewsFixture {
  protected:
    // The list's pixel at a client point, composed as its PNG is.
    uint32_t pixel(int x, int y) {
        // Pending painting is forced first, so the pixel shows the list's present state. The mask
        // drops the top byte, leaving red, green and blue with blue lowest.
        HWND h = rows().GetSafeHwnd();
        ::UpdateWindow(h);
        uint32_t px = 0;
        EXPECT_TRUE(vplat::composeWindow(h, RECT{x, y, x + 1, y + 1}, &px, 1));
        return px & 0xFFFFFF;
    }
    // Whether a pixel of the colour lies in the cell's text area.
    bool cellHas(int row, int column, uint32_t colour) {
        // The cell's left edge is the sum of the widths before it. Two pixels are left out on each
        // side to keep the borders away from the search: row 1 begins at y 37 and is searched from
        // 39 to 51.
        int left = 0;
        for (int c = 0; c < column; ++c) left += rows().GetColumnWidth(c);
        const int top = 20 + 17 * row;
        for (int y = top + 2; y < top + 15; ++y)
            for (int x = left + 2; x < left + rows().GetColumnWidth(column) - 2; ++x)
                if (pixel(x, y) == colour)
                    return true;
        return false;
    }
    // A file that cannot be opened gives an empty text, so a check that something is absent needs
    // a second one that something is present.
    std::string read(const std::string& relative) {
        std::ifstream in(dataFile(relative));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(FaxList, ListsTheFolderNewestFirstInNineColumns) {
    openMailbox();
    selectFolder(0);
    ASSERT_EQ(rows().GetItemCount(), 3);
    EXPECT_EQ(rows().GetColumnCount(), 9);
    const std::vector<std::string> first = vplat::TestDriver::listRow(rows().GetSafeHwnd(), 0);
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first[3], "2023-12-02 10:00:00");
    EXPECT_EQ(vplat::TestDriver::listRow(rows().GetSafeHwnd(), 1)[2], "张三");
    const std::vector<std::string> second = vplat::TestDriver::listRow(rows().GetSafeHwnd(), 1);
    EXPECT_EQ(second[3], "2023-12-01 12:30:45");
    EXPECT_EQ(second[4], "2");
    EXPECT_EQ(second[5], "0898111");
    EXPECT_EQ(second[6], "公司");
    EXPECT_EQ(second[7], "报价");
    EXPECT_EQ(vplat::TestDriver::listRow(rows().GetSafeHwnd(), 2)[3], "2023-11-30 08:00:00");
    // The read digit and the CreateTime from its sixth character on.
    EXPECT_EQ(rows().GetItemData(1), 230450001u);
    // Row 2 is read: the digit 1 followed by 800000002 makes 1800000002. Row 1 above is unread,
    // and its leading 0 vanishes in the number, leaving 230450001. The largest such value,
    // 1999999999, still fits in 32 bits.
    EXPECT_EQ(rows().GetItemData(2), 1800000002u);
}

TEST_F(FaxList, PrintCommandsReachThePrintLoopThroughTheList) {
    openMailbox();
    selectFolder(0);
    // The frame passes commands on to its active view, so without this the list would not receive
    // them.
    frame->SetActiveView(list());
    // No printer here: print asks the dialog, and so does direct print,
    // which would otherwise print on the default printer without it.
    for (UINT id : {UINT(ID_FILE_PRINT), UINT(ID_FILE_PRINT_DIRECT)}) {
        // The answer is set before the command, because the dialog is dealt with inside
        // SendMessage and there is no later moment to answer it.
        driver->answerPrintDialog("");  // cancelled: nothing is printed
        frame->SendMessage(WM_COMMAND, id, 0);
    }
    EXPECT_EQ(driver->printDialogs().size(), 2u);
}

TEST_F(FaxList, PrintPreviewOpensThePreviewOfTheList) {
    openMailbox();
    selectFolder(0);
    frame->SetActiveView(list());
    // Here a default printer exists, unlike in the print test above, so the preview can open
    // without asking the dialog.
    composetest::SpoolPrinters printers({"Lorvane"}, "Lorvane");
    const vplat::mfc::CommandState state =
        vplat::mfc::queryCommandState(frame, ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(state.hasHandler);
    EXPECT_TRUE(state.enabled);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    CPreviewFrame* preview = list()->GetPreviewFrame();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(driver->printDialogs().empty());
    EXPECT_TRUE(preview->IsWindowVisible());
    // The handle is kept because the preview frame goes away on closing; afterwards the handle can
    // still be tested, the pointer cannot.
    const HWND window = preview->GetSafeHwnd();
    ASSERT_TRUE(driver->click(preview->GetDlgItem(AFX_ID_PREVIEW_CLOSE)->GetSafeHwnd()));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(list()->GetPreviewFrame(), nullptr);
}

TEST_F(FaxList, DateAndTopicColumnsFitTheirTexts) {
    openMailbox();
    // Before a folder is chosen the column has its starting width, which shows that the width
    // measured below comes from filling the list.
    EXPECT_EQ(rows().GetColumnWidth(3), 80);
    selectFolder(0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The texts are measured in the list's own font, as another font would give other widths. The
    // former font is put back before the DC is deleted.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(rows().SendMessage(WM_GETFONT)));
    const auto width = [&](const char* text) {
        SIZE s{};
        ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
        // The 12 is the room a fitted column has beyond its widest text.
        return static_cast<int>(s.cx) + 12;
    };
    // Measured as the sum of the characters: a pixel of kerning either way.
    EXPECT_NEAR(rows().GetColumnWidth(3),
                std::max({width("2023-12-02 10:00:00"), width("2023-12-01 12:30:45"),
                          width("2023-11-30 08:00:00")}),
                2);
    EXPECT_NEAR(rows().GetColumnWidth(7), std::max({width("报价"), width("Scan"), width("语音")}),
                2);
    EXPECT_EQ(rows().GetColumnWidth(5), 72);  // not sized
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

TEST_F(FaxList, UnreadRowsAreBlueUntilClickedAndColumnsAlternate) {
    openMailbox();
    selectFolder(0);
    ASSERT_TRUE(
        vplat::TestDriver::savePng(rows().GetSafeHwnd(), programFolder().file("faxlist.png")));
    // Row 1 unread (blue text), row 2 read (black text).
    EXPECT_TRUE(cellHas(1, 2, 0x0000FF));
    // Checking that the other colour is absent matters as much: it rules out a cell painted in
    // both.
    EXPECT_FALSE(cellHas(1, 2, 0x000000));
    EXPECT_TRUE(cellHas(2, 2, 0x000000));
    EXPECT_FALSE(cellHas(2, 2, 0x0000FF));
    // Column backgrounds: even grey, odd white (a corner of each cell).
    int left = 0;
    for (int c = 0; c < 6; ++c) {
        // One pixel inside the cell's top left corner, for row 2 at y 20 + 34 + 1 = 55, where no
        // text reaches.
        EXPECT_EQ(pixel(left + 1, 20 + 17 * 2 + 1), c % 2 == 0 ? 0xF7F7F7u : 0xFFFFFFu)
            << "column " << c;
        left += rows().GetColumnWidth(c);
    }

    clickRow(1);
    EXPECT_EQ(attr("Account[0]/Folder[0]/Fax[0]", "ReadFlag"), "1");
    // The selection is cleared so that the colours are read from an unselected row.
    selectRows({});
    EXPECT_TRUE(cellHas(1, 2, 0x000000));
    EXPECT_FALSE(cellHas(1, 2, 0x0000FF));
}

TEST_F(FaxList, AClickShowsTheCaptionAttachmentsAndOpensALowerCaseTif) {
    openMailbox();
    selectFolder(0);
    clickRow(1);
    EXPECT_EQ(std::string(frame->GetCaptionBar()->GetCaptionText()),
              "主题：  报价    传真号码:0898111");
    auto* attach = dynamic_cast<CAttachFileView*>(frame->GetAttachFileView());
    ASSERT_NE(attach, nullptr);
    // Row 1 has two attachments, listed by bare name, while the path on disk adds the CreateTime:
    // in.tif is stored as in.tif.12011230450001. Of the two, the first alone is opened by the
    // click.
    ASSERT_EQ(attach->ItemCount(), 2);
    EXPECT_EQ(std::string(attach->GetListCtrl().GetItemText(0, 0)), "in.tif");
    EXPECT_EQ(attach->StoredFilePath(0), dataDirectory() + "\\faxbox\\in.tif.12011230450001");
    EXPECT_EQ(std::string(attach->GetListCtrl().GetItemText(1, 0)), "in2.tif");
    ASSERT_EQ(documents().opened.size(), 1u);
    EXPECT_EQ(documents().opened[0], dataDirectory() + "\\faxbox\\in.tif.12011230450001");

    // ".TIF" in capitals is not opened.
    clickRow(2);
    // The count is still 1 from the click before, so nothing new was opened, though the attachment
    // is listed.
    EXPECT_EQ(documents().opened.size(), 1u);
    ASSERT_EQ(attach->ItemCount(), 1);
    EXPECT_EQ(std::string(attach->GetListCtrl().GetItemText(0, 0)), "scan.TIF");
}

TEST_F(FaxList, ADirtyBodyIsRebuiltAndShownInTheWebPane) {
    openMailbox();
    selectFolder(0);
    {
        // The test clock stands still by itself, so the pusher moves it on while the click is
        // handled. The inner scope ends it before the results are read.
        ClockPusher pusher(driver->clock());
        clickRow(0);
    }
    const std::string fax = "Account[0]/Folder[0]/Fax[2]";
    EXPECT_EQ(attr(fax, "dirty"), "0");
    EXPECT_EQ(attr(fax, "ReadFlag"), "1");
    const std::string body = read("faxbox/body-v.html");
    // An empty text would pass this check too; the next one, for the number 0898334, shows that a
    // new body was really written.
    EXPECT_EQ(body.find("old"), std::string::npos);
    EXPECT_NE(body.find("0898334"), std::string::npos);
    CBrowserView* web = frame->GetBrowserView();
    ASSERT_NE(web, nullptr);
    // The driver finishes the navigation itself; the address is read after that, when the page
    // counts as loaded.
    ASSERT_TRUE(driver->completeNavigation(web));
    EXPECT_EQ(std::string(web->GetLocationURL()), dataDirectory() + "\\faxbox\\body-v.html");
    // The attachment column goes when the record has none.
    EXPECT_EQ(frame->GetAttachFileView(), nullptr);
}

TEST_F(FaxList, HeaderClicksSortByTheColumnAndToggle) {
    openMailbox();
    selectFolder(0);
    ASSERT_TRUE(driver->clickColumn(rows().GetSafeHwnd(), 2));
    driver->pump();
    // The first click sorts upwards, with the empty name first, then Li and 张三; the second click
    // on the same column turns the order round.
    EXPECT_EQ(vplat::TestDriver::listRow(rows().GetSafeHwnd(), 0)[2], "");
    EXPECT_EQ(vplat::TestDriver::listRow(rows().GetSafeHwnd(), 1)[2], "Li");
    ASSERT_TRUE(driver->clickColumn(rows().GetSafeHwnd(), 2));
    driver->pump();
    EXPECT_EQ(vplat::TestDriver::listRow(rows().GetSafeHwnd(), 0)[2], "张三");
    // Rows still find their records after the sort.
    clickRow(0);
    // 张三 belongs to Fax[0], now in row 0. Had the click used the row number from before the sort,
    // it would have marked Fax[2].
    EXPECT_EQ(attr("Account[0]/Folder[0]/Fax[0]", "ReadFlag"), "1");
}

TEST_F(FaxList, ARightClickWithoutARowShowsTheNotice) {
    openMailbox();
    selectFolder(0);
    // Three rows of 17 below the 20 pixel header end at y 71, so a click at 79 falls on the empty
    // area.
    ASSERT_TRUE(driver->rightClickAt(rows().GetSafeHwnd(), POINT{300, 20 + 17 * 3 + 8}));
    driver->pump();
    EXPECT_EQ(noticeText(), "请选择传真");
}

// A thread files faxes while the list fills: each fill lists whole faxes,
// the newly filed ones first, and never fewer than the fill before.
TEST_F(FaxList, FilingDuringAFillListsWholeFaxes) {
    openMailbox();
    selectFolder(0);
    // A compile-time constant, which is why the thread's lambda can use it without capturing it.
    constexpr int kFiled = 30;
    std::thread filer([] { fileFaxes(kFiled); });
    // The three faxes already in the folder are the lower bound for the first fill; after that
    // each fill sets the bound for the next.
    int seen = 3;
    for (int k = 0; k < 20; ++k) {
        list()->Fill("Account[0]/Folder[0]");
        const int count = rows().GetItemCount();
        EXPECT_GE(count, seen);
        seen = count;
        // The filed faxes are dated 2024 and the old ones 2023, so the old three are the last rows
        // and the others must be filed ones. A fax listed half written would show an empty or
        // wrong text here.
        for (int i = 0; i < count - 3; ++i) {
            const std::vector<std::string> row =
                vplat::TestDriver::listRow(rows().GetSafeHwnd(), i);
            ASSERT_GE(row.size(), 8u);
            EXPECT_EQ(row[2], "filed");
            EXPECT_EQ(row[3], "2024-06-01 00:00:00");
            EXPECT_EQ(row[7], "filed");
            // The filed faxes share one date and so keep record order; their item data counts up
            // from 0 along with the row.
            EXPECT_EQ(rows().GetItemData(i), static_cast<DWORD_PTR>(i));
        }
    }
    // Joined before the last fill, so all 30 are in the store and the total can be checked
    // exactly.
    filer.join();
    list()->Fill("Account[0]/Folder[0]");
    EXPECT_EQ(rows().GetItemCount(), 3 + kFiled);
}

// The same records in a file declared UTF-8 list the same texts, item data
// and marks: texts the store converts are taken while their fax is read.
TEST_F(FaxList, AFileDeclaredUtf8ListsTheSameRows) {
    openMailbox();
    const auto listed = [this] {
        list()->Fill("Account[0]/Folder[0]");
        std::vector<std::vector<std::string>> texts;
        std::vector<DWORD_PTR> data;
        for (int i = 0; i < rows().GetItemCount(); ++i) {
            texts.push_back(vplat::TestDriver::listRow(rows().GetSafeHwnd(), i));
            data.push_back(rows().GetItemData(i));
        }
        return std::make_pair(texts, data);
    };
    // Taken before account.xml is replaced, as the reload below swaps the records the list reads
    // from.
    const auto gbk = listed();
    std::string xml = accountXml(defaultRecords(), "");
    const std::string declared = "encoding=\"GB2312\"";
    // The declaration and the bytes have to change together: the new name goes in first, then the
    // whole text is converted. Either one alone would make the store misread the Chinese texts.
    xml.replace(xml.find(declared), declared.size(), "encoding=\"UTF-8\"");
    programFolder().write("account.xml", vplat::gbkToUtf8(xml));
    ASSERT_TRUE(CAccountHelp::getInstance()->reload());
    const auto utf8 = listed();
    // Guards the comparison at the end, which two empty lists would also pass.
    ASSERT_EQ(gbk.first.size(), 3u);
    EXPECT_EQ(utf8.first[1][2], "张三");
    EXPECT_EQ(utf8, gbk);
}

// Newest first as the header compares dates (bytes, ASCII case ignored, a
// text before its longer continuations), equal dates in record order; dates
// that go on past 24 bytes included.
TEST_F(FaxList, RowsAreOrderedByTheirDateTextsNewestFirst) {
    // The positions become the topics, so the result reads as a list of indexes. 3 beats 2 and 4
    // on its last letter, b against a. 2 and 4 differ in case alone and keep record order, as do 8
    // and 9. The shorter 7 comes after the texts it begins, 5 after 0 and 1, and the empty 6 last.
    const char* const dates[] = {"2023-12-01 10:00:00",
                                 "2023-12-01 10:00:00",
                                 "2023-12-01 10:00:00 later text beyond 24 bytes A",
                                 "2023-12-01 10:00:00 later text beyond 24 bytes b",
                                 "2023-12-01 10:00:00 LATER text beyond 24 bytes a",
                                 "2023-12-01 10:00",
                                 "",
                                 "2023-12-01 10:00:00 Later",
                                 "2023-12-01 10:00:00 a",
                                 "2023-12-01 10:00:00 A"};
    Records r = defaultRecords();
    r.faxbox.clear();
    // One digit is appended per record, so each CreateTime is distinct and 14 digits long; an
    // eleventh date would make it 15.
    for (size_t i = 0; i < std::size(dates); ++i)
        r.faxbox += "<Fax Topic=\"" + std::to_string(i) + "\" ReadFlag=\"1\" Date=\"" + dates[i] +
                    "\" CreateTime=\"0101000000000" + std::to_string(i) + "\"/>";
    openMailbox(r);
    selectFolder(0);
    std::vector<std::string> order;
    for (int i = 0; i < rows().GetItemCount(); ++i)
        order.push_back(vplat::TestDriver::listRow(rows().GetSafeHwnd(), i)[7]);
    EXPECT_EQ(order, (std::vector<std::string>{"3", "2", "4", "7", "8", "9", "0", "1", "5", "6"}));
}

}  // namespace
}  // namespace viewstest
