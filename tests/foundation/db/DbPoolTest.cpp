/*
 * Exercises single database connections and the pool that hands them out, on two small databases
 * made anew for each test. The main and the back-up file start with the same empty table, so the
 * rows found later tell which of them a statement reached. Calls answer 1 for success and 0 for
 * failure, and the captured log shows what was reported on the way. Tests switch a data source off
 * to provoke a lost connection; TearDown switches both on again, because that setting is not part
 * of the fixture object.
 */
#include <gtest/gtest.h>

#include "foundation/core/Log.h"
#include "foundation/db/DbPool.h"
#include "foundation/db/DbTool.h"
#include "platform/win32/Console.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::writeBytes;

class DbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cpLogSetPriority(10);
        source = dir.file("netaddress4.0.mdb");
        backup = dir.file("backup.mdb");
        cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + source;
        backCs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + backup;
        for (const std::string& file : {source, backup}) {
            // The file has to exist first, since connecting to an absent one fails; an empty file
            // is accepted as an empty database.
            writeBytes(file, "");
            DbTool make;
            ASSERT_EQ(make.connect(("Data Source=" + file).c_str()), 1);
            ASSERT_EQ(make.Execute("CREATE TABLE card (id INTEGER PRIMARY KEY, name TEXT UNIQUE)"),
                      1);
        }
        // Drops what the set-up wrote, so that logged() finds only messages of the test itself.
        log.clear();
    }
    void TearDown() override {
        vplat::db::setDataSourceOfflineForTesting(source, false);
        vplat::db::setDataSourceOfflineForTesting(backup, false);
        cpLogResetForTesting();
    }
    // Searches everything captured since the last clear, so a match does not tell which call wrote
    // it. Clear the log first where that matters.
    bool logged(const std::string& text) const {
        return log.text().find(text) != std::string::npos;
    }
    // Reads the column row by row, with AddRecord moving to the next row, and closes the record
    // set at the end because an open one makes the next query fail. It uses EXPECT, as ASSERT
    // cannot be used in a function that returns a value.
    std::vector<std::string> names(DbTool& tool) {
        std::vector<std::string> out;
        EXPECT_EQ(tool.OpenQuery("SELECT name FROM card ORDER BY id"), 1);
        while (!tool.isEOF()) {
            out.push_back(tool.GetRecordItemString("name"));
            tool.AddRecord();
        }
        tool.closeRecordset();
        return out;
    }

    // Connections and pools are locals of the test bodies, so they are gone before TearDown runs
    // and before this folder object is destroyed.
    TempFolder dir;
    std::string source, backup, cs, backCs;
    vplat::ScopedStderrCaptureForTesting log;
};

TEST_F(DbTest, BoundValuesWithQuotesAreStoredAndReadBackUnchanged) {
    DbTool tool;
    ASSERT_EQ(tool.connect(cs.c_str()), 1);
    EXPECT_EQ(tool.state(), STATE_IDLE);
    // Both kinds of quotes, a character outside ASCII and text that would end the statement if it
    // were pasted in; as a bound value it is plain data.
    const std::string tricky = "O'Brien \"镕\" '); DELETE FROM card; --";
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (?, ?)",
                           {DbValue(int64_t{1}), DbValue(tricky)}),
              1);
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (2, 'plain')"), 1);
    ASSERT_EQ(tool.OpenQuery("SELECT id, name FROM card WHERE name = ?", {DbValue(tricky)}), 1);
    ASSERT_EQ(tool.isEOF(), 0);
    // The column is selected as id: field names match in either case, and a number is read as
    // text.
    EXPECT_STREQ(tool.GetRecordItemString("ID"), "1");
    EXPECT_STREQ(tool.GetRecordItemString("name"), tricky.c_str());
    // Stepping off the last row still succeeds; only a further step, from the end, gives 0.
    EXPECT_EQ(tool.AddRecord(), 1);
    EXPECT_EQ(tool.isEOF(), 1);
    EXPECT_EQ(tool.AddRecord(), 0);
    // A record set left open makes the next query fail (and reopen the connection).
    EXPECT_EQ(tool.OpenQuery("SELECT id FROM card"), 0);
    // Both rows are there, so the DELETE inside the text never ran.
    EXPECT_EQ(names(tool), (std::vector<std::string>{tricky, "plain"}));
}

