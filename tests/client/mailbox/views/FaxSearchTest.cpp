/*
 * Drives the fax search window from opening to closing. A test fills the store, withWindow runs
 * the window modally and hands it to a step, and search types the criteria, presses OK and copies
 * the report into plain rows to compare. The tests cover the folder choice, text and date
 * criteria, the child rows for send results, how raw attribute text is read and cut, and sorting.
 * The last one searches while another thread files faxes into the same store.
 */
#include <thread>

#include "client/mailbox/views/FaxSearch.h"
#include "client/mailbox/views/MessageRecord.h"
#include "client/resources/MailboxViewIds.h"
#include "tests/client/mailbox/views/ViewsFixture.h"

namespace viewstest {
namespace {

// Cases fill these by position, so {"收件箱", "", "Li"} sets folder, number and name, and reordering
// the members would change the cases below. Members left out keep their defaults and restrict
// nothing.
struct Criteria {
    const char* folder = "全部";
    const char* number = "";
    const char* name = "";
    const char* company = "";
    const char* topic = "";
    const char* after = "";   // "YYYY-MM-DD" switches the lower bound on
    const char* before = "";  // the same for the upper bound
};

// One fax row: its label, subject and date, and its child rows' subject and
// result.
struct Row {
    std::string label, subject, date;
    std::vector<std::pair<std::string, std::string>> children;
};

std::string caption(CXTPReportRecord* r, int item) {
    return static_cast<const char*>(r->GetItem(item)->GetCaption());
}

// "2023-11-30" gives year 2023, month 11 and day 30 at 18:00. A lower bound of 2023-12-01 that
// compared the hour would drop the inbox fax of 12:30:45 that day.
SYSTEMTIME dayOf(const char* text) {
    SYSTEMTIME t{};
    int y = 0, m = 0, d = 0;
    std::sscanf(text, "%d-%d-%d", &y, &m, &d);
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    t.wHour = 18;  // the time of day is not compared
    return t;
}

class FaxSearchTest : public ViewsFixture {
  protected:
    // Fills the window's fields as the user types them and searches.
    std::vector<Row> search(CFaxSearch* dlg, const Criteria& c) {
        // All fields are typed on each call, empty ones too, so a second search in the same window
        // keeps nothing of the first.
        driver->type(dlg->GetDlgItem(IDC_SEARCH_FOLDER)->GetSafeHwnd(), c.folder);
        driver->type(dlg->GetDlgItem(IDC_SEARCH_NUMBER)->GetSafeHwnd(), c.number);
        driver->type(dlg->GetDlgItem(IDC_SEARCH_NAME)->GetSafeHwnd(), c.name);
        driver->type(dlg->GetDlgItem(IDC_SEARCH_COMPANY)->GetSafeHwnd(), c.company);
        driver->type(dlg->GetDlgItem(IDC_SEARCH_TOPIC)->GetSafeHwnd(), c.topic);
        bound(dlg, IDC_SEARCH_AFTER_ON, IDC_SEARCH_AFTER, c.after);
        bound(dlg, IDC_SEARCH_BEFORE_ON, IDC_SEARCH_BEFORE, c.before);
        driver->click(dlg->GetDlgItem(IDOK)->GetSafeHwnd());
        driver->pump();
        std::vector<Row> rows;
        CXTPReportRecords* records = dlg->GetReport().GetRecords();
        for (int i = 0; i < records->GetCount(); ++i) {
            CXTPReportRecord* r = records->GetAt(i);
            Row row{caption(r, 9), caption(r, 2), caption(r, 3), {}};
            for (int k = 0; k < r->GetChilds()->GetCount(); ++k)
                row.children.emplace_back(caption(r->GetChilds()->GetAt(k), 2),
                                          caption(r->GetChilds()->GetAt(k), 7));
            rows.push_back(row);
        }
        return rows;
    }
    // Brings one date bound to the wanted state. A click toggles the box, so it is clicked only
    // when its state differs: a bound already on and still wanted stays on and just gets the new
    // date. The picker must be enabled exactly while its box is checked.
    void bound(CFaxSearch* dlg, int checkId, int pickerId, const char* day) {
        if ((dlg->IsDlgButtonChecked(checkId) == BST_CHECKED) != (*day != 0))
            driver->click(dlg->GetDlgItem(checkId)->GetSafeHwnd());
        EXPECT_EQ(dlg->GetDlgItem(pickerId)->IsWindowEnabled() != 0, *day != 0);
        if (*day)
            driver->setDate(dlg->GetDlgItem(pickerId)->GetSafeHwnd(), dayOf(day));
    }
    // Runs the window, hands it to step, then closes it.
    void withWindow(const std::function<void(CFaxSearch*)>& step) {
        // DoModal returns only once the window is closed, so the handler has to be registered
        // first and does its work inside the modal loop. A failed ASSERT in step returns from step
        // alone, so the closing message is still sent and the test does not hang.
        CFaxSearch dlg;
        driver->onModalDialog([&](CWnd* w) {
            step(static_cast<CFaxSearch*>(w));
            w->SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
};

std::vector<std::string> subjects(const std::vector<Row>& rows) {
    std::vector<std::string> s;
    for (const Row& r : rows) s.push_back(r.subject);
    return s;
}

TEST_F(FaxSearchTest, OpensWithAllFoldersAndTheBoundsOff) {
    openMailbox();
    withWindow([&](CFaxSearch* dlg) {
        // By messages: the dialog's controls are plain window objects.
        ASSERT_EQ(dlg->SendDlgItemMessage(IDC_SEARCH_FOLDER, CB_GETCOUNT), 9);
        char last[64] = {};
        dlg->SendDlgItemMessage(IDC_SEARCH_FOLDER, CB_GETLBTEXT, 8, reinterpret_cast<LPARAM>(last));
        EXPECT_STREQ(last, "草搞箱");
        CString text;
        dlg->GetDlgItem(IDC_SEARCH_FOLDER)->GetWindowText(text);
        EXPECT_STREQ(text, "全部");
        EXPECT_FALSE(dlg->GetDlgItem(IDC_SEARCH_AFTER)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_SEARCH_BEFORE)->IsWindowEnabled());
        EXPECT_EQ(dlg->GetReport().GetColumnCount(), 9);
        EXPECT_TRUE(dlg->GetReport().GetColumn(1)->IsTreeColumn());
        EXPECT_FALSE(dlg->GetReport().IsRemoveColumnsAllowed());
    });
}

TEST_F(FaxSearchTest, EveryFaxOfAllFoldersInTheFolderOrder) {
    openMailbox();
    withWindow([&](CFaxSearch* dlg) {
        const std::vector<Row> rows = search(dlg, {});
        std::vector<std::string> labels;
        for (const Row& r : rows) labels.push_back(r.label);
        // The order is the search's own: trash and drafts come before the failed folder, which the
        // tree shows ahead of the trash. The empty folder 废件箱 adds no row.
        EXPECT_EQ(labels,
                  (std::vector<std::string>{"收件箱", "收件箱", "收件箱", "回执箱", "回执箱",
                                            "发件箱", "已发件箱", "已发件箱", "垃圾箱", "草稿箱",
                                            "失败箱", "失败箱", "失败箱"}));
        EXPECT_EQ(rows[0].date, "2023-12-01 12:30:45");
    });
}

struct SearchCase {
    const char* name;
    Criteria criteria;
    std::vector<std::string> subjects;
};

class FaxSearchCases : public FaxSearchTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(FaxSearchCases, FindsTheMatchingFaxes) {
    openMailbox();
    withWindow([&](CFaxSearch* dlg) {
        EXPECT_EQ(subjects(search(dlg, GetParam().criteria)), GetParam().subjects);
    });
}

// Both bounds include their day and compare whole dates: 2023-11-30 to 2023-12-01 keeps faxes of
// both days although 30 is greater than 1, and the range over the year end works although month 12
// is greater than month 1. The folder is matched by the text of its list entry: 草搞箱 reaches the
// drafts, while 草稿箱, the label on a found row, reaches nothing. Part of a subject is enough, as 失败
// finds 失败一, 失败二 and 失败三.
const SearchCase kSearchCases[] = {
    {"DraftEntryLabelledAsDrafts", {"草搞箱"}, {"草稿"}},
    {"UnknownFolderText", {"草稿箱"}, {}},
    {"NumberInCaller", {"收件箱", "111"}, {"报价"}},
    {"NumberInCalled", {"收件箱", "0898222"}, {"报价", "语音"}},
    {"NameKeepsLetterCase", {"收件箱", "", "Li"}, {"Scan"}},
    {"NameInOtherCaseDoesNotMatch", {"收件箱", "", "li"}, {}},
    {"Company", {"全部", "", "", "Works"}, {"Scan"}},
    {"Subject", {"全部", "", "", "", "失败"}, {"失败一", "失败二", "失败三"}},
    {"BoundsAcrossAMonthEnd",
     {"收件箱", "", "", "", "", "2023-11-30", "2023-12-01"},
     {"报价", "Scan"}},
    {"LowerBoundIncludesItsDay", {"收件箱", "", "", "", "", "2023-12-02"}, {"语音"}},
    {"UpperBoundAcrossAYearEnd",
     {"全部", "", "", "", "", "2023-12-31", "2024-01-01"},
     {"回执", "孤儿", "合同", "已发", "已发二", "失败一", "失败二", "失败三"}},
};

INSTANTIATE_TEST_SUITE_P(Criteria, FaxSearchCases, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaxSearchTest, OneChildRowPerResultEntryWithTheFolderText) {
    Records r = defaultRecords();
    r.outbox = "<Fax Topic=\"出\" Date=\"2024-01-01 12:00:00\" CreateTime=\"20240101120000\">" +
               result("U900", "0898901", "") + "</Fax>";
    openMailbox(r);
    withWindow([&](CFaxSearch* dlg) {
        std::vector<Row> rows = search(dlg, {"收件箱"});
        ASSERT_EQ(rows.size(), 3u);
        // The child text depends on the folder: the inbox gives ID and duration, the failed folder
        // adds pages and pages sent, and the outbox gives only the ID.
        EXPECT_EQ(rows[0].children,
                  (std::vector<std::pair<std::string, std::string>>{{"ID[U100]时长[30]", "成功"}}));
        EXPECT_EQ(rows[2].children, (std::vector<std::pair<std::string, std::string>>{
                                        {"ID[U102]时长[30]", "成功"}, {"ID[U103]时长[30]", "忙"}}));
        rows = search(dlg, {"失败箱"});
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].children, (std::vector<std::pair<std::string, std::string>>{
                                        {"ID[U300]页数[2]发送页数[1]时长[30]", "无应答"}}));
        rows = search(dlg, {"发件箱"});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].children,
                  (std::vector<std::pair<std::string, std::string>>{{"ID[U900]", "成功"}}));
        // The tree column opens and closes the child rows.
        CXTPReportControl& report = dlg->GetReport();
        // One fax and its open child make two rows; folding the fax leaves one.
        EXPECT_EQ(report.GetRowCount(), 2);
        report.SetRowExpanded(0, false);
        EXPECT_EQ(report.GetRowCount(), 1);
    });
}

