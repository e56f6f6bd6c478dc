/*
 * Checks how fax records are named, found, written and moved between the folders of account.xml,
 * and that page and body files on disk follow their record. The fixture writes a mailbox and loads
 * it into m_store, which FaxRecords works on, so a test that rewrites account.xml has to open the
 * store again before it builds its FaxRecords. A move takes two steps: collectMove gathers the
 * record and its file names into a task, which a test may alter, and move carries it out. Results
 * are read from the store, from a freshly loaded one, or from the raw text where attribute order
 * counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/mailbox/store/FaxRecords.h"
#include "foundation/core/Event.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Files.h"
#include "tests/client/mailbox/store/MailboxFixture.h"

namespace {

using mailboxtest::MailboxTest;

// The numbers are positions counted from 0 in the mailbox the fixture writes, so a change to its
// folder order moves them all.
constexpr const char* kOutbox = "Account[0]/Folder[2]";
constexpr const char* kOverbox = "Account[0]/Folder[3]";
constexpr const char* kFailed = "Account[0]/Folder[4]";
constexpr const char* kTrash = "Account[0]/Folder[5]";

class FaxRecordsTest : public MailboxTest {
  protected:
    // The mailbox has to be on disk before the store is opened, as the store loads it from there.
    void SetUp() override {
        MailboxTest::SetUp();
        writeMailbox();
        m_store = openStore();
        ASSERT_TRUE(m_store->isLoaded());
    }
    // The attribute names of the element in the file on disk, in order.
    std::vector<std::string> attributesOnDisk(const std::string& path) {
        // The parsed document only serves to turn the path into a CreateTime. The order is then
        // read from the raw text around that value, so the CreateTime has to be unique in the
        // file: the first match is taken.
        XmlDocument doc;
        EXPECT_TRUE(doc.load((m_program + "\\account.xml").c_str()));
        std::vector<std::string> names;
        const std::string xml = m_dir.read("account.xml");
        const std::string createTime = doc.getAttributeText(path.c_str(), "CreateTime");
        const size_t at = xml.find("CreateTime=\"" + createTime + "\"");
        // Searches backwards from the CreateTime to the start of its own element, since other
        // attributes may stand before it.
        const size_t start = xml.rfind("<Fax ", at);
        const size_t end = xml.find('>', at);
        // The 5 is the length of "<Fax ", so the text begins with the first attribute's name.
        std::string element = xml.substr(start + 5, end - start - 5);
        // In CreateTime="2024" Flag="1" the first =" is at 10 and no space comes before it, so the
        // name runs from 0 to 10. The value ends at 16 and the search goes on from 17. The next ="
        // is at 22 and the space before it at 17, which gives Flag.
        for (size_t pos = 0; (pos = element.find("=\"", pos)) != std::string::npos;) {
            size_t nameStart = element.rfind(' ', pos);
            nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
            names.push_back(element.substr(nameStart, pos - nameStart));
            // Jumping past the closing quote keeps spaces and equals signs inside a value from
            // being taken for a name.
            pos = element.find('"', pos + 2) + 1;
        }
        return names;
    }

    // Moves made through FaxRecords show up here, so tests can read their results from it without
    // loading the file again.
    std::unique_ptr<CAccountHelp> m_store;
};

TEST_F(FaxRecordsTest, PathsSplitAtTheirLastElement) {
    EXPECT_EQ(FaxRecords::folderOfRecord("Account[0]/Folder[2]/Fax[5]"), "Account[0]/Folder[2]");
    // A folder's path has one element too few for a record, and the answer is empty rather than
    // the account. The same holds for an account's path given as a folder below.
    EXPECT_EQ(FaxRecords::folderOfRecord("Account[0]/Folder[2]"), "");
    EXPECT_EQ(FaxRecords::accountOfFolder("Account[1]/Folder[7]"), "Account[1]");
    EXPECT_EQ(FaxRecords::accountOfFolder("Account[1]"), "");
    EXPECT_EQ(FaxRecords::lastName("C:\\a\\b.tif"), "b.tif");
    // Both kinds of slash separate, and the last one counts whichever kind it is.
    EXPECT_EQ(FaxRecords::lastName("a/b\\c"), "c");
    // 0x5C as a trail byte is no separator.
    EXPECT_EQ(FaxRecords::lastName("d\\\x95\x5c.tif"), "\x95\x5c.tif");
}

TEST_F(FaxRecordsTest, NamesEnterPathsOnlyWhenBare) {
    // A dot or a hyphen is fine, and so is the two-byte character whose second byte equals a
    // backslash.
    for (const char* good : {"page.tif", "body-2024.html", "\x95\x5c.tif"})
        EXPECT_TRUE(FaxRecords::isBareName(good)) << good;
    // Besides separators, the empty name, the two dot names and a drive prefix are refused, since
    // each would lead somewhere other than to a file in the folder.
    for (const char* bad : {"", ".", "..", "..\\account.xml", "a/b", "C:x", "/etc/passwd"})
        EXPECT_FALSE(FaxRecords::isBareName(bad)) << bad;
    // Digits alone count: an empty text, a hyphen or a space is enough to refuse.
    EXPECT_TRUE(FaxRecords::isDigitString("20240101120000"));
    for (const char* bad : {"", "2024-01", "1\\..", "12 3"})
        EXPECT_FALSE(FaxRecords::isDigitString(bad)) << bad;
}

TEST_F(FaxRecordsTest, FolderDirectoryWithAndWithoutADrive) {
    FaxRecords records(*m_store);
    EXPECT_EQ(records.folderDirectory(kOutbox), dataDirectory() + "\\outbox");
    // "second" holds no colon: it lies under the program folder.
    EXPECT_EQ(records.folderDirectory("Account[1]/Folder[5]"), m_program + "\\second\\trashbox");
    // No such folder exists in the mailbox, and that gives an empty path.
    EXPECT_EQ(records.folderDirectory("Account[0]/Folder[9]"), "");
}

TEST_F(FaxRecordsTest, FindsRecordsByCreateTimeAndByRow) {
    FaxRecords records(*m_store);
    EXPECT_EQ(records.findByCreateTime(kOutbox, "20240101120000"), 0);
    EXPECT_EQ(records.findByCreateTime(kOutbox, "20240101120001"), -1);
    const long row = FaxRecords::rowNumber(1, "20240101120000");
    // The first five characters of the CreateTime are dropped, which leaves 101120000. The read
    // digit 1 goes in front of it.
    EXPECT_EQ(row, 1101120000L);
    EXPECT_EQ(records.findByRowNumber(kOutbox, row), 0);
    // The same record is found with read digit 1 and with 0, so a row number taken before the fax
    // was read still leads to it.
    EXPECT_EQ(records.findByRowNumber(kOutbox, FaxRecords::rowNumber(0, "20240101120000")), 0);
    EXPECT_EQ(records.findByRowNumber(kOutbox, 1101120001L), -1);
}

// The read digit printed before the CreateTime's number from its sixth
// character on, as "%01d%09ld" prints them, read back as a number.
TEST(FaxRecordsRowNumber, IsTheReadDigitBeforeTheNumberPrinted) {
    // With flag 1, "12345" leaves nothing, which counts as 0 and prints as nine zeros: 1000000000.
    // "123abc" is read as 123, and " 42" and "+42" as 42. "-42" prints as 1-00000042, and reading
    // that back stops at the minus, giving 1. Ten digits are wider than the padding and stay
    // whole: 11234567890. Some rows need more than 32 bits, so long has to be 64 bits wide here.
    const struct {
        int readFlag;
        const char* createTime;
        long row;
    } cases[] = {
        {0, "20240101120000", 101120000L},
        {9, "12345999999999", 9999999999L},
        {1, "12345000000001", 1000000001L},
        {1, "12345", 1000000000L},
        {1, "123", 1000000000L},
        {1, "12345123abc", 1000000123L},
        {1, "12345 42", 1000000042L},
        {1, "12345+42", 1000000042L},
        {1, "12345-42", 1L},
        {1, "123451234567890", 11234567890L},
        {1, "123450000000001", 1000000001L},
        {10, "12345000000001", 10000000001L},
        {-1, "12345000000001", -1000000001L},
        {-1, "12345", -1000000000L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaxRecords::rowNumber(c.readFlag, c.createTime), c.row)
            << c.readFlag << " " << c.createTime;
}

TEST_F(FaxRecordsTest, NewCreateTimeMovesOnPastTakenSecondsAndFiles) {
    vplat::ScopedManualClock clock;
    // A fixed clock makes the expected times exact. Its start is the very second the outbox record
    // already has.
    clock->setLocal(2024, 1, 1, 12, 0, 0);
    FaxRecords records(*m_store);
    // 12:00:00 is the outgoing record's; 12:00:01 has a page file lying there.
    m_dir.write("data/outbox/scan.tif.20240101120001", "x");
    // One second is skipped for the record and one for the page file, whose name is the page's own
    // with the CreateTime added after a dot.
    EXPECT_EQ(records.newCreateTime(kOutbox, {"scan.tif"}), "20240101120002");
    // A batch file also takes its second.
    m_dir.write("data/outbox/20240101120002.txt", "x");
    // Second 02 was free a moment ago and is now taken by the batch file, so the search ends at
    // 03.
    EXPECT_EQ(records.newCreateTime(kOutbox, {"scan.tif"}), "20240101120003");
    clock->setLocal(2024, 1, 1, 13, 0, 0);
    // No files to look for and a free second: the clock's own time comes back unchanged.
    EXPECT_EQ(records.newCreateTime(kOutbox, {}), "20240101130000");
}

TEST_F(FaxRecordsTest, EachWriterWritesItsOwnOrderAndNothingElse) {
    FaxRecordValues record;
    // Every attribute any writer knows, and one none does.
    for (const RecordWriter writer :
         {RecordWriter::Filing, RecordWriter::Outbox, RecordWriter::Draft, RecordWriter::Sent,
          RecordWriter::Trash, RecordWriter::Import}) {
        // Fills in the union of all orders, so that a writer that put out too much would be
        // caught. Each writer has to pick its own names from it.
        for (const char* name : recordOrder(writer)) record.values[name] = "v";
    }
    record.values["Unknown"] = "u";
    FaxRecords records(*m_store);
    int n = 0;
    // Four of the writers go through write here. The filing and trash orders are checked by the
    // tests that file a received fax and move one to the trash.
    for (const RecordWriter writer :
         {RecordWriter::Outbox, RecordWriter::Draft, RecordWriter::Sent, RecordWriter::Import}) {
        // The running digit gives each record its own 14-digit CreateTime, which both the search
        // and attributesOnDisk need to hit the right one.
        record.values["CreateTime"] = "3000000000000" + std::to_string(n++);
        ASSERT_EQ(records.write(kTrash, writer, record), 1);
        const int index = records.findByCreateTime(kTrash, record.values["CreateTime"]);
        const auto order = recordOrder(writer);
        EXPECT_EQ(attributesOnDisk(std::string(kTrash) + "/Fax[" + std::to_string(index) + "]"),
                  std::vector<std::string>(order.begin(), order.end()));
    }
    // The folder does not exist, so nothing can be written and the answer is 0.
    EXPECT_EQ(records.write("Account[0]/Folder[9]", RecordWriter::Draft, record), 0);
}

// The filing's table is the order the account store files a received fax in.
TEST_F(FaxRecordsTest, TheFilingTableIsTheStoresFilingOrder) {
    MCP::Event event;
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"event", "faxreceived"},
                                     {"uid", "U900"},
                                     {"faxserial", "S9"},
                                     {"caller", "0898999"},
                                     {"called", "0898123"},
                                     {"title", "t"},
                                     {"pages", "1"}})
        event.setString(key, value);
    // The inbox already holds one record, so the new one is read back below as Fax[1].
    ASSERT_EQ(m_store->addInBox(&event), 1);
    const auto order = recordOrder(RecordWriter::Filing);
    EXPECT_EQ(attributesOnDisk("Account[0]/Folder[0]/Fax[1]"),
              std::vector<std::string>(order.begin(), order.end()));
}

TEST_F(FaxRecordsTest, RecordsWithPathsInTheirNamesAreNotCollected) {
    // Swaps the second page's name, nine characters long, for a path that climbs out of the
    // folder. One such name makes collectMove refuse the whole record.
    m_dir.write("account.xml",
                accountXml().replace(accountXml().find("page2.tif"), 9, "..\\account.xml"));
    m_store = openStore();
    FaxRecords records(*m_store);
    EXPECT_EQ(records.collectMove(std::string(kOutbox) + "/Fax[0]", "trashbox"), nullptr);
    // A move record that names a path is refused as well.
    CFaxMoveTask task;
    // This task is filled in by hand, which goes round the check in collectMove. move has to look
    // at the paths itself.
    task.faxPath = std::string(kOutbox) + "/Fax[0]";
    task.createTime = "20240101120000";
    task.attachCount = 1;
    // The last part is a bare name, but the path climbs out of the outbox on the way, so checking
    // the last name alone would not do.
    task.attachPaths[0] = dataDirectory() + "\\outbox\\..\\..\\account";
    EXPECT_EQ(records.move(task, kTrash, {}), 0);
    // The refusal must come before anything changes: the record is still in the outbox.
    EXPECT_EQ(m_store->getNodeCount((std::string(kOutbox) + "/Fax").c_str()), 1);
}

TEST_F(FaxRecordsTest, MoveKeepsCreateTimeAndFileNames) {
    FaxRecords records(*m_store);
    auto task = records.collectMove(std::string(kOutbox) + "/Fax[0]", "trashbox");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->attachCount, 2);
    EXPECT_EQ(task->hasBody, 1);
    // The files' contents are noted before the move, since they are no longer in the outbox
    // afterwards.
    const auto files = mailboxFiles();
    ASSERT_EQ(records.move(*task, kTrash, {}), 1);

    // A new store loads account.xml itself, so the checks see what was saved and not what m_store
    // holds in memory.
    auto disk = std::make_unique<CAccountHelp>();
    EXPECT_EQ(disk->getNodeCount((std::string(kOutbox) + "/Fax").c_str()), 0);
    const std::string moved = std::string(kTrash) + "/Fax[0]";
    EXPECT_STREQ(disk->getAttr(moved.c_str(), "CreateTime"), "20240101120000");
    EXPECT_STREQ(disk->getAttr(moved.c_str(), "Flag"), "1");
    EXPECT_STREQ(disk->getAttr(moved.c_str(), "BodyFileName"), "body-out.html");
    EXPECT_STREQ(disk->getAttr((moved + "/AttachFile[1]").c_str(), "File"), "page2.tif");
    // The trash keeps no header flags, and writes the delete's order.
    EXPECT_FALSE(disk->hasAttr((moved + "/AttachFile[0]").c_str(), "HeadFlag"));
    const auto order = recordOrder(RecordWriter::Trash);
    EXPECT_EQ(attributesOnDisk(moved), std::vector<std::string>(order.begin(), order.end()));
    // The page files carry the CreateTime after their name on disk, while the record keeps the
    // plain name. The body file has no such ending.
    for (const char* name :
         {"page1.tif.20240101120000", "page2.tif.20240101120000", "body-out.html"}) {
        EXPECT_FALSE(dataExists(std::string("outbox/") + name)) << name;
        EXPECT_EQ(m_dir.read(std::string("data/trashbox/") + name),
                  files.at(std::string("outbox/") + name))
            << name;
    }
}

TEST_F(FaxRecordsTest, SentMoveKeepsHeaderFlagsAndMarksRead) {
    FaxRecords records(*m_store);
    auto task = records.collectMove(std::string(kOutbox) + "/Fax[0]", "overbox");
    ASSERT_NE(task, nullptr);
    // Set against the rule's "1" below, to show that the rule wins over what the task carries.
    task->readFlag = "0";
    // In order: the writer, whether pages are copied instead of moved, whether header flags are
    // kept, and the read flag to write.
    MoveRules rules{RecordWriter::Sent, false, true, "1"};
    ASSERT_EQ(records.move(*task, kOverbox, rules), 1);
    // The folder already has a sent fax, so the moved one comes second.
    const std::string moved = std::string(kOverbox) + "/Fax[1]";
    EXPECT_STREQ(m_store->getAttr(moved.c_str(), "ReadFlag"), "1");
    EXPECT_STREQ(m_store->getAttr((moved + "/AttachFile[0]").c_str(), "HeadFlag"), "1");
    // The second page had no header flag in the outbox, and the move must not give it one.
    EXPECT_FALSE(m_store->hasAttr((moved + "/AttachFile[1]").c_str(), "HeadFlag"));
    // The sent writer's order has no Flag.
    EXPECT_FALSE(m_store->hasAttr(moved.c_str(), "Flag"));
}

TEST_F(FaxRecordsTest, ResendCopiesTheSentPagesAndMovesTheBody) {
    FaxRecords records(*m_store);
    auto task = records.collectMove(std::string(kFailed) + "/Fax[0]", "outbox");
    ASSERT_NE(task, nullptr);
    // The pages are those of the sent fax, stored under the resent
    // record's CreateTime.
    task->attachCount = 1;
    // The path is given without the CreateTime. The move adds the record's own, so the file it
    // looks for is sent.tif.12310905000003, written just below.
    task->attachPaths[0] = dataDirectory() + "\\overbox\\sent.tif";
    m_dir.write("data/overbox/sent.tif.12310905000003", "sent page");
    ASSERT_EQ(records.move(*task, kOutbox, {RecordWriter::Resend, true, false, nullptr}), 1);
    EXPECT_EQ(m_store->getNodeCount((std::string(kFailed) + "/Fax").c_str()), 0);
    // The sent fax still needs its page, so it has to be in both folders afterwards. The body
    // belongs to the failed record alone and leaves its old folder.
    EXPECT_TRUE(dataExists("overbox/sent.tif.12310905000003"));
    EXPECT_TRUE(dataExists("outbox/sent.tif.12310905000003"));
    EXPECT_FALSE(dataExists("failedbox/body-failed.html"));
    EXPECT_TRUE(dataExists("outbox/body-failed.html"));
}

TEST_F(FaxRecordsTest, AMoveRecordKeepsAHundredAttachments) {
    std::string files;
    for (int i = 0; i < 101; ++i) files += "<AttachFile File=\"p" + std::to_string(i) + ".tif\"/>";
    std::string xml = accountXml();
    // Puts the 101 pages at the end of the fax with this CreateTime, behind the one page it
    // already has.
    xml.insert(xml.find("</Fax>", xml.find("20240102080000")), files);
    m_dir.write("account.xml", xml);
    m_store = openStore();
    FaxRecords records(*m_store);
    auto task = records.collectMove("Account[0]/Folder[7]/Fax[0]", "trashbox");
    ASSERT_NE(task, nullptr);
    // Of the 102 pages only the first 100 are kept. The fax's own page takes slot 0 and p0 slot 1,
    // so slot 99 holds p98, and the last two are left out.
    EXPECT_EQ(task->attachCount, 100);
    EXPECT_EQ(task->attachPaths[99], dataDirectory() + "\\tempbox\\p98.tif");
}

TEST_F(FaxRecordsTest, MoveIntoAMissingFolderIsRefused) {
    FaxRecords records(*m_store);
    auto task = records.collectMove(std::string(kOutbox) + "/Fax[0]", "trashbox");
    ASSERT_NE(task, nullptr);
    // The target is looked at before the source is touched, so the record and its page are both
    // still in the outbox.
    EXPECT_EQ(records.move(*task, "Account[0]/Folder[8]", {}), 0);
    EXPECT_EQ(m_store->getNodeCount((std::string(kOutbox) + "/Fax").c_str()), 1);
    EXPECT_TRUE(dataExists("outbox/page1.tif.20240101120000"));
}

// With the disk full at each step of the move, the record and its files are
// where they were, or wholly in the trash; never in neither folder.
TEST_F(FaxRecordsTest, MoveWithTheDiskFullAtEachStepLosesNothing) {
    const auto files = mailboxFiles();
    const char* names[] = {"page1.tif.20240101120000", "page2.tif.20240101120000", "body-out.html"};
    // The loop has no end of its own. It stops after the first round in which the move finishes
    // with fewer file steps than the one set to fail, so every step has had its turn.
    for (int step = 1;; ++step) {
        // Each round starts from the same mailbox, without a trash folder, so files left by the
        // round before cannot pass for this one's.
        writeMailbox();
        std::filesystem::remove_all(dataFile("trashbox"));
        m_store = openStore();
        FaxRecords records(*m_store);
        auto task = records.collectMove(std::string(kOutbox) + "/Fax[0]", "trashbox");
        ASSERT_NE(task, nullptr);
        vplat::failFileStepForTesting(step);
        const int moved = records.move(*task, kTrash, {});
        // Tells whether the move got as far as the failing step. It is read before the failure is
        // switched off, so that call cannot disturb the count.
        const bool fired = vplat::fileStepsForTesting() >= step;
        vplat::failFileStepForTesting(0);

        auto disk = std::make_unique<CAccountHelp>();
        const bool inOutbox = disk->getNodeCount((std::string(kOutbox) + "/Fax").c_str()) == 1;
        const bool inTrash = disk->getNodeCount((std::string(kTrash) + "/Fax").c_str()) == 1;
        // Exactly one of the two must hold: a record in both folders fails here just as a lost one
        // does.
        ASSERT_NE(inOutbox, inTrash) << "step " << step;
        // A failure late in the move can leave the record in the trash already. The move must then
        // still not answer 1, which is kept for a run without a failed step.
        EXPECT_EQ(moved == 1, inTrash && !fired) << "step " << step;
        const std::string folder = inOutbox ? "outbox/" : "trashbox/";
        for (const char* name : names)
            EXPECT_EQ(m_dir.read("data/" + folder + name), files.at(std::string("outbox/") + name))
                << "step " << step << " " << name;
        // If the record stayed, the trash must hold none of its files, not even copies made before
        // the step failed.
        if (inOutbox) {
            for (const char* name : names)
                EXPECT_FALSE(dataExists(std::string("trashbox/") + name)) << "step " << step;
        }
        if (!fired)
            break;
    }
}

}  // namespace
