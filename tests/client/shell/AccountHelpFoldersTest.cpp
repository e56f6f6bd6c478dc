/*
 * Exercises the account store's folder side: migrating old folder lists, settling the data
 * directory, finding folders, reading and deleting outbox records, and exporting a result page.
 * Each test that uses a store writes account.xml through the fixture before opening it, calls the
 * store, then checks its answers. Where a change must reach the disk, the file is parsed again by
 * a separate document, so a change held only in the store's memory doesn't pass. The fixture's
 * program folder is both the application directory and the current directory, and the expected
 * absolute paths are built from it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/win32/Files.h"
#include "tests/client/shell/AccountHelpFixture.h"

namespace {

using AccountFoldersTest = AccountStoreTest;

// The defaulted comparison goes member by member, so comparing two vectors of rows checks the
// names, types, directories and also the order of the folders.
struct FolderRow {
    std::string name, type, directory;
    bool operator==(const FolderRow&) const = default;
};

// Reads the folders of the first account only, in document order. The three strings are declared
// inside the loop so that an attribute missing from one folder can't show the value of the folder
// before it.
std::vector<FolderRow> foldersOf(XmlDocument& doc) {
    std::vector<FolderRow> rows;
    const int n = doc.getCount("Account[0]/Folder");
    for (int j = 0; j < n; ++j) {
        const std::string path = "Account[0]/Folder[" + std::to_string(j) + "]";
        std::string name, type, dir;
        doc.getAttribute(path.c_str(), "Name", name);
        doc.getAttribute(path.c_str(), "Type", type);
        doc.getAttribute(path.c_str(), "Directory", dir);
        rows.push_back({name, type, dir});
    }
    return rows;
}

// The old file has just an inbox and an outbox. Migration puts a faxbox entry in front, renames
// the inbox entry but keeps its type and directory, and appends a failedbox. The language decides
// the names of the added and renamed entries; the outbox entry keeps its Chinese name even for
// "en".
TEST_F(AccountFoldersTest, MigrationMakesTheOldInboxTheReceiptsFolder) {
    struct Case {
        const char* language;
        std::vector<FolderRow> expected;
    } cases[] = {
        {"CN",
         {{"收件箱", "faxbox", "faxbox"},
          {"回执箱", "inbox", "inbox"},
          {"发件箱", "outbox", "outbox"},
          {"失败箱", "failedbox", "failedbox"}}},
        {"en",
         {{"rcvBox", "faxbox", "faxbox"},
          {"replyBox", "inbox", "inbox"},
          {"发件箱", "outbox", "outbox"},
          {"Failed", "failedbox", "failedbox"}}},
    };
    // The file is written afresh in each round because the round before has already migrated it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        writeAccountFile(accountFile(defaultAccount(),
                                     "<Folder Name=\"收件箱\" Type=\"inbox\" Directory=\"inbox\"/>"
                                     "<Folder Name=\"发件箱\" Type=\"outbox\" "
                                     "Directory=\"outbox\"/>"));
        auto store = openStore();
        EXPECT_TRUE(store->ensureFolders(c.language));
        // Written at once, to the file that was loaded.
        EXPECT_EQ(foldersOf(*onDisk()), c.expected);
        // The inserted faxbox moves the inbox from index 0 to index 1. Asking the same store again
        // shows that its lookups follow the shift instead of returning the old path.
        EXPECT_STREQ(store->getBoxPath("faxbox"), "Account[0]/Folder[0]");
        EXPECT_STREQ(store->getInBoxPath(), "Account[0]/Folder[1]");
    }
}

// The whole file is compared as text, so even a rewrite that changed only the layout would fail.
// The language is given in lower case here and in upper case in the test above.
TEST_F(AccountFoldersTest, MigrationOfACurrentFileChangesNothing) {
    writeAccountFile(accountFile(defaultAccount(), kAllFolders));
    const std::string before = m_dir.read("account.xml");
    auto store = openStore();
    EXPECT_TRUE(store->ensureFolders("cn"));
    EXPECT_EQ(m_dir.read("account.xml"), before);
    EXPECT_EQ(store->getNodeCount("Account[0]/Folder[@Type='failedbox']"), 1);
}

// The only account is marked as not the default. The call must report failure and must not fall
// back to adding folders to that account.
TEST_F(AccountFoldersTest, MigrationWithoutADefaultAccountFails) {
    writeAccountFile(accountFile("Default=\"no\"", ""));
    auto store = openStore();
    EXPECT_FALSE(store->ensureFolders("cn"));
    EXPECT_EQ(store->getNodeCount("Account[0]/Folder"), 0);
}

// The first pass turns "data" into the absolute path under the program folder, creates that folder
// and writes the file. The second pass starts from the absolute value and must leave the file's
// text untouched.
TEST_F(AccountFoldersTest, DataDirectoryRuleRewritesARelativeDirectoryOnce) {
    writeAccountFile(accountFile("Name=\"a\" Default=\"yes\" Directory=\"data\"",
                                 "<Folder Name=\"收件箱\" Type=\"faxbox\" Directory=\"faxbox\"/>"));
    {
        // The block ends this store's life before the second one is opened, so the later store
        // depends on what was written to disk.
        auto store = openStore();
        // The relative name names a folder that does not exist yet.
        store->checkAccountDirectory(m_program.c_str());
        EXPECT_EQ(store->getAccountDirectory(), dataDirectory());
        struct stat st {};
        ASSERT_EQ(stat(m_dir.file("data").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_STREQ(onDisk()->getAttributeText("Account[0]", "Directory"),
                     dataDirectory().c_str());
    }
    const std::string written = m_dir.read("account.xml");
    auto later = openStore();
    later->checkAccountDirectory(m_program.c_str());
    EXPECT_EQ(m_dir.read("account.xml"), written);
    EXPECT_EQ(later->getAccountDirectory(), dataDirectory());
}

// An existing folder elsewhere, a folder that doesn't exist and an empty value all end as the data
// folder under the program folder. The existing one matters most: being present on disk is not
// enough to be kept.
TEST_F(AccountFoldersTest, DataDirectoryRuleReplacesAnotherOrMissingDirectory) {
    ASSERT_EQ(mkdir(m_dir.file("elsewhere").c_str(), 0700), 0);
    for (const std::string& directory :
         {m_program + "\\elsewhere", m_program + "\\gone", std::string()}) {
        SCOPED_TRACE(directory);
        writeAccountFile(accountFile("Default=\"yes\" Directory=\"" + directory + "\"", ""));
        auto store = openStore();
        store->checkAccountDirectory(m_program.c_str());
        EXPECT_STREQ(onDisk()->getAttributeText("Account[0]", "Directory"),
                     dataDirectory().c_str());
    }
    // An account without the attribute gets it.
    writeAccountFile(accountFile("Default=\"yes\"", ""));
    auto store = openStore();
    // The argument isn't the program folder here, yet the stored directory is still the one under
    // the program folder.
    store->checkAccountDirectory("relative-folder-name");
    EXPECT_STREQ(onDisk()->getAttributeText("Account[0]", "Directory"), dataDirectory().c_str());
}

TEST_F(AccountFoldersTest, DataDirectoryRuleKeepsItsDirectoryWhenTheWriteFails) {
    writeAccountFile(accountFile("Default=\"yes\" Directory=\"gone\"", ""));
    auto store = openStore();
    // The failure is switched on only around this call and off again before the save below, which
    // has to succeed. In between, the new directory exists in the store's memory alone.
    vplat::failFileStepForTesting(1);
    store->checkAccountDirectory(m_program.c_str());
    vplat::failFileStepForTesting(0);
    ASSERT_TRUE(store->isLoaded());
    EXPECT_EQ(store->getAccountDirectory(), dataDirectory());
    // The next save writes it.
    ASSERT_EQ(store->save(), 1);
    EXPECT_STREQ(onDisk()->getAttributeText("Account[0]", "Directory"), dataDirectory().c_str());
}

// The exit happens in a child process, where the fixture's list of messages would be lost to the
// parent. The message box therefore prints to stderr, which is what the pattern is matched
// against. The expected exit code is 0 although the cause is an error.
TEST_F(AccountFoldersTest, DataDirectoryRuleWithoutADefaultAccountEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeAccountFile(accountFile("Default=\"no\"", ""));
    EXPECT_EXIT(
        {
            CAccountHelp::setMessageBox([](const char* text) { fprintf(stderr, "[%s]", text); });
            auto store = openStore();
            store->checkAccountDirectory(m_program.c_str());
        },
        ::testing::ExitedWithCode(0), "\\[配置文件错误\\]");
}

// The default account is deliberately the second one, so a lookup that simply took the first
// account would return index 0 and fail. The type "FAXBOX" in the file must also be found as
// "faxbox". A type that is absent gives an empty string, not null.
TEST_F(AccountFoldersTest, FolderLookups) {
    writeAccountFile(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>"
        "<Account Default=\"no\"><Folder Type=\"outbox\" Directory=\"other\"/></Account>"
        "<Account Default=\"yes\" Directory=\"mine\">"
        "<Folder Type=\"FAXBOX\" Directory=\"faxbox\"><Fax/><Fax/></Folder>"
        "<Folder Type=\"outbox\" Directory=\"D:\\out\"><Fax/></Folder>"
        "<Folder Type=\"overbox\" Directory=\"sent\"/>"
        "<Folder Type=\"inbox\" Directory=\"receipts\"/></Account></Accounts>");
    auto store = openStore();
    EXPECT_EQ(store->getAccountDirectory(), m_program + "\\mine");
    EXPECT_STREQ(store->getBoxPath("faxbox"), "Account[1]/Folder[0]");
    EXPECT_STREQ(store->getFaxBoxDirectory(), "faxbox");
    EXPECT_STREQ(store->getOutBoxPath(), "Account[1]/Folder[1]");
    EXPECT_STREQ(store->getOverBoxPath(), "Account[1]/Folder[2]");
    EXPECT_STREQ(store->getOverBoxDirectory(), "sent");
    EXPECT_STREQ(store->getInBoxPath(), "Account[1]/Folder[3]");
    EXPECT_STREQ(store->getBoxPath("trashbox"), "");
    EXPECT_STREQ(store->getBoxDirectory("trashbox"), "");
    EXPECT_TRUE(store->hasFolderType("Overbox"));
    EXPECT_FALSE(store->hasFolderType("tempbox"));
    EXPECT_STREQ(store->getFolderPath("Account[0]", "outbox"), "Account[0]/Folder[0]");
    EXPECT_STREQ(store->getFolderDirectory("Account[0]", "outbox"), "other");
    EXPECT_STREQ(store->getFolderPath("Account[0]", "faxbox"), "");
    EXPECT_EQ(store->getFaxCount("Account[1]", "faxbox"), 2);
    EXPECT_EQ(store->getFaxCount("Account[1]", "tempbox"), 0);
    EXPECT_EQ(store->getOutBoxFaxCount(), 1);
    // A folder directory with a drive is returned unchanged. A relative one is joined to the
    // program folder, not to the account's own "mine" directory.
    EXPECT_STREQ(store->getAbsoluteDirectory("Account[1]/Folder[1]"), "D:\\out");
    EXPECT_EQ(std::string(store->getAbsoluteDirectory("Account[1]/Folder[2]")),
              m_program + "\\sent");
}

// In a double-byte text the second byte of a character can equal a backslash. In the last case the
// bytes 0x95 0x5C form one character, so the name is everything after "C:\"; a plain search for
// the last backslash would find an empty name.
TEST_F(AccountFoldersTest, FileNameIsThePartAfterTheLastBackslash) {
    struct Case {
        const char* path;
        bool found;
        const char* name;
    } cases[] = {
        {"C:\\fax\\page.tif", true, "page.tif"},
        {"page.tif", true, "page.tif"},
        {"C:\\fax\\", false, ""},
        {"", false, ""},
        {"C:\\\x95\\\\b.tif", true, "b.tif"},  // a trail byte 0x5C is no separator
        {"C:\\a\x95\\", true, "a\x95\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The buffer is left uninitialised, so the cases that return false also prove that an
        // empty, terminated string is written.
        char buffer[64];
        EXPECT_EQ(CAccountHelp::getFileName(c.path, buffer), c.found);
        EXPECT_STREQ(buffer, c.name);
    }
}

// Recipients are Caller and ToCC joined by a comma, and an empty ToCC adds no trailing comma. A
// stored file is the folder, the attachment's name, a dot and the CreateTime, as in
// "a.tif.20240101120000".
TEST_F(AccountFoldersTest, OutboxRecordsGiveRecipientsAndStoredFiles) {
    writeAccountFile(
        accountFile("Default=\"yes\" Directory=\"data\"",
                    "<Folder Type=\"outbox\" Directory=\"outbox\">"
                    "<Fax Caller=\"010-1,010-2\" ToCC=\"020-3\" CreateTime=\"20240101120000\">"
                    "<AttachFile File=\"a.tif\"/><AttachFile File=\"b.tif\" HeadFlag=\"1\"/></Fax>"
                    "<Fax Caller=\"010-1\" ToCC=\"\" CreateTime=\"20240101120001\"/>"
                    "<Fax bachMode=\"1\" bachFile=\"D:\\out\\2.txt\" Caller=\"x\" "
                    "CreateTime=\"20240101120002\"/></Folder>"));
    auto store = openStore();
    int batch = -1;
    std::string recipients;
    std::vector<std::string> paths;
    ASSERT_TRUE(store->getOutBoxFax(0, &batch, &recipients, &paths));
    EXPECT_EQ(batch, 0);
    EXPECT_EQ(recipients, "010-1,010-2,020-3");
    const std::string folder = m_program + "\\data\\outbox\\";
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "a.tif.20240101120000",
                                               folder + "b.tif.20240101120000"}));
    char fixed[1][1024];
    int count = -1;
    store->getOutBoxFax(0, &batch, &recipients, fixed, 1, &count);
    EXPECT_EQ(count, 1);  // never past the caller's array
    EXPECT_EQ(std::string(fixed[0]), folder + "a.tif.20240101120000");
    store->getOutBoxFax(1, &batch, &recipients, &paths);
    EXPECT_EQ(recipients, "010-1");
    // The vector still held the two paths of record 0, so this shows that the call clears it.
    EXPECT_TRUE(paths.empty());
    store->getOutBoxFax(2, &batch, &recipients, &paths);
    EXPECT_EQ(batch, 1);
    // For a batch record the recipients string carries the path from bachFile, and the Caller
    // value "x" is not used.
    EXPECT_EQ(recipients, "D:\\out\\2.txt");

    EXPECT_TRUE(store->deleteOutBoxFax(1));
    EXPECT_EQ(onDisk()->getCount("Account[0]/Folder[0]/Fax"), 2);
    EXPECT_EQ(store->getOutBoxFaxCount(), 2);
    // An index past the end also returns true but removes nothing, so the result doesn't tell
    // whether a record was deleted.
    EXPECT_TRUE(store->deleteOutBoxFax(5));
    EXPECT_EQ(store->getOutBoxFaxCount(), 2);
}

TEST_F(AccountFoldersTest, AbsoluteAccountDirectoryIsUsedAsItIs) {
    writeAccountFile(accountFile("Default=\"yes\" Directory=\"E:\\box\"",
                                 "<Folder Type=\"outbox\" Directory=\"out\">"
                                 "<Fax CreateTime=\"1\"><AttachFile File=\"f\"/></Fax></Folder>"));
    auto store = openStore();
    std::vector<std::string> paths;
    // Null is accepted for outputs the caller doesn't want.
    store->getOutBoxFax(0, nullptr, nullptr, &paths);
    EXPECT_EQ(paths, std::vector<std::string>{"E:\\box\\out\\f.1"});
    EXPECT_STREQ(store->getAccountDirectory(), "E:\\box");
}

// After a match the store's cursor rests on the record found, so its attributes can be read
// without a path.
TEST_F(AccountFoldersTest, RecordByCreateTimeIgnoresCaseAndKeepsTheCursorOnIt) {
    writeAccountFile(accountFile(defaultAccount(),
                                 "<Folder Type=\"faxbox\" Directory=\"f\">"
                                 "<Fax CreateTime=\"0101000000000a\" Topic=\"one\"/>"
                                 "<Fax CreateTime=\"0101000000001B\" Topic=\"two\"/></Folder>"));
    auto store = openStore();
    EXPECT_TRUE(store->hasFaxWithCreateTime("Account[0]/Folder[0]", "0101000000001b"));
    EXPECT_STREQ(store->getCurAttrText("Topic"), "two");
    EXPECT_FALSE(store->hasFaxWithCreateTime("Account[0]/Folder[0]", "0101000000002"));
    // A folder path that doesn't exist answers true as well, so true alone doesn't mean that the
    // cursor is on a record.
    EXPECT_TRUE(store->hasFaxWithCreateTime("Account[0]/Folder[9]", "x"));
}

TEST_F(AccountFoldersTest, AddFolderAppendsAndWrites) {
    writeAccountFile(accountFile(defaultAccount(), ""));
    auto store = openStore();
    EXPECT_TRUE(store->addFolder("Account[0]", "草稿箱", "tempbox", "tempbox"));
    EXPECT_EQ(foldersOf(*onDisk()), (std::vector<FolderRow>{{"草稿箱", "tempbox", "tempbox"}}));
    EXPECT_FALSE(store->addFolder("Account[5]", "x", "x", "x"));
    EXPECT_FALSE(store->addFolder("", "x", "x", "x"));
}

// Attribute values are decoded when read and must be escaped again in the page, so "<b>" comes out
// as text and not as a tag. An empty company becomes 未知 and an empty retry count becomes 0, while
// an empty cause stays empty. The flag 1 gives 成功 and 0 gives 失败.
TEST_F(AccountFoldersTest, ResultPageListsTheRowsWithServerTextEscaped) {
    writeAccountFile(accountFile(
        defaultAccount(),
        "<Folder Type=\"inbox\" Directory=\"inbox\"><Fax>"
        "<resultinfo called=\"010-1\" name=\"张三\" company=\"\" trytimes=\"2\" pages=\"3\" "
        "sessiontime=\"61\" sendpages=\"3\" cause=\"\" sendfaxflag=\"1\"/>"
        "<resultinfo called=\"&lt;b&gt;\" name=\"&quot;x&amp;y&quot;\" company=\"c\" "
        "trytimes=\"\" pages=\"1\" sessiontime=\"0\" sendpages=\"0\" "
        "cause=\"&lt;script&gt;alert(1)&lt;/script&gt;\" sendfaxflag=\"0\"/>"
        "</Fax></Folder>"));
    auto store = openStore();
    EXPECT_FALSE(store->exportResultInfo("Account[0]/Folder[0]/Fax[0]", ""));
    const std::string file = m_program + "\\body.html";
    ASSERT_TRUE(store->exportResultInfo("Account[0]/Folder[0]/Fax[0]", file.c_str()));
    const std::string expected =
        "<html><head><title></title></head><body bgcolor=\"#D2E9FF\" leftmargin=\"50\" "
        "topmargin=\"50\"><p><font color=\"#0000FF\" face=\"宋体\">群发传真结果明细:(共 2 "
        "条)</font></p><table border=\"1\" size=\"2\"><tr><td>呼叫号码</td><td>接收人</td>"
        "<td>公司名称</td><td>重试次数</td><td>传真页数</td><td>时长</td><td>已发页数</td>"
        "<td>结果</td><td>原因</td></tr>"
        "<tr><td>010-1</td><td>张三</td><td>未知</td><td>2</td><td>3</td><td>61</td>"
        "<td>3</td><td>成功</td><td></td></tr>"
        "<tr><td>&lt;b&gt;</td><td>&quot;x&amp;y&quot;</td><td>c</td><td>0</td><td>1</td>"
        "<td>0</td><td>0</td><td>失败</td><td>&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"
        "</table></body></html>";
    EXPECT_EQ(m_dir.read("body.html"), expected);
    EXPECT_FALSE(store->exportResultInfo("Account[0]", (m_program + "\\no\\such\\x").c_str()));
}

}  // namespace