TEST_F(FaxSearchTest, ADateThatDoesNotParseFailsAnActiveBound) {
    Records r = defaultRecords();
    r.deposebox = "<Fax Topic=\"坏\" Date=\"昨天\" CreateTime=\"20240101120001\"/>";
    openMailbox(r);
    withWindow([&](CFaxSearch* dlg) {
        std::vector<Row> rows = search(dlg, {"废件箱"});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].date, "");
        // With the bounds off the fax was listed with an empty date. Even a bound as early as
        // 2000-01-01 drops it, because there is no date to compare.
        EXPECT_TRUE(search(dlg, {"废件箱", "", "", "", "", "2000-01-01"}).empty());
    });
}

// Dates and numbers are read as the C library's scanf and atoi read them:
// leading spaces and a sign, digits up to the first other byte.
TEST_F(FaxSearchTest, DatesAndNumbersAreReadByTheirLeadingDigits) {
    // The Date attribute as written in the file, and the date column.
    const std::pair<const char*, const char*> dates[] = {
        {" 2024-1-2 3:4:5", "2024-01-02 03:04:05"},
        {"2024-01-02&#9;03:04:05 后", "2024-01-02 03:04:05"},
        {"2024-+1-02 00:00:-0", "2024-01-02 00:00:00"},
        {"2024-01-0203:04:05", ""},
        {"2024-01-02", ""},
        {"2024 -01-02 00:00:00", ""},
        {"2024-02-30 00:00:00", ""},
        {"2024-01-02 00:00:+", ""},
        {"99999999999999999999-01-02 00:00:00", ""},
    };
    // A date needs six numbers with their separators; a tab counts as space and text after the
    // seconds is ignored. In "2024-01-0203:04:05" the day takes the digits 0203, so no hour is
    // left before the colon. In "2024 -01-02" a space stands where the dash must follow. A lone
    // sign is no number, 2024-02-30 is no calendar day, and a year of twenty digits does not fit
    // an int. Such dates are shown empty, but their faxes are still listed.
    Records r = defaultRecords();
    r.deposebox.clear();
    for (const auto& [date, shown] : dates)
        r.deposebox += std::string("<Fax Date=\"") + date + "\"/>";
    // Here " +2" is read as 2, "1页" as 1 and "-3" stays negative. Text without leading digits,
    // such as "x1" or an empty value, gives 0, and the tab and space before 45s are skipped.
    r.failedbox =
        "<Fax Topic=\"t\"><resultinfo faxid=\"U1\" pages=\" +2\" sendpages=\"1页\" "
        "sessiontime=\"\"/><resultinfo faxid=\"U2\" pages=\"-3\" sendpages=\"x1\" "
        "sessiontime=\"&#9; 45s\"/></Fax>";
    openMailbox(r);
    withWindow([&](CFaxSearch* dlg) {
        const std::vector<Row> rows = search(dlg, {"废件箱"});
        ASSERT_EQ(rows.size(), std::size(dates));
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].date, dates[i].second) << i;
        EXPECT_EQ(search(dlg, {"失败箱"})[0].children,
                  (std::vector<std::pair<std::string, std::string>>{
                      {"ID[U1]页数[2]发送页数[1]时长[0]", "成功"},
                      {"ID[U2]页数[-3]发送页数[0]时长[45]", "成功"}}));
    });
}