TEST_F(DbTest, AFailedStatementIsRolledBackAndTheConnectionStaysUsable) {
    DbTool tool;
    ASSERT_EQ(tool.connect(cs.c_str()), 1);
    ASSERT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (1, 'a')"), 1);
    // The second row breaks the unique name: neither row stays.
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) SELECT 2, 'b' UNION ALL SELECT 3, 'a'"), 0);
    EXPECT_TRUE(logged("dbtool::execute exception"));
    EXPECT_EQ(tool.Execute("INSERT INTO nosuch VALUES (1)"), 0);
    // Another transaction can begin: the failed ones were rolled back.
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (4, 'd')"), 1);
    EXPECT_EQ(names(tool), (std::vector<std::string>{"a", "d"}));
}

TEST_F(DbTest, ReadingFailuresGiveEmptyTextsAndEndTheLoop) {
    DbTool tool;
    ASSERT_EQ(tool.connect(cs.c_str()), 1);
    ASSERT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (1, NULL)"), 1);
    ASSERT_EQ(tool.OpenQuery("SELECT id, name FROM card"), 1);
    EXPECT_STREQ(tool.GetRecordItemString("nosuch"), "");
    EXPECT_TRUE(logged("GetRecordItemString (nosuch) recordset failed"));
    // A NULL gives the same empty text as an unknown column, so the returned text alone does not
    // tell them apart.
    EXPECT_STREQ(tool.GetRecordItemString("name"), "");
    EXPECT_EQ(tool.closeRecordset(), 1);
    EXPECT_EQ(tool.isEOF(), 1);  // a closed record set is the end
    EXPECT_EQ(tool.AddRecord(), 0);
    EXPECT_STREQ(tool.GetRecordItemString("id"), "");
    EXPECT_EQ(tool.closeRecordset(), 0);
    EXPECT_TRUE(logged("close recordset failed"));
    EXPECT_EQ(tool.OpenQuery("SELEC nonsense"), 0);
    EXPECT_TRUE(
        logged("OpenQuery _com_error 访问数据库服务器时发生异常.\n请与系统管理员联系,谢谢使用."));
    EXPECT_TRUE(logged("打开数据库失败,请检查网络，并尝试重新连接数据库！"));
    EXPECT_EQ(tool.OpenQuery("SELECT id FROM card"), 1);  // reopened after the failure
}

TEST_F(DbTest, LongValuesAreCutBetweenCharactersInTheBuffer) {
    DbTool tool;
    ASSERT_EQ(tool.connect(cs.c_str()), 1);
    std::string longText = "ab";  // then whole characters past the buffer's end
    while (longText.size() < DbTool::kFieldTextSize) longText += "镕";
    ASSERT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (1, ?)", {DbValue(longText)}), 1);
    ASSERT_EQ(tool.OpenQuery("SELECT name FROM card"), 1);
    // The text is two bytes shorter than the buffer: one byte holds the closing zero and one stays
    // unused, because no whole character fits into it.
    const std::string cut = tool.GetRecordItemString("name");
    EXPECT_EQ(cut.size(), DbTool::kFieldTextSize - 2);  // the next character does not fit
    EXPECT_EQ(cut, longText.substr(0, cut.size()));
    std::string whole;
    // The form that fills a string is not bound to the buffer's size and gives the full value.
    EXPECT_EQ(tool.GetRecordItemString("name", whole), 1);
    EXPECT_EQ(whole, longText);
}

TEST_F(DbTest, AConnectionThatDoesNotOpenStaysOutOfService) {
    DbTool tool;
    const std::string missing = "Data Source=" + dir.file("missing.mdb");
    EXPECT_EQ(tool.connect(missing.c_str()), 0);
    EXPECT_EQ(tool.connect(nullptr), 0);
    EXPECT_EQ(tool.state(), STATE_OUTOFSERVICE);
    EXPECT_EQ(tool.isIdle(), 0);
    EXPECT_TRUE(logged("打开数据库连接open connect<" + missing + ">"));
    EXPECT_TRUE(logged("数据库初始化错误!"));
    EXPECT_TRUE(logged("连接数据失败，请检查网络和数据库设置是否正确"));
    // With a back-up data source that opens.
    tool.setBackDsn(backCs.c_str());
    // The given string fails and the back-up string is tried next. A result of 1 therefore says
    // that one of the two opened, not which.
    EXPECT_EQ(tool.connect(missing.c_str()), 1);
    EXPECT_EQ(tool.state(), STATE_IDLE);
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (1, 'in backup')"), 1);
}

