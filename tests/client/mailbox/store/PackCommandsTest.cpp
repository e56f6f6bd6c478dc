/*
 * Runs the pack commands on a real mailbox in a temporary folder: backup and restore of an
 * account, export and import of one folder. Some tests go through the OnBackup, OnRestore,
 * OnExport and OnImport handlers, with a TestDriver answering the dialogs; others call the
 * functions with paths directly. Mostly the proof is a comparison of file snapshots taken before
 * and after a command. The fixture writes the mailbox and then opens the store, so a test that
 * rewrites account.xml opens a new store before it goes on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "client/mailbox/store/FilePack.h"
#include "client/mailbox/store/PackCommands.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/testdriver/TestDriver.h"
#include "platform/win32/Files.h"
#include "tests/client/mailbox/store/MailboxFixture.h"
#include "tests/client/mailbox/store/PauseClock.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The outbox's position in the fixture's account.xml, and also the text an export writes to
// path.info.
constexpr const char* kOutbox = "Account[0]/Folder[2]";

// Every file below the folder, by its path relative to it.
Files snapshot(const std::string& folder) {
    Files files;
    // A folder that does not exist gives an empty map, as the iterator would throw on it.
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Directories are not recorded, so an empty one makes no difference to a comparison.
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] =
                testsupport::readBytes(entry.path().string());
    }
    return files;
}

class PackCommandsTest : public mailboxtest::MailboxTest {
  protected:
    void SetUp() override {
        MailboxTest::SetUp();
        writeMailbox();
        m_store = openStore();
        ASSERT_TRUE(m_store->isLoaded());
    }
    // A pack in the program folder, outside the data directory.
    std::string pack(const std::string& name) const { return m_program + "\\" + name; }
    // The same place as pack(), in the form std::filesystem takes.
    std::string packFile(const std::string& name) const { return m_dir.file(name); }
    // A new object for each call, bound to the store that m_store holds at that moment; a test may
    // replace m_store between two commands.
    PackCommands commands() { return PackCommands(*m_store); }
    // The live account.xml and every mailbox file.
    Files live() {
        Files files = snapshot(m_dir.file("data"));
        // Takes the key "account.xml" even if the data directory has a file of that name, so a
        // comparison sees the program's own file.
        files["account.xml"] = m_dir.read("account.xml");
        return files;
    }

    mailboxtest::PauseClock m_clock;
    std::unique_ptr<CAccountHelp> m_store;
};

TEST(PackNamesTest, RestoreStripsTheExtensionOfTheFileNameOnly) {
    // Only a dot after the last separator starts an extension: "my.dir" keeps its dot, and
    // "a.b.index" loses just ".index".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\packs\\backup.index", "C:\\packs\\backup.dat"},
        {"C:\\my.dir\\backup", "C:\\my.dir\\backup.dat"},
        {"C:/my.dir/a.b.index", "C:/my.dir/a.b.dat"},
        {"backup", "backup.dat"},
    };
    for (const auto& [index, data] : cases) EXPECT_EQ(PackCommands::dataPathOf(index), data);
}

TEST_F(PackCommandsTest, BackupThenRestoreIntoAFreshProgramFolderGivesTheSameFiles) {
    const Files before = live();
    {
        vplat::TestDriver driver(m_clock);
        // The answers are queued before the command runs. The name has no extension; the backup
        // adds .index and .dat itself.
        driver.answerFileDialog({pack("backup")});
        driver.answerMessageBox(IDOK, "备份成功！");
        commands().OnBackup("Account[0]");
        ASSERT_EQ(driver.fileDialogs().size(), 1u);
        EXPECT_FALSE(driver.fileDialogs()[0].open);
        EXPECT_EQ(driver.fileDialogs()[0].filter, "back File(*.index)|*.index||");
        EXPECT_EQ(driver.fileDialogs()[0].flags & OFN_OVERWRITEPROMPT, DWORD(OFN_OVERWRITEPROMPT));
    }
    // One pause a mailbox file.
    EXPECT_EQ(m_clock.tickMs(), 10 * int64_t(mailboxFiles().size()));

    testsupport::TempFolder fresh;
    const std::string program = vplat::systemPath(fresh.path());
    // From here on the application works in the second folder, while the pack stays in the first.
    // TearDown resets both settings.
    theApp.setAppDirectory(program.c_str());
    ASSERT_TRUE(SetCurrentDirectoryA(program.c_str()));
    // This account has no records, so whatever appears after the restore came from the pack.
    fresh.write("account.xml",
                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts><Account Name=\"新\" "
                "Default=\"yes\" Directory=\"" +
                    program + "\\data\">" + mailboxtest::folders("", "", "", "", "") +
                    "</Account></Accounts>");
    CAccountHelp store;
    {
        vplat::TestDriver driver(m_clock);
        driver.answerFileDialog({pack("backup.index")});
        driver.answerMessageBox(IDOK, "恢复成功！");
        PackCommands(store).OnRestore("Account[0]");
        ASSERT_EQ(driver.fileDialogs().size(), 1u);
        EXPECT_EQ(driver.fileDialogs()[0].defaultExt, "back");
        EXPECT_EQ(driver.fileDialogs()[0].fileName, "*.index");
    }
    // Byte for byte the old file, so its Directory still names the first program folder. The
    // mailbox files went to the directory this account had before the restore.
    EXPECT_EQ(fresh.read("account.xml"), before.at("account.xml"));
    const Files restored = snapshot(fresh.file("data"));
    // Looks only for files that must be there; further files in the restored directory are
    // allowed.
    for (const auto& [name, bytes] : before) {
        if (name == "account.xml")
            continue;
        EXPECT_EQ(restored.count(name) ? restored.at(name) : "<missing>", bytes) << name;
    }
    // The store reads the restored file.
    EXPECT_EQ(store.getNodeCount("Account[0]/Folder[2]/Fax"), 1);
    EXPECT_FALSE(fresh.exists("account.xml.restore"));
}

TEST_F(PackCommandsTest, BackupInTheDataDirectoryHoldsNotItselfAndAgainAddsNoItems) {
    // Puts the pack inside the tree that it packs.
    const std::string name = dataDirectory() + "\\bk";
    ASSERT_TRUE(commands().BackupAccount("Account[0]", name));
    FilePack first;
    first.setDataPath((name + ".dat").c_str());
    ASSERT_TRUE(first.open((name + ".index").c_str()));
    const int items = first.itemCount();
    // The 8 mailbox files and account.xml, 9 in all.
    EXPECT_EQ(items, int(mailboxFiles().size()) + 1);
    EXPECT_NE(first.findItem(".\\outbox\\page2.tif.20240101120000"), nullptr);
    EXPECT_EQ(first.findItem(".\\bk.index"), nullptr);
    EXPECT_EQ(first.findItem(".\\bk.dat"), nullptr);

    // The pack exists now: its items are replaced by name, so the count stays at 9.
    ASSERT_TRUE(commands().BackupAccount("Account[0]", name));
    FilePack second;
    second.setDataPath((name + ".dat").c_str());
    ASSERT_TRUE(second.open((name + ".index").c_str()));
    EXPECT_EQ(second.itemCount(), items);
}

TEST_F(PackCommandsTest, WithoutADefaultAccountNothingIsPackedOrRestored) {
    // Makes a good pack while there is a default account, so the refused restore below is not due
    // to a missing pack.
    ASSERT_TRUE(commands().BackupAccount("Account[0]", pack("p")));
    std::string xml = accountXml();
    // 13 is the length of Default="yes". The first match is in Account[0], and Account[1] already
    // says "no".
    xml.replace(xml.find("Default=\"yes\""), 13, "Default=\"no\"");
    m_dir.write("account.xml", xml);
    m_store = openStore();
    const Files before = live();
    EXPECT_FALSE(commands().BackupAccount("Account[0]", pack("q")));
    EXPECT_FALSE(commands().ExportFolder(pack("r"), kOutbox));
    EXPECT_FALSE(commands().RestoreAccount(pack("p.index"), "Account[0]"));
    EXPECT_EQ(live(), before);
}

struct BrokenPack {
    const char* name;
    std::function<void()> make;
};

TEST_F(PackCommandsTest, RestoreOfABrokenPackFailsAndKeepsTheLiveFiles) {
    const auto backup = [this] { ASSERT_TRUE(commands().BackupAccount("Account[0]", pack("p"))); };
    // Builds a pack with a single item, for packs that load well but have the wrong content.
    const auto packOf = [this](const char* item, const std::string& bytes) {
        FilePack p;
        p.setDataPath(pack("p.dat").c_str());
        ASSERT_TRUE(p.open(pack("p.index").c_str()));
        m_dir.write("item", bytes);
        ASSERT_TRUE(p.addFile(item, packFile("item").c_str()));
    };
    const BrokenPack cases[] = {
        {"missing .dat",
         [&] {
             backup();
             fs::remove(packFile("p.dat"));
         }},
        {"truncated .dat",
         [&] {
             backup();
             fs::resize_file(packFile("p.dat"), fs::file_size(packFile("p.dat")) / 2);
         }},
        {"no account.xml", [&] { packOf(".\\outbox\\x", "x"); }},
        {"broken account.xml", [&] { packOf("account.xml", "<Accounts><Account"); }},
    };
    for (const BrokenPack& c : cases) {
        // Opening an existing pack would add to it, so each case starts without one.
        fs::remove(packFile("p.index"));
        fs::remove(packFile("p.dat"));
        c.make();
        // Taken after the pack is made, so that only the restore can cause a difference.
        const Files before = live();
        vplat::TestDriver driver(m_clock);
        driver.answerFileDialog({pack("p.index")});
        driver.answerMessageBox(IDOK, "恢复失败！");
        commands().OnRestore("Account[0]");
        // For the pack without account.xml this also shows that its item outbox\x was not left
        // behind.
        EXPECT_EQ(live(), before) << c.name;
        EXPECT_FALSE(m_dir.exists("account.xml.restore")) << c.name;
    }
}

// The disk fills at step N of a backup, a change of the account and a
// restore: each command ends in success or failure, and account.xml always
// loads as the old, the changed or the restored file.
TEST_F(PackCommandsTest, BackupAndRestoreWithTheDiskFullAtEachStep) {
    // The outbox's files alone keep the loop short.
    const auto setUpMailbox = [this] {
        fs::remove_all(m_dir.file("data"));
        fs::remove(packFile("p.index"));
        fs::remove(packFile("p.dat"));
        writeMailbox();
        // Leaves the three outbox files, which with account.xml make up the original state.
        for (const char* folder : {"faxbox", "overbox", "failedbox", "tempbox"})
            fs::remove_all(dataFile(folder));
    };
    setUpMailbox();
    const Files original = live();
    for (int step = 1;; ++step) {
        setUpMailbox();
        m_store = openStore();
        // Armed once the mailbox is written and the store loaded, so step 1 is the first file step
        // of the backup.
        vplat::failFileStepForTesting(step);
        commands().BackupAccount("Account[0]", pack("p"));
        // Makes the live file differ from the one in the pack; otherwise a restore that did
        // nothing would look like a good one.
        m_store->setAttr("Account[0]/Folder[2]/Fax[0]", "Topic", "改");
        const bool changed = m_store->save() != 0;
        const std::string changedFile = m_dir.read("account.xml");
        // Runs even if the backup failed; the pack may then be missing or partial, and the restore
        // may report failure.
        const bool restored = commands().RestoreAccount(pack("p.index"), "Account[0]");
        // Must be read before the next call disarms the failure.
        const bool fired = vplat::fileStepsForTesting() >= step;
        vplat::failFileStepForTesting(0);

        const std::string now = m_dir.read("account.xml");
        XmlDocument doc;
        EXPECT_TRUE(doc.load((m_program + "\\account.xml").c_str())) << "step " << step;
        // The changed file counts only if save reported success.
        EXPECT_TRUE(now == original.at("account.xml") || (changed && now == changedFile))
            << "step " << step;
        if (restored) {
            EXPECT_EQ(now, original.at("account.xml")) << "step " << step;
            // The mailbox files, and the pack's account.xml among them.
            EXPECT_EQ(snapshot(m_dir.file("data")), original) << "step " << step;
        }
        // No step failed in this round, so the restore must have succeeded, and later steps would
        // change nothing.
        if (!fired) {
            EXPECT_TRUE(restored);
            break;
        }
    }
}

TEST_F(PackCommandsTest, ExportThenImportAddsEachRecordOnceWithoutCcOrHeaderFlags) {
    ASSERT_TRUE(commands().ExportFolder(pack("out"), kOutbox));
    EXPECT_EQ(m_dir.read("data/outbox/path.info"), kOutbox);
    const Files files = mailboxFiles();
    // The copy lacks the folder's record and files.
    m_store->removeNode("Account[0]/Folder[2]/Fax[0]");
    ASSERT_TRUE(m_store->save());
    fs::remove_all(dataFile("outbox"));
    fs::create_directories(dataFile("outbox"));

    // The first round adds the record; the second meets it already there and must not add another.
    for (int round = 0; round < 2; ++round) {
        vplat::TestDriver driver(m_clock);
        driver.answerFileDialog({pack("out.index")});
        driver.answerMessageBox(IDOK, "导入成功！");
        commands().OnImport(kOutbox);
        EXPECT_EQ(driver.fileDialogs()[0].filter, "exp Files(*.index)|*.index|");
        // A new store reads account.xml from disk, which shows that the import saved its change.
        CAccountHelp disk;
        EXPECT_EQ(disk.getNodeCount("Account[0]/Folder[2]/Fax"), 1) << round;
    }
    const std::string fax = "Account[0]/Folder[2]/Fax[0]";
    EXPECT_STREQ(m_store->getAttr(fax.c_str(), "CreateTime"), "20240101120000");
    // The exported record had the cc number 0898555 and HeadFlag "1" on its first page. Both are
    // dropped, while the two numbers in Caller stay.
    EXPECT_STREQ(m_store->getAttr(fax.c_str(), "ToCC"), "");
    EXPECT_STREQ(m_store->getAttr(fax.c_str(), "Caller"), "0898333,0898444");
    EXPECT_FALSE(m_store->hasAttr((fax + "/AttachFile[0]").c_str(), "HeadFlag"));
    EXPECT_STREQ(m_store->getAttr((fax + "/AttachFile[1]").c_str(), "File"), "page2.tif");
    for (const char* name : {"outbox/page1.tif.20240101120000", "outbox/page2.tif.20240101120000",
                             "outbox/body-out.html"})
        EXPECT_EQ(m_dir.read("data/" + std::string(name)), files.at(name)) << name;
    // The import leaves this file in the folder's directory.
    EXPECT_TRUE(dataExists("outbox/account-imp.xml"));
}

TEST_F(PackCommandsTest, ImportIntoAnotherFolderPositionIsRefused) {
    ASSERT_TRUE(commands().ExportFolder(pack("out"), kOutbox));
    vplat::TestDriver driver(m_clock);
    driver.answerFileDialog({pack("out.index")});
    // Two boxes in this order: first the reason, then the general failure.
    driver.answerMessageBox(IDOK, "该备份包不能导入该文件夹");
    driver.answerMessageBox(IDOK, "导入失败！");
    commands().OnImport("Account[0]/Folder[7]");
    // The one record is the fixture's own draft, so nothing was added.
    EXPECT_EQ(m_store->getNodeCount("Account[0]/Folder[7]/Fax"), 1);
    // Without a folder neither command asks for a pack.
    driver.answerMessageBox(IDOK, "请先选择一个要导出的文件夹");
    driver.answerMessageBox(IDOK, "请先选择一个要导出的文件夹");
    commands().OnExport("");
    commands().OnImport("");
    // Still the one dialog from the import above. An empty folder path ends both commands at the
    // message, which is the same for export and import.
    EXPECT_EQ(driver.fileDialogs().size(), 1u);
}

TEST_F(PackCommandsTest, ImportWritesNothingOutsideTheFolder) {
    // A second outbox record whose file names a place outside the folder.
    std::string xml = accountXml();
    // Finds the end tag that follows the outbox's Type, so the record becomes Fax[1] there.
    xml.insert(xml.find("</Folder>", xml.find("Type=\"outbox\"")),
               "<Fax Caller=\"1\" CreateTime=\"20240101120005\">"
               "<AttachFile File=\"..\\account.xml\"/></Fax>");
    m_dir.write("account.xml", xml);
    m_store = openStore();
    ASSERT_TRUE(commands().ExportFolder(pack("out"), kOutbox));
    {
        FilePack p;
        p.setDataPath(pack("out.dat").c_str());
        ASSERT_TRUE(p.open(pack("out.index").c_str()));
        m_dir.write("evil", "evil");
        // Seen from the data directory, the first name climbs to the program folder, the second
        // leads to another mailbox folder and the third to the data directory itself.
        for (const char* name : {"outbox\\..\\..\\evil", "inbox\\evil", "evil"})
            ASSERT_TRUE(p.addFile(name, packFile("evil").c_str()));
    }
    // The source file lies where the first of these items would land and would be mistaken for it
    // below.
    fs::remove(packFile("evil"));
    // Fax[1] goes first, since removing Fax[0] would move it to position 0.
    m_store->removeNode("Account[0]/Folder[2]/Fax[1]");
    m_store->removeNode("Account[0]/Folder[2]/Fax[0]");
    ASSERT_TRUE(m_store->save());

    ASSERT_TRUE(commands().ImportFolder(pack("out.index"), kOutbox));
    // The import succeeds as a whole but takes only one of the two records; the one whose file
    // points out of the folder is left out.
    EXPECT_EQ(m_store->getNodeCount("Account[0]/Folder[2]/Fax"), 1);
    EXPECT_STREQ(m_store->getAttr("Account[0]/Folder[2]/Fax[0]", "CreateTime"), "20240101120000");
    // The pack's own account.xml and path.info must not turn up in the data directory either.
    for (const char* outside :
         {"evil", "data/evil", "data/inbox/evil", "data/account.xml", "data/path.info"})
        EXPECT_FALSE(m_dir.exists(outside)) << outside;
}

}  // namespace