// Attribute names in any letter case, the first of them counting; values cut
// to 1023 bytes, never inside a character, before the criteria test them.
TEST_F(FaxSearchTest, FieldsByNameInAnyCaseCutBeforeTheyAreTested) {
    // Each character takes two bytes here, so 1023 bytes hold 511 of them and half of the next,
    // and the cut falls back to 1022. The final 尾 starts at offset 1030 and is lost before the
    // subject is tested, so searching for it finds nothing.
    std::string longTopic;
    for (int i = 0; i < 515; ++i) longTopic += "名";  // 1030 bytes
    Records r = defaultRecords();
    r.deposebox =
        "<Fax topic=\"小写\" TOPIC=\"大写\" date=\"2024-01-02 00:00:00\"/>"
        "<Fax Topic=\"" +
        longTopic + "尾\"/>";
    openMailbox(r);
    withWindow([&](CFaxSearch* dlg) {
        const std::vector<Row> rows = search(dlg, {"废件箱"});
        ASSERT_EQ(rows.size(), 2u);
        // topic stands before TOPIC in the element, so its value wins.
        EXPECT_EQ(rows[0].subject, "小写");
        EXPECT_EQ(rows[0].date, "2024-01-02 00:00:00");
        EXPECT_EQ(rows[1].subject, longTopic.substr(0, 1022));
        EXPECT_EQ(search(dlg, {"废件箱", "", "", "", "名名"}).size(), 1u);
        EXPECT_TRUE(search(dlg, {"废件箱", "", "", "", "尾"}).empty());
    });
}

