// Selecting a folder of 10,000 faxes in the fax list (fill, sort by Date,
// first paint) and searching 10,000 records with 20,000 result rows (no
// criterion, and a selective name), against sqlite3 over the same rows in
// an in-memory table (ORDER BY Date DESC; LIKE on the same fields).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/mailbox/views/Drelo1View.h"
#include "client/mailbox/views/FaxSearch.h"
#include "client/resources/MailboxViewIds.h"
#include "client/resources/Resources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "platform/crypt/UserProtect.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Paths.h"

namespace {

// Measures filling the fax list and running the fax search on generated records, and the same two
// jobs as SQL queries. fieldsOf() is the single source of the data: it feeds the account XML for
// the application and the in-memory tables for sqlite3. The application benchmarks first set up a
// temporary installation, then drive the real view and dialog under a shared frame window. The
// sqlite3 ones prepare a statement once and step through it on each pass, reading the columns as
// text. Both sides check their row counts after the loop, so a run that lost rows is reported as
// an error.
constexpr int kRecords = 10000;

// The record i's fields, the same for the account file and the table.
struct Fields {
    std::string name, date, caller, called, company, topic, createTime;
};

Fields fieldsOf(int i) {
    char date[32], createTime[16];
    // Days stop at 28, so each date exists in every month, and zero padding makes text order equal
    // time order. Record 1234 gives 2012-11-03 10:34:58. The pattern repeats every 840 records, so
    // a sort by date has ties.
    std::snprintf(date, sizeof date, "20%02d-%02d-%02d %02d:%02d:%02d", 10 + i % 14, 1 + i % 12,
                  1 + i % 28, i % 24, i % 60, (i * 7) % 60);
    // Month, day and the record number in ten digits, 14 characters in all: record 1234 gives
    // 11030000001234. The number keeps the value unique even where dates repeat.
    std::snprintf(createTime, sizeof createTime, "%02d%02d%010d", 1 + i % 12, 1 + i % 28, i);
    // Records 0, 500, 1000 and so on, 20 in all, are named Zhang Wei. No generated name contains
    // "Zhang", which is what makes the name search selective and its result predictable.
    return {i % 500 == 0 ? "Zhang Wei" : "名字" + std::to_string(i % 97),
            date,
            "0898" + std::to_string(100000 + i),
            "0755" + std::to_string(200000 + i % 1000),
            "公司" + std::to_string(i % 50),
            "主题" + std::to_string(i),
            createTime};
}

// A temporary program folder with one account in it. folder is the path for the standard library
// and program the same place as a path for the Win32-style calls, so the two are not
// interchangeable.
struct Installation {
    std::string folder;
    std::string program;

    Installation() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "mailboxviews-bench-XXXXXX").string();
        folder = mkdtemp(tmpl.data()) ? tmpl : ".";
        program = vplat::systemPath(folder);
        // Needs program to be set, as the account's Directory attribute is built from it.
        writeAccountFile();
        theApp.setAppDirectory(program.c_str());
        vplat::setCryptKeyFolder(folder + "/key");
        SetCurrentDirectoryA(program.c_str());
        resources::registerClientResources();
        // Asked for last, once the account file, application directory, key folder, current
        // directory and resources are in place, so that whatever it loads on first use can find
        // them.
        CAccountHelp::getInstance();
    }
    ~Installation() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Writes one account with one folder, which is what "Account[0]/Folder[0]" and the folder name
    // in the search refer to. Values go in without escaping, so fieldsOf() must not produce markup
    // characters or quotes.
    void writeAccountFile() const {
        std::ofstream out(folder + "/account.xml", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n"
               "<Account Name=\"测试\" Default=\"yes\" FaxUser=\"0898123456789\" Directory=\""
            << program
            << "\\data\">\r\n<Folder Name=\"收件箱\" Type=\"faxbox\" Directory=\"faxbox\">";
        for (int i = 0; i < kRecords; ++i) {
            const Fields f = fieldsOf(i);
            // Every third record is unread, with ReadFlag 0. database() repeats this rule and the
            // constant values, so a change here has to be made there as well.
            out << "<Fax Caller=\"" << f.caller << "\" Called=\"" << f.called << "\" Topic=\""
                << f.topic << "\" Name=\"" << f.name << "\" Company=\"" << f.company
                << "\" ReadFlag=\"" << (i % 3 ? 1 : 0) << "\" Flag=\"0\" Date=\"" << f.date
                << "\" CreateTime=\"" << f.createTime << "\" Pages=\"1\">";
            // Two results per fax, with ids such as U7-0 and U7-1, make the 20,000 result rows. An
            // empty cause stands for success, as in the query below.
            for (int k = 0; k < 2; ++k)
                out << "<resultinfo faxid=\"U" << i << "-" << k << "\" called=\"" << f.called
                    << "\" name=\"\" company=\"\" pages=\"1\" sessiontime=\"30\" sendpages=\"1\" "
                       "cause=\"\"/>";
            out << "<AttachFile File=\"p.tif\"/></Fax>";
        }
        out << "</Folder>\r\n</Account>\r\n</Accounts>\r\n";
    }
};

