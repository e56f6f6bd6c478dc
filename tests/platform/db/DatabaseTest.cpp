/*
 * Tests of the database layer, which offers connections and record sets over a database kept in
 * one file. The fixture gives each test a folder of its own with a database holding an empty card
 * table, and the tests open their own connections to it by the same connection string. Failures
 * are compared by their DbError code, so a test can tell a closed object from a failed statement.
 * The two locking tests put a manual clock in place of the real one, and a second thread does the
 * waiting while the test moves the time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/db/Database.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;
using testsupport::writeBytes;
using vplat::db::Connection;
using vplat::db::DbError;
using vplat::db::Recordset;
using vplat::db::Value;

// Gives 0 when f throws nothing, so 0 stands for success in the checks. Only DbError is caught;
// another exception goes on to the test and fails it there.
int32_t errorCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.code();
    }
    return 0;
}

// Throws for a null value instead of giving an empty string; the round trip test relies on that.
std::string text(const Recordset& rs, const char* name) {
    return vplat::db::valueToText(rs.field(name).value);
}

// The cases fix how a value is read: the key matches in any letter case, blanks around key and
// value are dropped, and a quoted value may hold a semicolon. A doubled quote inside quotes counts
// as one, so 'it''s.mdb' gives it's.mdb. Without a data source the result is empty, not an error.
TEST(ConnectionStringTest, DataSourceIsFound) {
    struct Case {
        const char* cs;
        const char* source;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=netaddress4.0.mdb", "netaddress4.0.mdb"},
        {"data source = C:\\地址\\a.mdb ; Persist Security Info=False", "C:\\地址\\a.mdb"},
        {"Data Source=\"a;b.mdb\";Mode=Share", "a;b.mdb"},
        {"Data Source='it''s.mdb'", "it's.mdb"},
        {"Provider=x", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vplat::db::dataSourceOf(c.cs), c.source) << c.cs;
}

TEST(ConnectionStringTest, PasswordsAreMaskedForTheLog) {
    // The quoted password contains a semicolon, so cutting at the first one would leave cret'
    // readable. The mask is four stars whatever the length, and the blank after x stays where it
    // was.
    EXPECT_EQ(vplat::db::maskedConnectionString(
                  "Data Source=a.mdb;Jet OLEDB:Database Password='se;cret';PWD=x ;User ID=admin"),
              "Data Source=a.mdb;Jet OLEDB:Database Password=****;PWD=**** ;User ID=admin");
    EXPECT_EQ(vplat::db::maskedConnectionString("Data Source=a.mdb"), "Data Source=a.mdb");
}

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source = dir.file("netaddress4.0.mdb");
        cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + source;
        Connection make;
        // Opening does not create a missing file, so the file has to exist before the first open.
        writeBytes(source, "");  // an empty file is an empty database
        make.open(cs);
        make.execute("CREATE TABLE card (id INTEGER PRIMARY KEY, name TEXT, rate REAL, note TEXT)");
    }
    // The offline mark is set by path through a free function, not held by a connection. Clearing
    // it here also covers a test that ends early.
    void TearDown() override { vplat::db::setDataSourceOfflineForTesting(source, false); }

    TempFolder dir;
    std::string source;
    std::string cs;
};

TEST_F(DatabaseTest, OpenFailsForMissingAndForeignFiles) {
    Connection c;
    EXPECT_EQ(errorCodeOf([&] { c.open("Data Source=" + dir.file("none.mdb")); }),
              vplat::db::kErrFail);
    writeBytes(dir.file("text.mdb"), "this is not a database file at all, just text......");
    EXPECT_EQ(errorCodeOf([&] { c.open("Data Source=" + dir.file("text.mdb")); }),
              vplat::db::kErrFail);
    // Without a data source there is no file to open, and that is the same failure as a missing
    // one.
    EXPECT_EQ(errorCodeOf([&] { c.open("Provider=x"); }), vplat::db::kErrFail);
    EXPECT_EQ(c.state(), vplat::db::adStateClosed);
    // None of the failed opens left the connection half open, so a statement reports the closed
    // object, not a failed statement.
    EXPECT_EQ(errorCodeOf([&] { c.execute("SELECT 1"); }), vplat::db::kErrObjectClosed);
}

TEST_F(DatabaseTest, BoundValuesRoundTripUnchanged) {
    Connection c;
    c.open(cs);
    // Holds both kinds of quote, a two-byte character and the end of a statement. It comes back
    // unchanged only if it is passed as a bound value and not pasted into the SQL.
    const std::string tricky = "O'Brien \"镕\" '); DROP TABLE card; --";
    c.execute("INSERT INTO card (id, name, rate, note) VALUES (?, ?, ?, ?)",
              {Value(int64_t{7}), Value(tricky), Value(2.5), Value()});
    Recordset rs;
    rs.open("SELECT id, name, rate, note, length(name) AS n FROM card WHERE name = ?", c,
            vplat::db::adOpenDynamic, vplat::db::adLockOptimistic, vplat::db::adCmdText, {tricky});
    ASSERT_EQ(rs.state(), vplat::db::adStateOpen);
    ASSERT_FALSE(rs.isEOF());
    // Field names match in any letter case: the column is called id.
    EXPECT_EQ(text(rs, "ID"), "7");
    EXPECT_EQ(text(rs, "name"), tricky);
    EXPECT_EQ(text(rs, "rate"), "2.5");
    // The Chinese character is two bytes in the string but one character to length(), hence one
    // less than the byte count.
    EXPECT_EQ(text(rs, "n"), std::to_string(tricky.size() - 1));  // held as characters
    EXPECT_EQ(errorCodeOf([&] { text(rs, "note"); }), vplat::db::kErrTypeMismatch);
    EXPECT_EQ(errorCodeOf([&] { rs.field("nosuch"); }), vplat::db::kErrItemNotFound);
    rs.moveNext();
    EXPECT_TRUE(rs.isEOF());
    // Stepping from the last record to the end is allowed; a step from the end is an error.
    EXPECT_EQ(errorCodeOf([&] { rs.moveNext(); }), vplat::db::kErrNoCurrentRecord);
    rs.close();
    EXPECT_EQ(errorCodeOf([&] { rs.isEOF(); }), vplat::db::kErrObjectClosed);
}

TEST_F(DatabaseTest, StatementsAreCheckedBeforeTheyRun) {
    Connection c;
    c.open(cs);
    // Two statements in one call are refused. The count of 0 further down shows that no row was
    // left by this or the next two calls.
    EXPECT_EQ(errorCodeOf([&] { c.execute("INSERT INTO card (id) VALUES (1); DELETE FROM card"); }),
              vplat::db::kErrFail);
    // A placeholder without a value is an error; it is not taken as null.
    EXPECT_EQ(errorCodeOf([&] { c.execute("INSERT INTO card (id) VALUES (?)"); }),
              vplat::db::kErrFail);
    EXPECT_EQ(errorCodeOf([&] { c.execute("INSERT INTO nosuch VALUES (1)"); }),
              vplat::db::kErrFail);
    Recordset rs;
    rs.open("SELECT count(*) AS n FROM card", c, vplat::db::adOpenDynamic,
            vplat::db::adLockOptimistic, vplat::db::adCmdText);
    EXPECT_EQ(text(rs, "n"), "0");
    // A statement without rows leaves the record set closed.
    Recordset none;
    none.open("DELETE FROM card", c, vplat::db::adOpenDynamic, vplat::db::adLockOptimistic,
              vplat::db::adCmdText);
    EXPECT_EQ(none.state(), vplat::db::adStateClosed);
}

TEST_F(DatabaseTest, RollbackUndoesTheTransaction) {
    Connection c;
    c.open(cs);
    c.beginTrans();
    c.execute("INSERT INTO card (id) VALUES (1)");
    c.rollbackTrans();
    Recordset rs;
    rs.open("SELECT id FROM card", c, vplat::db::adOpenDynamic, vplat::db::adLockOptimistic,
            vplat::db::adCmdText);
    // At the end straight after opening means that there are no rows.
    EXPECT_TRUE(rs.isEOF());
}

TEST_F(DatabaseTest, ClosingTheConnectionClosesItsRecordSets) {
    Connection c;
    c.open(cs);
    Recordset rs;
    rs.open("SELECT id FROM card", c, vplat::db::adOpenDynamic, vplat::db::adLockOptimistic,
            vplat::db::adCmdText);
    c.close();
    EXPECT_EQ(rs.state(), vplat::db::adStateClosed);
    // Opening the connection again does not revive a record set that was closed with it.
    c.open(cs);
    EXPECT_EQ(rs.state(), vplat::db::adStateClosed);
}

TEST_F(DatabaseTest, AnOfflineDataSourceFailsAndDropsItsConnections) {
    Connection c;
    c.open(cs);
    Recordset rs;
    rs.open("SELECT id FROM card", c, vplat::db::adOpenDynamic, vplat::db::adLockOptimistic,
            vplat::db::adCmdText);
    vplat::db::setDataSourceOfflineForTesting(source, true);
    EXPECT_EQ(c.state(), vplat::db::adStateOpen);  // not noticed yet
    // The record set's use is what finds the source gone; it fails and closes the connection under
    // it, which until then still said open.
    EXPECT_EQ(errorCodeOf([&] { rs.isEOF(); }), vplat::db::kErrFail);
    EXPECT_EQ(c.state(), vplat::db::adStateClosed);
    EXPECT_EQ(errorCodeOf([&] { c.open(cs); }), vplat::db::kErrFail);
    vplat::db::setDataSourceOfflineForTesting(source, false);
    c.open(cs);
    c.execute("INSERT INTO card (id) VALUES (3)");
}

TEST_F(DatabaseTest, ALockedDatabaseIsWaitedForOnTheClock) {
    vplat::ScopedManualClock clock;
    Connection holder;
    holder.open(cs);
    // Takes the write lock at once, without a first write, so the writer finds the database
    // locked.
    holder.execute("BEGIN IMMEDIATE");
    Connection writer;
    writer.open(cs);
    writer.setCommandTimeout(2);
    // Neither success (0) nor the code expected below, so a thread that never stored its result
    // shows.
    int32_t code = -1;
    std::thread t(
        [&] { code = errorCodeOf([&] { writer.execute("INSERT INTO card (id) VALUES (1)"); }); });
    ASSERT_TRUE(clock->awaitWaiters(1));
    clock->advance(1000);
    // The timeout is 2 seconds and the clock has moved 1000 ms, so the writer must still be
    // waiting. The next 1000 ms use up the rest and the statement fails.
    ASSERT_TRUE(clock->awaitWaiters(1));
    clock->advance(1000);
    t.join();
    EXPECT_EQ(code, vplat::db::kErrFail);
    holder.execute("COMMIT");
    writer.execute("INSERT INTO card (id) VALUES (1)");
}

// Opening reads the schema, which waits on the clock, too, while another
// connection holds the database for its commit.
TEST_F(DatabaseTest, OpeningWaitsForALockedDatabase) {
    vplat::ScopedManualClock clock;
    Connection holder;
    holder.open(cs);
    // An immediate transaction would still let others read; an exclusive one keeps out the schema
    // read of an opening connection.
    holder.execute("BEGIN EXCLUSIVE");
    Connection reader;
    int32_t code = -1;
    std::thread t([&] { code = errorCodeOf([&] { reader.open(cs); }); });
    ASSERT_TRUE(clock->awaitWaiters(1));
    // The lock goes before the clock moves, so the reader's next try succeeds. Only 10 ms are ever
    // added: a longer pause between tries would leave the join below waiting.
    holder.execute("COMMIT");
    clock->advance(10);
    t.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(reader.state(), vplat::db::adStateOpen);
}

}  // namespace
