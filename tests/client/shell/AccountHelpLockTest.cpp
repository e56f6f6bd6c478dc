// The account store under concurrent filing, reloads and saves, and the
// outcome a filing reports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Files.h"
#include "tests/client/shell/AccountHelpFixture.h"

namespace {

// Each test starts from a loaded store over an account file with a default account and the folders
// of kAllFolders. SetUp asserts both the mkdir and the load, so a test body never runs against an
// empty store.
class AccountLockTest : public AccountStoreTest {
  protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        writeAccountFile(accountFile(defaultAccount(), kAllFolders));
        ASSERT_EQ(mkdir(m_dir.file("data").c_str(), 0700), 0);
        m_store = openStore();
        ASSERT_TRUE(m_store->isLoaded());
    }
    // The uid doubles as the content, and an attachfilecount of 0 announces no attachments, so
    // events made here differ only by uid.
    static std::unique_ptr<MCP::Event> received(const std::string& uid) {
        return makeEvent(
            {{"event", "faxreceived"}, {"uid", uid}, {"content", uid}, {"attachfilecount", "0"}});
    }

    std::unique_ptr<CAccountHelp> m_store;
};

TEST_F(AccountLockTest, FilingsBesideReloadsAndSavesAllReachTheFile) {
    constexpr int kFilings = 80;
    std::atomic<bool> done{false};
    // Only the filer thread appends to this, and it is read after the join, so it needs no lock.
    // The atomic flag is what the three threads share directly.
    std::vector<std::string> filed;
    std::thread filer([&] {
        for (int i = 0; i < kFilings; ++i) {
            const std::string uid = "C" + std::to_string(i);
            if (m_store->addInBox(received(uid).get()) == 1)
                filed.push_back(uid);
        }
        // Set after the last filing, so reloads and saves keep competing for as long as anything
        // is being filed.
        done = true;
    });
    std::thread reloader([&] {
        while (!done) m_store->reload();
    });
    std::thread saver([&] {
        while (!done) m_store->save();
    });
    // The filer is joined first because the other two loops end only once it has set done.
    filer.join();
    reloader.join();
    saver.join();

    EXPECT_EQ(filed.size(), static_cast<size_t>(kFilings));
    auto doc = onDisk();
    // A reload that replaced the tree between a filing and its save would lose a record here,
    // although addInBox had returned 1 for it.
    EXPECT_EQ(doc->getCount("Account[0]/Folder[0]/Fax"), static_cast<int>(filed.size()));
    for (const std::string& uid : filed) {
        const std::string path = "//Fax[@faxid='" + uid + "']";
        EXPECT_EQ(doc->getCount(path.c_str()), 1) << uid;
        // Never half a record: the last attribute of a filing is on disk.
        EXPECT_EQ(doc->getCount((path + "[@Pages]").c_str()), 1) << uid;
    }
}

TEST_F(AccountLockTest, FilingTellsFiledDuplicateAndFailedApart) {
    using Filing = CAccountHelp::Filing;
    // Starts at Failed so that Filed below can only come from the call itself.
    Filing outcome = Filing::Failed;
    EXPECT_EQ(m_store->addInBox(received("D1").get(), &outcome), 1);
    EXPECT_EQ(outcome, Filing::Filed);
    EXPECT_EQ(m_store->addInBox(received("D1").get(), &outcome), 0);
    EXPECT_EQ(outcome, Filing::Duplicate);

    // The save of the filing fails (its rename, the last step but one):
    // failed, not a duplicate, until it is on disk.
    vplat::failFileStepForTesting(1000);
    // D0 is filed with the limit far out of reach, only to count the file steps of one complete
    // filing. If it took 6 steps, the next filing is made to fail at step 5.
    ASSERT_EQ(m_store->addInBox(received("D0").get()), 1);
    const int steps = vplat::fileStepsForTesting();
    vplat::failFileStepForTesting(steps - 1);
    EXPECT_EQ(m_store->addInBox(received("D2").get(), &outcome), 0);
    EXPECT_EQ(outcome, Filing::Failed);
    vplat::failFileStepForTesting(1);
    EXPECT_EQ(m_store->addInBox(received("D2").get(), &outcome), 0);
    EXPECT_EQ(outcome, Filing::Failed);
    vplat::failFileStepForTesting(0);
    EXPECT_EQ(onDisk()->getCount("//Fax[@faxid='D2']"), 0);
    // Announced again with the disk writable: it reaches the file.
    EXPECT_EQ(m_store->addInBox(received("D2").get(), &outcome), 0);
    // The return value is 0 and the outcome Duplicate, yet this is the call that brings D2 to the
    // file: the failed filings left the record in the loaded store, and announcing it again gets
    // it saved.
    EXPECT_EQ(outcome, Filing::Duplicate);
    EXPECT_EQ(onDisk()->getCount("//Fax[@faxid='D2']"), 1);

    EXPECT_EQ(m_store->addInBox(nullptr, &outcome), 0);
    EXPECT_EQ(outcome, Filing::Failed);
}

TEST_F(AccountLockTest, FilingWithoutTheAccountFails) {
    writeAccountFile(accountFile("Default=\"no\"", kAllFolders));
    auto store = openStore();
    // Starts at the opposite value, so a call that left the outcome untouched would be noticed.
    CAccountHelp::Filing outcome = CAccountHelp::Filing::Filed;
    EXPECT_EQ(store->addInBox(received("N1").get(), &outcome), 0);
    EXPECT_EQ(outcome, CAccountHelp::Filing::Failed);
}

}  // namespace
