/*
 * Opens the address book window on different contents of address.xml and checks the tree, the list
 * columns and the enabled commands that result. The fixture removes the book files before a test,
 * so a test writes what it needs before openWindow and reads the files back afterwards. The last
 * test runs the window on its own thread, so it finds it by title and waits for the thread to end.
 */
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using AddressWindowTest = BookFixture;

// In the form treeItems() gives: two leading spaces mark a child of the root above it.
const std::vector<std::string> kTemplateTree = {
    "公共地址薄", "  公共默认", "个人地址薄", "  个人默认", "企业网络地址薄", "个人网络地址薄",
};

TEST_F(AddressWindowTest, FirstOpenWritesTheTemplateAndItsBackup) {
    openWindow();
    EXPECT_EQ(bookFile(), AddressBookFile::templateText());
    EXPECT_EQ(bookFile().size(), 624u);
    EXPECT_FALSE(file("address-bak.xml").empty());
    EXPECT_EQ(treeItems(), kTemplateTree);
    EXPECT_EQ(vplat::TestDriver::info(frame()->GetSafeHwnd()).text, "地址薄");
    // The list has the template's nine columns and no rows yet.
    EXPECT_EQ(list()->GetListCtrl().GetColumnCount(), 9);
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(AddressWindowTest, TheBackupLoadsToTheSameTree) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"张三\" FaxNum=\"01012345678\"") +
                         "</Folder><Folder Name=\"二\"/></AddressBook>"));
    openWindow();
    const std::vector<std::string> shown = treeItems();
    closeWindow();
    // The first opening has left a backup beside the book; copied over address.xml, its bytes are
    // what the second opening loads.
    programFolder().write("address.xml", file("address-bak.xml"));
    openWindow();
    EXPECT_EQ(treeItems(), shown);
    pickTree(0, 0);
    EXPECT_EQ(column(0), std::vector<std::string>{"张三"});
}

TEST_F(AddressWindowTest, AnUnloadableFileStaysAsItIs) {
    // The XML breaks off inside Headers, so it cannot be parsed. The tree then shows a single
    // message item, and neither the New Card command nor closing may write over the user's file.
    const std::string broken = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><Headers>";
    writeBook(broken);
    openWindow();
    EXPECT_EQ(treeItems(), std::vector<std::string>{"配置文件找不到"});
    EXPECT_EQ(list()->GetListCtrl().GetColumnCount(), 0);
    command(ID_ADDR_NEWCARD);
    closeWindow();
    EXPECT_EQ(bookFile(), broken);
}

TEST_F(AddressWindowTest, CommandsFollowTheSelectedItemKind) {
    // No address.xml is written, so roots 0 and 1 come from the template; these two groups become
    // the first children of roots 2 and 3.
    writeNetBook({{7, "销售部", 1}}, {{9, "朋友", 1}}, {});
    openWindow();
    struct Case {
        const char* item;
        int root, child;
        bool folderCommands, newFolder;
    };
    const Case cases[] = {
        {"book", 0, -1, false, true},           {"folder", 0, 0, true, false},
        {"network root", 2, -1, false, false},  {"enterprise group", 2, 0, false, false},
        {"personal group", 3, 0, false, false},
    };
    const UINT folderCommands[] = {
        ID_ADDR_NEWCARD,      ID_ADDR_PROPERTIES,        ID_ADDR_DELETE,
        ID_ADDR_IMPORT_TEXT,  ID_ADDR_IMPORT_NUMBERNAME, ID_ADDR_IMPORT_XML,
        ID_ADDR_IMPORT_EXCEL, ID_ADDR_EXPORT_XML,        ID_ADDR_EXPORT_EXCEL};
    for (const Case& c : cases) {
        pickTree(c.root, c.child);
        for (UINT id : folderCommands)
            EXPECT_EQ(enabled(id), c.folderCommands) << c.item << " " << id;
        EXPECT_EQ(enabled(ID_ADDR_NEWFOLDER), c.newFolder) << c.item;
        EXPECT_FALSE(enabled(ID_ADDR_NEWGROUP)) << c.item;
        EXPECT_TRUE(enabled(ID_ADDR_FIND)) << c.item;
        EXPECT_TRUE(enabled(ID_ADDR_SYNC)) << c.item;
    }
}

}  // namespace
}  // namespace booktest

namespace booktest {
namespace {

TEST_F(AddressWindowTest, TheAddressBookCommandsThreadRunsTheWindowUntilItCloses) {
    // The main window starts it by its class name.
    ASSERT_EQ(CRuntimeClass::FromName("CAddressThread"), RUNTIME_CLASS(CAddressThread));
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CAddressThread));
    ASSERT_NE(thread, nullptr);
    HWND window = nullptr;
    // The assignment doubles as the condition: pumping goes on until a window with this title
    // exists, and window then holds its handle.
    ASSERT_TRUE(driver->pumpUntil([&] { return (window = ::FindWindowA(nullptr, "地址薄")); }));
    EXPECT_EQ(bookFile(), AddressBookFile::templateText());
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    // The window is certain to be gone only once its thread has ended, so the check and the delete
    // come after the Join.
    thread->Join();
    EXPECT_FALSE(::IsWindow(window));
    delete thread;
}

}  // namespace
}  // namespace booktest