TEST_F(DbTest, PasswordsNeverReachTheLog) {
    DbTool tool;
    const std::string withPassword = cs + ";Jet OLEDB:Database Password=s3cret";
    // Both strings carry the password, so neither the first attempt nor one with the back-up
    // string may log it. The key stays readable and only its value is masked.
    tool.setBackDsn(withPassword.c_str());
    EXPECT_EQ(tool.connect(withPassword.c_str()), 1);
    EXPECT_TRUE(logged("Database Password=****"));
    EXPECT_FALSE(logged("s3cret"));
}

TEST_F(DbTest, ADroppedConnectionIsReopenedByTheNextOperation) {
    DbTool tool;
    tool.setBackDsn(backCs.c_str());
    ASSERT_EQ(tool.connect(cs.c_str()), 1);
    ASSERT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (1, 'x')"), 1);
    ASSERT_EQ(tool.OpenQuery("SELECT name FROM card"), 1);
    vplat::db::setDataSourceOfflineForTesting(source, true);
    // To the caller this looks just like the end of the rows, so a loop that ends does not prove
    // that every row was read.
    EXPECT_EQ(tool.isEOF(), 1);  // the database went away: reading loops end
    // Reopened on the back-up data source while the first is away.
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (2, 'y')"), 1);
    EXPECT_TRUE(logged("重新打开数据库连接　open connect<" + cs + ">"));
    EXPECT_TRUE(logged("open connect<" + backCs + ">"));
    // Only 'y' is found: the insert went to the back-up file, while 'x' stayed in the main one.
    EXPECT_EQ(names(tool), (std::vector<std::string>{"y"}));

    vplat::db::setDataSourceOfflineForTesting(backup, true);
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (3, 'z')"), 0);  // notices the drop
    // The next call starts with a known broken connection and tries to reconnect before anything
    // else. Clearing the log ties the messages below to that attempt.
    log.clear();
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (3, 'z')"), 0);
    EXPECT_TRUE(logged("DBTool::Execute Reconnect failed"));
    EXPECT_TRUE(logged("连接数据失败，请检查网络和数据库设置是否正确"));
    vplat::db::setDataSourceOfflineForTesting(source, false);
    EXPECT_EQ(tool.Execute("INSERT INTO card (id, name) VALUES (3, 'z')"), 1);
    // The main source is tried again once it is back. 'y' is not among the rows, as nothing is
    // copied between the two databases.
    EXPECT_EQ(names(tool), (std::vector<std::string>{"x", "z"}));
}

TEST_F(DbTest, ThePoolHandsOutTheLeastUsedIdleConnection) {
    DBPool pool;
    pool.setBackConnectString(backCs.c_str());
    EXPECT_STREQ(pool.getBackConnectString(), backCs.c_str());
    DbTool* tools[3];
    for (DbTool*& t : tools) {
        t = pool.createDbTool(cs.c_str());
        ASSERT_NE(t, nullptr);
    }
    EXPECT_TRUE(logged("createDbTool ...setBackDsn <" + backCs + ">"));
    // Use the first five times, then the second and the third twice each.
    const int uses[3] = {5, 2, 2};
    // Locking the other two leaves the pool a single idle connection, which is how each one gets
    // its planned number of uses.
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            if (j != k)
                tools[j]->lock();
        }
        for (int u = 0; u < uses[k]; ++u) {
            DbTool* t = pool.getIdleDBTool();
            ASSERT_EQ(t, tools[k]);
            // Gives the connection back at the end of each turn; without it the next turn would
            // find none idle.
            SmartRes hold(t);
        }
        for (int j = 0; j < 3; ++j) {
            if (j != k)
                tools[j]->unlock();
        }
    }
    DbTool* chosen = pool.getIdleDBTool();
    // With 5, 2 and 2 uses the second and third tie, and the one created first wins. Being handed
    // out is itself a use, which makes 3; the direct lock() calls in the loop were not counted.
    EXPECT_EQ(chosen, tools[1]);
    EXPECT_EQ(chosen->useCount(), 3);
    // The pool hands a connection out already locked, so the caller must only give it back.
    EXPECT_EQ(chosen->state(), STATE_BUSY);
    { SmartRes hold(chosen); }
    EXPECT_EQ(chosen->state(), STATE_IDLE);
    // A null pointer is accepted, which lets a caller wrap the result of getIdleDBTool even when
    // nothing was idle.
    SmartRes none(nullptr);
}