Installation& installation() {
    // Set up once for the process. The benchmarks call this before they create any view or dialog
    // and before their timed loops.
    static Installation* i = new Installation;
    return *i;
}

// A parent window for the panes.
CWnd* parentWindow() {
    // One frame is shared by all benchmarks. At 1200 by 800 it is larger than the 1100 by 600 view
    // placed in it.
    static CFrameWnd* frame = [] {
        auto* f = new CFrameWnd;
        f->Create(nullptr, "bench");
        f->MoveWindow(0, 0, 1200, 800, TRUE);
        return f;
    }();
    return frame;
}

void BM_SelectFolder(benchmark::State& state) {
    installation();
    auto* view = new CDrelo1View;
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1100, 600), parentWindow(), 1,
                 nullptr);
    for (auto _ : state) {
        // Each pass fills the same view again, so Fill has to replace the old rows; if it added to
        // them, the count check after the loop would fail.
        view->Fill("Account[0]/Folder[0]");
        // UpdateWindow paints at once instead of waiting for the message loop, which puts the
        // painting inside the measured time.
        view->GetListCtrl().UpdateWindow();
        benchmark::DoNotOptimize(view->GetListCtrl().GetItemCount());
    }
    if (view->GetListCtrl().GetItemCount() != kRecords)
        state.SkipWithError("not every record listed");
    view->DestroyWindow();
}
BENCHMARK(BM_SelectFolder)->Unit(benchmark::kMillisecond);

// The rows both sides must give: each fax found and its two result entries;
// the name "Zhang" is every 500th record's.
int searchRows(const char* name) {
    // With no name this is 10,000 * 3 = 30,000 rows; with one it is 20 * 3 = 60. Any nonempty name
    // is taken to be the one carried by every 500th record.
    return (*name ? kRecords / 500 : kRecords) * 3;
}

void search(benchmark::State& state, const char* name) {
    installation();
    CFaxSearch dlg;
    // The dialog is created modeless, so the code can set its fields and call its handler without
    // a message loop.
    dlg.Create(IDD_FAX_SEARCH, parentWindow());
    dlg.SetDlgItemText(IDC_SEARCH_FOLDER, "收件箱");
    dlg.SetDlgItemText(IDC_SEARCH_NAME, name);
    for (auto _ : state) {
        // The search is started by calling the button's handler directly. The same dialog serves
        // every pass, so the handler must leave the window open and begin with an empty report.
        dlg.OnOK();
        benchmark::DoNotOptimize(dlg.GetReport().GetRowCount());
    }
    state.counters["rows"] = dlg.GetReport().GetRowCount();
    if (dlg.GetReport().GetRowCount() != searchRows(name))
        state.SkipWithError("not the rows expected");
    dlg.DestroyWindow();
}

void BM_SearchAll(benchmark::State& state) {
    search(state, "");
}
BENCHMARK(BM_SearchAll)->Unit(benchmark::kMillisecond);

void BM_SearchName(benchmark::State& state) {
    search(state, "Zhang");
}
BENCHMARK(BM_SearchName)->Unit(benchmark::kMillisecond);

// --- the same rows in sqlite3 ---

