/*
 * Checks how network groups and their cards appear beside the local book in the window's tree,
 * list and search results. writeNetBook supplies enterprise groups, personal groups and cards; a
 * card names its kind (1 enterprise, 2 personal) and its group's id, and a final 0 on a group or
 * card keeps it out of view. Both data sources are written before the window opens. Searches mix
 * local and network rows, and the tests then edit or delete from those mixed results.
 */
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using NetworkGroupsTest = BookFixture;

TEST_F(NetworkGroupsTest, GroupsListTheirLiveCardsInFiveColumns) {
    // The double quote and the apostrophe in the group names must reach the tree unchanged, and
    // the O'Brien group must still find its card.
    writeNetBook({{1, "销售\"一\"部", 1}, {2, "旧部", 0}, {3, "O'Brien", 1}}, {{5, "朋友", 1}},
                 {{1, 1, "赵", "甲司", "6601", "08981110001", "z@a.cn", 1},
                  {1, 1, "钱", "甲司", "6602", "08981110002", "q@a.cn", 0},
                  {1, 3, "孙", "乙司", "6603", "08981110003", "s@a.cn", 1},
                  {2, 5, "李", "", "6604", "08981110004", "", 1}});
    openWindow();
    EXPECT_EQ(treeItems(),
              (std::vector<std::string>{"公共地址薄", "  公共默认", "个人地址薄", "  个人默认",
                                        "企业网络地址薄", "  销售\"一\"部", "  O'Brien",
                                        "个人网络地址薄", "  朋友"}));
    // Positions count the groups shown, not their ids: 旧部 is hidden, so O'Brien with id 3 is at
    // (2, 1). Of the two cards in the first group, 钱 ends in 0 and is left out.
    pickTree(2, 0);
    EXPECT_EQ(list()->GetListCtrl().GetColumnCount(), 5);
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(row(0), (std::vector<std::string>{"赵", "甲司", "6601", "08981110001", "z@a.cn"}));
    pickTree(2, 1);
    EXPECT_EQ(column(0), std::vector<std::string>{"孙"});
    pickTree(3, 0);
    EXPECT_EQ(column(0), std::vector<std::string>{"李"});
    // Network cards are read-only.
    EXPECT_FALSE(enabled(ID_ADDR_PROPERTIES));
    EXPECT_FALSE(enabled(ID_ADDR_DELETE));
}

TEST_F(NetworkGroupsTest, SearchesFindLocalAndNetworkCardsAndATypedPercentIsLiteral) {
    writeNetBook({{1, "部", 1}}, {},
                 {{1, 1, "百分%之", "", "", "08981110001", "", 1},
                  {1, 1, "百分之", "", "", "08981110002", "", 1},
                  {1, 1, "停用", "", "", "08981110003", "", 0}});
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"本地%\" FaxNum=\"08980000001\"") +
                         card("Name=\"本地\" FaxNum=\"08980000001\"") + "</Folder></AddressBook>"));
    openWindow();
    // Fills in the search dialog and confirms it. The step has to be registered before the
    // command, which does not return until the dialog has closed.
    const auto search = [this](const char* number, const char* name) {
        driver->onModalDialog([=, this](CWnd* d) {
            driver->type(::GetDlgItem(d->m_hWnd, IDC_ADDR_SEARCH_NUMBER), number);
            driver->type(::GetDlgItem(d->m_hWnd, IDC_ADDR_SEARCH_NAME), name);
            driver->click(::GetDlgItem(d->m_hWnd, IDOK));
        });
        command(ID_ADDR_FIND);
    };
    search("", "");
    // Empty fields match everything that is live. Local cards come first, then network cards, and
    // 停用 is missing because its last value is 0.
    EXPECT_EQ(column(0), (std::vector<std::string>{"本地%", "本地", "百分%之", "百分之"}));
    EXPECT_EQ(list()->GetListCtrl().GetColumnCount(), 10);
    // The last column holds the path of a local card and is empty for a network card, which has no
    // place in the XML file.
    EXPECT_EQ(row(0)[9], "AddressBook[0]/Folder[0]/Address[@FaxNum='08980000001']");
    EXPECT_EQ(row(2)[9], "");
    EXPECT_EQ(row(2)[2], "08981110001");
    // As a wildcard, "%" would match all four cards; taken literally it finds the two whose names
    // contain it.
    search("", "%");
    EXPECT_EQ(column(0), (std::vector<std::string>{"本地%", "百分%之"}));
    // Namesakes by number: the second row edits the second card.
    search("08980000001", "");
    ASSERT_EQ(rowCount(), 2);
    // Leaves the results for a folder and searches again, so the edit below works on a freshly
    // built result list.
    pickTree(0, 0);
    search("08980000001", "");
    ASSERT_TRUE(driver->pick(listWnd(), 1));
    onSheet([this](CAddrNewSheet& s) {
        EXPECT_EQ(vplat::TestDriver::info(field(s.m_basic, 1056)).text, "本地");
        driver->type(field(s.m_basic, 1056), "第二");
        okSheet(s);
    });
    command(ID_ADDR_PROPERTIES);
    // Both cards have the number 08980000001, so a lookup by number alone would reach the first
    // one. The new name must land on index 1 and leave index 0 as it was.
    EXPECT_EQ(cardsOnDisk(0, 0)[1].attribute("Name"), "第二");
    EXPECT_EQ(cardsOnDisk(0, 0)[0].attribute("Name"), "本地%");
}

TEST_F(NetworkGroupsTest, DeletingANetworkCardFromResultsStopsWithANotice) {
    writeNetBook({}, {}, {{1, 1, "网", "", "", "08981110001", "", 1}});
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"本\" FaxNum=\"08980000001\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    driver->onModalDialog([this](CWnd* d) { driver->click(::GetDlgItem(d->m_hWnd, IDOK)); });
    command(ID_ADDR_FIND);
    // Row 0 is the local card and row 1 the network card, as local results come first.
    ASSERT_EQ(rowCount(), 2);
    selectRows({0, 1});
    driver->answerMessageBox(IDOK, "不能删除网络地址");
    command(ID_ADDR_DELETE);
    // The local card was deleted before the network card stopped the command, and that deletion
    // stays on disk.
    EXPECT_TRUE(cardsOnDisk(0, 0).empty());
}

}  // namespace
}  // namespace booktest
