/*
 * Makes a chosen file step fail while the address book is being saved, and checks that file,
 * window and user notice agree afterwards. The parameterized test combines three kinds of change
 * with each step of a save: change() performs the change and queues the expected failure box, and
 * the test body compares the file with both the open window and a newly opened one. A further test
 * opens two windows on the same file and checks that changes made in one reach the other.
 */
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using SaveFaultsTest = BookFixture;

// The five steps of a save: create, write, flush, rename, flush the folder.
constexpr int kSaveSteps = 5;
constexpr const char* kFailed = "保存地址薄文件 address.xml 失败！";

// The first folder has one card to edit, and the second is empty so that it can be deleted without
// touching that card.
const std::string kBook = addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                                     card("Name=\"旧\" FaxNum=\"08987770001\"") +
                                     "</Folder><Folder Name=\"二\"/></AddressBook>");

// The values index the names array in caseName, so both must keep the same order.
enum class Change { CardEdit, FolderDelete, Import };

class SaveFaults : public BookFixture,
                   public ::testing::WithParamInterface<std::tuple<Change, int>> {
  protected:
    // Performs one change through the user interface. Dialog steps and box answers are queued
    // before the command, because the command runs through all of them before it returns. For the
    // folder deletion the confirmation comes first and the failure notice second.
    void change(Change what) {
        switch (what) {
            case Change::CardEdit:
                pickTree(0, 0);
                ASSERT_TRUE(driver->pick(listWnd(), 0));
                onSheet([this](CAddrNewSheet& s) {
                    driver->type(field(s.m_basic, 1056), "新");
                    okSheet(s);
                });
                driver->answerMessageBox(IDOK, kFailed);
                command(ID_ADDR_PROPERTIES);
                break;
            case Change::FolderDelete:
                pickTree(0, 1);
                driver->answerMessageBox(IDYES, "真的要删除该地址薄吗？");
                driver->answerMessageBox(IDOK, kFailed);
                command(ID_ADDR_DELETE);
                break;
            case Change::Import:
                pickTree(0, 0);
                driver->answerFileDialog({sourceFile("n.txt", "08987770002,08987770003")});
                driver->answerMessageBox(IDOK, kFailed);
                command(ID_ADDR_IMPORT_TEXT);
                break;
        }
    }
};

// Steps 1 to 4 must leave the old bytes in place. At step 5 the rename has already happened, so
// the file holds the new content although the user is told of a failure.
TEST_P(SaveFaults, LeaveTheFileWholeAndTellTheUser) {
    const auto [what, step] = GetParam();
    writeBook(kBook);
    openWindow();
    // Opening wrote address-bak.xml; count from here.
    const std::string before = bookFile();
    vplat::failFileStepForTesting(step);
    change(what);
    // Turns the failure off again, because opening the second window below writes files too.
    vplat::failFileStepForTesting(0);
    ASSERT_EQ(driver->messageBoxes().back().text, kFailed);
    // Only a failed flush of the folder leaves the new content in place.
    if (step < kSaveSteps) {
        EXPECT_EQ(bookFile(), before);
    }
    // The window shows what the file holds, and so does a new one.
    const int cards = static_cast<int>(cardsOnDisk(0, 0).size());
    pickTree(0, 0);
    EXPECT_EQ(rowCount(), cards);
    closeWindow();
    openWindow();
    pickTree(0, 0);
    EXPECT_EQ(rowCount(), cards);
    // Compares the name as well, since a card edit does not change the count. An empty list yields
    // "" and fails the comparison instead of being indexed.
    EXPECT_EQ(column(0).empty() ? "" : column(0)[0], cardsOnDisk(0, 0)[0].attribute("Name"));
}

// Joins change and step into a readable test name, for example ImportStep5.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Change, int>>& info) {
    static const char* const names[] = {"CardEdit", "FolderDelete", "Import"};
    return std::string(names[static_cast<int>(std::get<0>(info.param))]) + "Step" +
           std::to_string(std::get<1>(info.param));
}

// Range leaves out its upper bound, so kSaveSteps + 1 gives steps 1 to 5. With three changes that
// makes 15 tests.
INSTANTIATE_TEST_SUITE_P(EachStep, SaveFaults,
                         ::testing::Combine(::testing::Values(Change::CardEdit,
                                                              Change::FolderDelete, Change::Import),
                                            ::testing::Range(1, kSaveSteps + 1)),
                         caseName);

TEST_F(SaveFaultsTest, TwoWindowsShareTheFileAndSeeEachOthersChanges) {
    writeBook(kBook);
    CAddressFrm* first = openWindow();
    openWindow();
    pickTree(0, 0);
    newCard("第二窗", "08987770009");
    // The first window lists the new card once it is told.
    frames.front().first->getLeftView()->treeForTesting().SelectItem(nullptr);
    CAddrLeftView* firstTree = first->getLeftView();
    CTreeCtrl& t = firstTree->treeForTesting();
    t.SelectItem(t.GetChildItem(t.GetRootItem()));
    driver->pump();
    EXPECT_EQ(first->getListView()->GetListCtrl().GetItemCount(), 2);
    // A folder added in the first window shows in the second at once.
    t.SelectItem(t.GetRootItem());
    driver->pump();
    driver->onModalDialog([this](CWnd* d) {
        driver->type(::GetDlgItem(d->m_hWnd, IDC_ADD_DIR_NAME), "三");
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
    });
    // Sent straight to the first window, so that the second one learns of the folder only through
    // the shared book.
    first->SendMessage(WM_COMMAND, ID_ADDR_NEWFOLDER, 0);
    driver->pump();
    EXPECT_EQ(treeItems()[3], "  三");
    // The first window's save must include the card added in the second. Writing back an older
    // copy of the book would leave one card here.
    EXPECT_EQ(cardsOnDisk(0, 0).size(), 2u);
}

}  // namespace
}  // namespace booktest
