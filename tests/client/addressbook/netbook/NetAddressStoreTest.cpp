/*
 * Drives the net address store event by event and checks what lands in its database. The fixture
 * gives each test a fresh database file, a manual clock and a store; a test pushes events, and
 * drain calls handleEvent on the test's own thread until the queue is empty. Tables are then read
 * back over a separate connection, so they show what reached the file and not what the store
 * remembers. Tests that push table rows open the pool before the first event is handled.
 */
#include <gtest/gtest.h>

#include "tests/client/addressbook/netbook/NetBookFixture.h"

namespace {

using netbooktest::NetBookTest;
using netbooktest::Table;

class NetAddressStoreTest : public NetBookTest {
  protected:
    // Sorted by key so that a comparison doesn't hang on insertion order. Numbers are compared as
    // text too.
    Table addresses() {
        return rows("select * from address_tbl order by address_id",
                    {"address_id", "address_type", "group_id", "address_name", "tel_number",
                     "fax_number", "enterprise_id", "faxuser", "status", "company", "email"});
    }
};

TEST_F(NetAddressStoreTest, InitReadsTheControlRow) {
    ASSERT_TRUE(exec("update netaddress_ctrl set version = '7', lastmodifytime = ?",
                     {std::string("2024-01-02 03:04:05")}));
    EXPECT_TRUE(store->init());
    EXPECT_EQ(store->getVersion(), "7");
    EXPECT_EQ(store->getLastModifyTime(), "2024-01-02 03:04:05");

    // The store still holds 7 and the time from the init above, so the empty strings below show
    // that init clears both when there is no control row, and that a missing row is no failure.
    ASSERT_TRUE(exec("delete from netaddress_ctrl"));
    EXPECT_TRUE(store->init());
    EXPECT_EQ(store->getVersion(), "");
    EXPECT_EQ(store->getLastModifyTime(), "");
}

TEST_F(NetAddressStoreTest, InitWithoutDatabaseFails) {
    std::filesystem::remove(dir.file("netaddress4.0.mdb"));
    EXPECT_FALSE(store->init());
    EXPECT_EQ(store->getVersion(), "");
    // The connect string is built from the program folder, so it is complete even with the file
    // gone and init failed.
    EXPECT_EQ(store->getConnectString(), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                             vplat::systemPath(dir.path()) + "\\netaddress4.0.mdb");
}

TEST_F(NetAddressStoreTest, NewAddressInsertsAndTheNextUpdates) {
    // The pool is opened before drain, which runs on this thread and moves no clock: a wait for a
    // connection would have nobody to end it.
    store->openPool();
    push({{"event", "netaddress"},
          {"table", "address_tbl"},
          {"address_id", "5"},
          {"address_type", "1"},
          {"group_id", "9"},
          {"address_name", "张三"},
          {"tel_number", "010-1"},
          {"fax_number", "010-2"},
          {"enterprise_id", "e1"},
          {"faxuser", "u1"},
          {"status", "1"},
          {"company", "某公司"},
          {"email", "a@b.c"}});
    drain();
    EXPECT_EQ(
        addresses(),
        (Table{{"5", "1", "9", "张三", "010-1", "010-2", "e1", "u1", "1", "某公司", "a@b.c"}}));
    // Without company and email the row keeps them.
    push({{"event", "NetAddress"},
          {"table", "ADDRESS_TBL"},
          {"address_id", "5"},
          {"address_type", "1"},
          {"group_id", "9"},
          {"address_name", "张三"},
          {"tel_number", "010-1"},
          {"fax_number", "020-9"},
          {"enterprise_id", "e1"},
          {"faxuser", "u1"},
          {"status", "0"}});
    // The second event spells its event and table names in other cases, so the update also shows
    // that both are matched without regard to case. In the same row the fax number goes from 010-2
    // to 020-9 and the status from 1 to 0.
    drain();
    EXPECT_EQ(
        addresses(),
        (Table{{"5", "1", "9", "张三", "010-1", "020-9", "e1", "u1", "0", "某公司", "a@b.c"}}));
    EXPECT_EQ(store->failedRows(), 0);
}

TEST_F(NetAddressStoreTest, GroupsAreKeyedByBothColumnsAndKeepQuotes) {
    store->openPool();
    // Quotes, a semicolon and a comment mark would break a statement that had the value pasted
    // into its text. The key must come back unchanged and still match on the later update.
    const char* quoted = "it's \"e\"; --";
    push({{"event", "netaddress"},
          {"table", "enterprise_group"},
          {"enterprise_id", quoted},
          {"group_id", "3"},
          {"group_name", "销售部"},
          {"status", "1"}});
    push({{"event", "netaddress"},
          {"table", "enterprise_group"},
          {"enterprise_id", quoted},
          {"group_id", "4"},
          {"group_name", "财务部"},
          {"status", "1"}});
    // Same enterprise and group 3 as the first event, so that row is updated. Group 4 differed in
    // one key column and got a row of its own.
    push({{"event", "netaddress"},
          {"table", "enterprise_group"},
          {"enterprise_id", quoted},
          {"group_id", "3"},
          {"group_name", "市场部"},
          {"status", "0"}});
    push({{"event", "netaddress"},
          {"table", "user_group"},
          {"faxuser", "u'1"},
          {"group_id", "3"},
          {"netfaxno", "9001"},
          {"group_name", "朋友"},
          {"status", "1"}});
    // Only netfaxno differs from the event before. It is no part of the key, so 9002 replaces 9001
    // and one row is left.
    push({{"event", "netaddress"},
          {"table", "user_group"},
          {"faxuser", "u'1"},
          {"group_id", "3"},
          {"netfaxno", "9002"},
          {"group_name", "朋友"},
          {"status", "1"}});
    drain();
    EXPECT_EQ(rows("select * from enterprise_group order by group_id",
                   {"enterprise_id", "group_id", "group_name", "status"}),
              (Table{{quoted, "3", "市场部", "0"}, {quoted, "4", "财务部", "1"}}));
    EXPECT_EQ(rows("select * from user_group", {"faxuser", "group_id", "netfaxno", "group_name"}),
              (Table{{"u'1", "3", "9002", "朋友"}}));
}

TEST_F(NetAddressStoreTest, OtherTablesAndEventsChangeNothing) {
    store->openPool();
    push({{"event", "netaddress"}, {"table", "netaddress_ctrl"}, {"version", "9"}});
    push({{"event", "netaddress"},
          {"table", "address_tbl; drop table user_group"},
          {"address_id", "1"}});
    push({{"event", "something"}, {"table", "address_tbl"}, {"address_id", "1"}});
    // drain returns only on an empty queue, so the three events are taken off it although none is
    // applied.
    drain();
    EXPECT_TRUE(addresses().empty());
    EXPECT_EQ(rows("select * from netaddress_ctrl", {"version"}), (Table{{""}}));
    // rows also expects its query to succeed, which shows that the user_group table still exists.
    EXPECT_TRUE(rows("select * from user_group", {"faxuser"}).empty());
}

TEST_F(NetAddressStoreTest, OverSetsEveryControlRowAndTheNextSyncTime) {
    // A second control row beside the one the database comes with. The over event writes its time
    // to both and leaves their versions alone.
    ASSERT_TRUE(exec("insert into netaddress_ctrl (version, lastmodifytime) values ('2', 'x')"));
    clock->setLocal(2024, 5, 6, 7, 8, 9);
    push({{"event", "NETADDRESS_OVER"}});
    drain();
    EXPECT_EQ(store->getLastModifyTime(), "2024-05-06 07:08:09");
    EXPECT_EQ(rows("select * from netaddress_ctrl", {"version", "lastmodifytime"}),
              (Table{{"", "2024-05-06 07:08:09"}, {"2", "2024-05-06 07:08:09"}}));
}

TEST_F(NetAddressStoreTest, OverWithoutControlRowAddsOneThatSurvivesARestart) {
    ASSERT_TRUE(exec("delete from netaddress_ctrl"));
    clock->setLocal(2025, 12, 31, 23, 59, 58);
    push({{"event", "netaddress_over"}});
    drain();
    // A second store over the same file has only the database to learn the time from. TearDown
    // destroys just the fixture's store, so this one is destroyed here.
    NetAddressHelp* again = NetAddressHelp::createForTesting();
    EXPECT_TRUE(again->init());
    EXPECT_EQ(again->getLastModifyTime(), "2025-12-31 23:59:58");
    NetAddressHelp::destroyForTesting(again);
}

// Without a database the pool holds no connection: the event waits, on the
// clock and then in the queue, and is applied once the database is there.
TEST_F(NetAddressStoreTest, EventsWaitForAPooledConnection) {
    std::filesystem::rename(dir.file("netaddress4.0.mdb"), dir.file("away.mdb"));
    store->openPool();
    push({{"event", "netaddress"}, {"table", "address_tbl"}, {"address_id", "8"}});
    // The wait for a connection is on the manual clock, so handleEvent runs on another thread
    // while this one moves the clock.
    withClockMoving([&] { store->handleEvent(); });
    EXPECT_EQ(store->queuedForTesting(), 1u);
    std::filesystem::rename(dir.file("away.mdb"), dir.file("netaddress4.0.mdb"));
    // openPool isn't called again: the pool gets its connection during this call.
    withClockMoving([&] { store->handleEvent(); });
    EXPECT_EQ(store->queuedForTesting(), 0u);
    EXPECT_EQ(addresses().size(), 1u);
}

}  // namespace
