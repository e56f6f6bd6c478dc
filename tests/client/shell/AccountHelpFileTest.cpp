// A damaged account.xml is never taken for a good one: the store falls back
// to the backup copy and leaves the damaged file for the next good save.
#include <gtest/gtest.h>

#include <string>

#include "tests/client/shell/AccountHelpFixture.h"

namespace {

class AccountFileTest : public AccountStoreTest {};

TEST_F(AccountFileTest, ADamagedFileFallsBackToTheBackupCopy) {
    const std::string good = accountFile(defaultAccount(), kAllFolders);
    const std::string damaged[] = {
        good + "trailing text",
        accountFile(defaultAccount("Name=\"second\""), kAllFolders),  // Name given twice
        accountFile(defaultAccount("Note=\"a & b\""), kAllFolders),
    };
    for (const std::string& file : damaged) {
        SCOPED_TRACE(file.substr(file.size() - 40));
        m_dir.write("account-bak.xml", good);
        writeAccountFile(file);
        auto store = openStore();
        ASSERT_TRUE(store->isLoaded());
        EXPECT_STREQ(store->getAttr("Account[0]", "Name"), "测试");
        EXPECT_EQ(m_dir.read("account.xml"), file);  // not saved over at start
        EXPECT_TRUE(m_messages.empty());
    }
}

}  // namespace
