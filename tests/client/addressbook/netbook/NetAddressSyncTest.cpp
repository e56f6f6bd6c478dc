/*
 * Checks whole syncs, first with one statement failing and then with readers at work beside the
 * store's thread. A sync is a run of row events closed by an over event, and the stored time moves
 * on only if every row before it was applied. The old time therefore marks an unfinished sync,
 * which can be pushed again in full: rows are matched by key, so a repeat updates what is there
 * and inserts what was lost. The first test steps the store by hand; the second lets its thread
 * run on a paced clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "foundation/core/LocalTime.h"
#include "foundation/core/Log.h"
#include "platform/db/Database.h"
#include "tests/client/addressbook/netbook/NetBookFixture.h"

namespace {

using netbooktest::eventOf;
using netbooktest::NetBookTest;
using netbooktest::Table;

// Put in place before a sync so that a time left alone can be told from one newly written.
constexpr const char* kOldTime = "2023-01-01 00:00:00";

class NetAddressSyncTest : public NetBookTest {
  protected:
    // 20 rows over the three tables, some changing rows of the same sync.
    void pushSync() {
        for (int i = 1; i <= 20; ++i) {
            const std::string n = std::to_string(i);
            // Ids run from 1 to 7 and come round again, so later events change earlier rows.
            // Events 1 and 8 both give address 2, which ends up with the name and fax number of
            // event 8. Number 15 divides by both 3 and 5 and goes to enterprise_group, as that
            // test comes first.
            const std::string id = std::to_string(i % 7 + 1);
            if (i % 3 == 0) {
                store->pushEvent(eventOf({{"event", "netaddress"},
                                          {"table", "enterprise_group"},
                                          {"enterprise_id", "e"},
                                          {"group_id", id.c_str()},
                                          {"group_name", ("组" + n).c_str()},
                                          {"status", "1"}}));
            } else if (i % 5 == 0) {
                store->pushEvent(eventOf({{"event", "netaddress"},
                                          {"table", "user_group"},
                                          {"faxuser", "u"},
                                          {"group_id", id.c_str()},
                                          {"netfaxno", n.c_str()},
                                          {"group_name", "朋友"},
                                          {"status", "1"}}));
            } else {
                store->pushEvent(eventOf({{"event", "netaddress"},
                                          {"table", "address_tbl"},
                                          {"address_id", id.c_str()},
                                          {"address_name", ("名" + n).c_str()},
                                          {"fax_number", ("0755" + n).c_str()},
                                          {"status", "1"}}));
            }
        }
        store->pushEvent(eventOf({{"event", "netaddress_over"}}));
    }
    // Sorted by id because a row lost at first and inserted by the repeat lands behind the others.
    // The control table is left out, since its time differs from run to run.
    Table tables() {
        Table all = rows("select * from address_tbl order by address_id",
                         {"address_id", "address_name", "fax_number", "status"});
        for (auto& r : rows("select * from enterprise_group order by group_id",
                            {"enterprise_id", "group_id", "group_name"}))
            all.push_back(r);
        for (auto& r : rows("select * from user_group order by group_id",
                            {"faxuser", "group_id", "netfaxno"}))
            all.push_back(r);
        return all;
    }
    // Read from the database, to be held against the time the store keeps in memory. Without a
    // control row, at throws and the test fails.
    std::string storedTime() {
        return rows("select * from netaddress_ctrl", {"lastmodifytime"}).at(0).at(0);
    }
    // The time is written before init so that init loads it into the store; from then on both hold
    // the old time.
    void startFromOldTime() {
        ASSERT_TRUE(exec("update netaddress_ctrl set lastmodifytime = ?", {std::string(kOldTime)}));
        ASSERT_TRUE(store->init());
        store->openPool();
    }
};

// The n-th statement of the sync finds its database gone; every other one
// runs. The old time stays, and the sync run again gives a clean run's tables.
TEST_F(NetAddressSyncTest, FailedStatementKeepsTheTimeAndARepeatMends) {
    startFromOldTime();
    pushSync();
    drain();
    const Table clean = tables();
    // Eleven address events fall on 7 ids, four of them twice; the six enterprise and three user
    // events each have an id of their own.
    ASSERT_EQ(clean.size(), 7u + 6u + 3u);
    // Each new store works on the same path, so one name serves all rounds.
    const std::string source = vplat::db::dataSourceOf(store->getConnectString());
    for (int n = 1;; ++n) {
        // The old store goes before its file is overwritten. The new one is put in the same
        // member, which pushSync, rows and TearDown use.
        NetAddressHelp::destroyForTesting(store);
        freshDatabase();
        store = NetAddressHelp::createForTesting();
        clock->advance(1000);
        startFromOldTime();
        pushSync();
        // Taken before the steps, yet equal to the time the over event writes, because nothing
        // moves the manual clock while they run.
        const std::string nextTime = gtTime().toString();
        for (int step = 1; store->queuedForTesting() > 0; ++step) {
            // One step handles one event, so the source is offline for event n alone and back
            // before the next step or any check.
            vplat::db::setDataSourceOfflineForTesting(source, step == n);
            store->handleEvent();
            vplat::db::setDataSourceOfflineForTesting(source, false);
        }
        // A sync is 20 rows and the over event, so n = 21 fails the over event itself and n = 22
        // matches no step. That last round must end like the clean run.
        if (n > 21) {
            EXPECT_EQ(store->getLastModifyTime(), nextTime);
            EXPECT_EQ(tables(), clean);
            break;
        }
        // The time stays even where the tables come out right: with n = 1 address 2 is lost, but
        // event 8 inserts it later.
        EXPECT_EQ(store->getLastModifyTime(), kOldTime) << "statement " << n;
        EXPECT_EQ(storedTime(), kOldTime) << "statement " << n;
        EXPECT_EQ(store->failedRows(), 0);  // counted until the sync's end
        pushSync();
        drain();
        EXPECT_EQ(tables(), clean) << "statement " << n;
        EXPECT_EQ(store->getLastModifyTime(), storedTime());
        EXPECT_NE(storedTime(), kOldTime);
    }
}

// A clock whose pauses pass at once on the clock and take a fiftieth of
// their length in real time (a turn of the store 1 ms, a lock wait 0.1 ms):
// the store's thread and the readers' lock waits run by themselves, and
// the clock never runs far ahead of the work.
class PacedClock : public vplat::ManualClock {
  public:
    // ms * 20 microseconds is a fiftieth of ms milliseconds: a reader's pause of 5 takes 100
    // microseconds.
    void sleepMs(int64_t ms) override {
        advance(ms);
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 20));
    }
};

// The store's thread applies 1,000 rows, one a turn, while three readers
// walk the table on connections of their own.
TEST_F(NetAddressSyncTest, ReadersRunWhileTheThreadApplies) {
    constexpr int kRows = 1000;
    for (int i = 1; i <= kRows; ++i) {
        const std::string id = std::to_string(i);
        store->pushEvent(eventOf({{"event", "netaddress"},
                                  {"table", "address_tbl"},
                                  {"address_id", id.c_str()},
                                  {"address_name", "联系人"},
                                  {"status", "1"}}));
    }
    store->pushEvent(eventOf({{"event", "netaddress_over"}}));
    PacedClock paced;
    // Set before any thread starts, so that the store's thread and the readers all pause on this
    // clock.
    vplat::setClockForTesting(&paced);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0}, disorder{0}, reads{0};
    auto reader = [&] {
        const std::string cs = store->getConnectString();
        while (!stop) {
            DbTool db;
            if (!db.connect(cs.c_str()) ||
                !db.OpenQuery("select address_id from address_tbl order by rowid")) {
                ++failures;
                continue;
            }
            // Rows are inserted in id order, so a reader that comes midway may find fewer than
            // 1,000, but they must run 1, 2, 3 and so on without a gap.
            int expected = 1;
            for (; !db.isEOF(); db.AddRecord(), ++expected)
                if (std::string(db.GetRecordItemString("address_id")) != std::to_string(expected))
                    ++disorder;
            db.DisconnectDB();
            ++reads;
            vplat::clock().sleepMs(5);
        }
    };
    std::thread readers[3] = {std::thread(reader), std::thread(reader), std::thread(reader)};
    ASSERT_EQ(store->run(), 1);
    // The over event is last in the queue, so a time that is no longer empty means the rows are
    // done. The limit is in real time, as the paced clock runs ahead of it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (store->getLastModifyTime().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    for (auto& t : readers) t.join();
    // Readers are joined and the store's thread is stopped before the clock is put back, because
    // paced is a local that they use until then.
    store->kill();
    vplat::setClockForTesting(&clock.get());
    cpLogResetForTesting();
    EXPECT_FALSE(store->getLastModifyTime().empty());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(disorder, 0);
    // Without a finished walk the two zero counts above would prove nothing.
    EXPECT_GE(reads, 3);
    EXPECT_EQ(store->failedRows(), 0);
    EXPECT_EQ(rows("select count(*) as n from address_tbl", {"n"}), (Table{{"1000"}}));
}

}  // namespace