TEST_F(DbTest, WithoutAStringThePoolConnectsWithItsBackUpString) {
    DBPool pool;
    EXPECT_EQ(pool.createDbTool(), nullptr);  // no back-up string yet
    pool.setBackConnectString(backCs.c_str());
    DbTool* tool = pool.createDbTool();
    ASSERT_NE(tool, nullptr);
    // Creating a connection does not reserve it: it waits idle in the pool until it is asked for.
    EXPECT_EQ(pool.getIdleDBTool(), tool);
    SmartRes hold(tool);
    EXPECT_EQ(tool->Execute("INSERT INTO card (id, name) VALUES (7, 'b')"), 1);
    // A second connection straight to the back-up file shows that the row really went there.
    DbTool direct;
    ASSERT_EQ(direct.connect(("Data Source=" + backup).c_str()), 1);
    EXPECT_EQ(names(direct), (std::vector<std::string>{"b"}));
}

TEST_F(DbTest, WithEveryConnectionBusyThePoolLogsTheirStates) {
    DBPool pool;
    DbTool* a = pool.createDbTool(cs.c_str());
    DbTool* b = pool.createDbTool(cs.c_str());
    ASSERT_TRUE(a && b);
    // A connection that does not open is not kept, so the list of states below ends with
    // DbTool<1>.
    EXPECT_EQ(pool.createDbTool(("Data Source=" + dir.file("missing.mdb")).c_str()), nullptr);
    a->lock();
    b->lock();
    log.clear();
    EXPECT_EQ(pool.getIdleDBTool(), nullptr);
    EXPECT_TRUE(logged("DBPool::getIdleDBTool not found,list all dbtool state...."));
    EXPECT_TRUE(logged("DbTool<0> State=<STATE_BUSY>"));
    EXPECT_TRUE(logged("DbTool<1> State=<STATE_BUSY>"));
    EXPECT_FALSE(logged("DbTool<2>"));
    b->unlock();
    EXPECT_EQ(pool.getIdleDBTool(), b);
    // Both connections are still busy here; clear() does not wait for them to be given back.
    pool.clear();
    EXPECT_EQ(pool.getIdleDBTool(), nullptr);
}

TEST_F(DbTest, APooledConnectionInErrorRecovers) {
    DBPool pool;
    DbTool* tool = pool.createDbTool(cs.c_str());
    ASSERT_NE(tool, nullptr);
    vplat::db::setDataSourceOfflineForTesting(source, true);
    {
        DbTool* t = pool.getIdleDBTool();
        SmartRes hold(t);
        // The source is away, so this fails, yet the hold still returns the connection as idle.
        // The pool can then hand it out again, and its next statement reopens it.
        EXPECT_EQ(t->Execute("INSERT INTO card (id, name) VALUES (1, 'x')"), 0);
    }
    EXPECT_EQ(tool->state(), STATE_IDLE);  // the hold gave it back
    vplat::db::setDataSourceOfflineForTesting(source, false);
    DbTool* t = pool.getIdleDBTool();
    ASSERT_EQ(t, tool);
    SmartRes hold(t);
    EXPECT_EQ(t->Execute("INSERT INTO card (id, name) VALUES (1, 'x')"), 1);
    EXPECT_EQ(names(*t), (std::vector<std::string>{"x"}));
}

TEST(DbToolStateTest, StatesHaveTheirNames) {
    const char* expected[] = {"STATE_OUTOFSERVICE", "STATE_IDLE", "STATE_BUSY", "STATE_ERROR",
                              "STATE_UNKNOWN"};
    // The index is the numeric state, so changing the order of the states breaks this test. Values
    // below the range give the unknown name too.
    for (int s = 0; s < 5; ++s) EXPECT_STREQ(DbTool::stateName(s), expected[s]);
    EXPECT_STREQ(DbTool::stateName(-1), "STATE_UNKNOWN");
}

}  // namespace