sqlite3* database() {
    // The database is built on the first call and stays open, shared by all sqlite3 benchmarks,
    // which call this ahead of their timed loops.
    static sqlite3* db = [] {
        sqlite3* d = nullptr;
        sqlite3_open(":memory:", &d);
        // The fax columns other than id have no declared type, so values are stored as they were
        // bound. The index lets the join find a fax's results without scanning the whole result
        // table.
        sqlite3_exec(d,
                     "CREATE TABLE fax(id INTEGER PRIMARY KEY, Name, Date, Pages, Caller, Called, "
                     "Company, Topic, CreateTime, ReadFlag, Attach);"
                     "CREATE TABLE result(fax INTEGER, faxid, called, name, company, pages, "
                     "sessiontime, sendpages, cause);"
                     "CREATE INDEX result_fax ON result(fax);",
                     nullptr, nullptr, nullptr);
        // A single transaction around all inserts avoids a commit for each row.
        sqlite3_exec(d, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* fax = nullptr;
        sqlite3_stmt* res = nullptr;
        // Pages and Attach are literals, so they take no parameter number: id is 1, the seven
        // texts are 2 to 8 and ReadFlag is 9.
        sqlite3_prepare_v2(d, "INSERT INTO fax VALUES(?,?,?,1,?,?,?,?,?,?,1)", -1, &fax, nullptr);
        sqlite3_prepare_v2(d, "INSERT INTO result VALUES(?,?,?,'','',1,30,1,'')", -1, &res,
                           nullptr);
        for (int i = 0; i < kRecords; ++i) {
            const Fields f = fieldsOf(i);
            sqlite3_bind_int(fax, 1, i);
            // The order must follow the table's columns with Pages left out, because the loop
            // binds by position.
            const std::string* texts[] = {&f.name,    &f.date,  &f.caller,    &f.called,
                                          &f.company, &f.topic, &f.createTime};
            for (int k = 0; k < 7; ++k)
                sqlite3_bind_text(fax, 2 + k, texts[k]->c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(fax, 9, i % 3 ? 1 : 0);
            sqlite3_step(fax);
            sqlite3_reset(fax);
            for (int k = 0; k < 2; ++k) {
                const std::string id = "U" + std::to_string(i) + "-" + std::to_string(k);
                sqlite3_bind_int(res, 1, i);
                // SQLITE_TRANSIENT makes sqlite3 copy the text, which is needed because id and f
                // are gone before the next turn.
                sqlite3_bind_text(res, 2, id.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(res, 3, f.called.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(res);
                sqlite3_reset(res);
            }
        }
        sqlite3_finalize(fax);
        sqlite3_finalize(res);
        sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        return d;
    }();
    return db;
}

// Steps the statement to its end, touching every column; the row count.
int drain(sqlite3_stmt* st) {
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Asking for text also converts the integer columns, so each value is really produced and
        // not just stepped over.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        ++rows;
    }
    // The reset lets the next pass run the same statement from its first row.
    sqlite3_reset(st);
    return rows;
}

// What the list shows and keeps of a row: its six texts, the attachment
// mark, and the ReadFlag and CreateTime its row number is made of.
void BM_SqliteSelectFolder(benchmark::State& state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(database(),
                       "SELECT Name, Date, Pages, Caller, Company, Topic, CreateTime, ReadFlag, "
                       "Attach FROM fax ORDER BY Date DESC",
                       -1, &st, nullptr);
    int rows = 0;
    // The statement is prepared once, so parsing is not timed. No index covers Date, so every pass
    // does the sort again.
    for (auto _ : state) benchmark::DoNotOptimize(rows = drain(st));
    if (rows != kRecords)
        state.SkipWithError("not every record listed");
    sqlite3_finalize(st);
}
BENCHMARK(BM_SqliteSelectFolder)->Unit(benchmark::kMillisecond);

// The search's rows from the statement: a fax row when the fax changes, a
// child row per result entry, each text taken; the number of rows.
int drainSearch(sqlite3_stmt* st) {
    int rows = 0;
    // Record ids start at 0, so -1 makes the first row count as a new fax.
    sqlite3_int64 fax = -1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Relies on the query ordering by fax id, which keeps a fax's rows together. Fax 7 comes
        // as two joined rows: the first counts as fax and child, the second as a child only, 3 in
        // total.
        if (sqlite3_column_int64(st, 0) != fax) {
            fax = sqlite3_column_int64(st, 0);
            // Columns 1 to 10 belong to the fax and repeat on each joined row, so they are read
            // only once per fax. Those from 11 on belong to the result.
            for (int c = 1; c <= 10; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        if (sqlite3_column_type(st, 11) == SQLITE_NULL)
            continue;
        for (int c = 11; c < sqlite3_column_count(st); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        ++rows;
    }
    sqlite3_reset(st);
    return rows;
}

// The search's rows and texts: the fax's fields and label, and for each
// result entry its number, name, company, the result text and the cause or
// "成功". Like the search, only the criteria given are tested, byte-exact.
void sqliteSearch(benchmark::State& state, const char* name) {
    // LIKE ignores the case of ASCII letters by default. The setting belongs to the connection, so
    // it stays on for later benchmarks.
    sqlite3_exec(database(), "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    const std::string where = *name ? "WHERE f.Name LIKE ?1 " : "";
    sqlite3_stmt* st = nullptr;
    // The column order is fixed by drainSearch, which expects the id at 0, the fax fields at 1 to
    // 10 and the result fields after them. Ordering by rowid as well gives each fax's results in
    // the order they were inserted.
    sqlite3_prepare_v2(database(),
                       ("SELECT f.id, f.Caller, f.Name, f.Date, f.Company, f.Topic, '收件箱', "
                        "f.Called, f.Attach, f.ReadFlag, f.CreateTime, "
                        "printf('ID[%s]时长[%d]', r.faxid, r.sessiontime), r.called, r.name, "
                        "r.company, CASE r.cause WHEN '' THEN '成功' ELSE r.cause END "
                        "FROM fax f LEFT JOIN result r ON r.fax = f.id " +
                        where + "ORDER BY f.id, r.rowid")
                           .c_str(),
                       -1, &st, nullptr);
    const std::string pattern = std::string("%") + name + "%";
    // Without a name the statement has no ?1, so there is nothing to bind. With "Zhang" the
    // pattern is %Zhang%, which matches anywhere in the name.
    if (*name)
        sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    int rows = 0;
    for (auto _ : state) benchmark::DoNotOptimize(rows = drainSearch(st));
    state.counters["rows"] = rows;
    // Uses the same expected count as the dialog search, so both sides are held to the same amount
    // of work.
    if (rows != searchRows(name))
        state.SkipWithError("not the rows expected");
    sqlite3_finalize(st);
}

void BM_SqliteSearchAll(benchmark::State& state) {
    sqliteSearch(state, "");
}
BENCHMARK(BM_SqliteSearchAll)->Unit(benchmark::kMillisecond);

void BM_SqliteSearchName(benchmark::State& state) {
    sqliteSearch(state, "Zhang");
}
BENCHMARK(BM_SqliteSearchName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