TEST_F(FaxSearchTest, UnreadRowsAreBoldAndSortByTheHeader) {
    openMailbox();
    withWindow([&](CFaxSearch* dlg) {
        search(dlg, {"收件箱"});
        CXTPReportControl& report = dlg->GetReport();
        // Descending by date, so the newest fax comes first once Populate has rebuilt the rows.
        report.SetSortColumn(3, false);
        report.Populate();
        EXPECT_EQ(caption(report.GetRow(0).record, 2), "语音");
        XTP_REPORTRECORDITEM_METRICS metrics;
        report.GetRow(0).record->GetItemMetrics(nullptr, &metrics);
        // The search lists every fax as read.
        EXPECT_FALSE(metrics.bold);
        // The search yields no unread row, so the bold style is checked on a record built
        // directly.
        CMessageRecord unread(1, 1, "1", "n", COleDateTime(2024, 1, 1, 0, 0, 0), 0, "", "s", "l",
                              "", "");
        unread.GetItemMetrics(nullptr, &metrics);
        EXPECT_TRUE(metrics.bold);
        EXPECT_EQ(unread.GetItem(0)->GetIconIndex(), 6);
        EXPECT_EQ(unread.GetItem(1)->GetIconIndex(), 3);
        EXPECT_TRUE(unread.GetItem(8)->IsChecked());
    });
}

// A thread files faxes while the window searches: each search sees whole
// faxes, and account.xml ends as the filing alone leaves it.
TEST_F(FaxSearchTest, FilingDuringASearchKeepsBothWhole) {
    openMailbox();
    constexpr int kFiled = 30;
    withWindow([&](CFaxSearch* dlg) {
        std::thread filer([] { fileFaxes(kFiled); });
        // The inbox starts with three faxes. Filing only adds, so the row count may not fall from
        // one search to the next.
        size_t seen = 3;
        for (int k = 0; k < 20; ++k) {
            const std::vector<Row> rows = search(dlg, {"收件箱"});
            EXPECT_GE(rows.size(), seen);
            seen = rows.size();
            for (const Row& r : rows)
                if (r.subject == "filed") {
                    // A filed fax without its child row would mean that the search saw it half
                    // written.
                    ASSERT_EQ(r.children.size(), 1u);
                }
        }
        filer.join();
    });
    // Checked on the reloaded store: 3 + 30 faxes sit at indexes 0 to 32. Fax[32] is the last one
    // filed, number 29 counted from 0, and nothing follows it.
    ASSERT_TRUE(CAccountHelp::getInstance()->reload());
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax"), 3 + kFiled);
    EXPECT_EQ(count("Account[0]/Folder[0]/Fax[33]"), 0);
    EXPECT_EQ(attr("Account[0]/Folder[0]/Fax[32]", "CreateTime"), "06010000000029");
}

}  // namespace
}  // namespace viewstest
