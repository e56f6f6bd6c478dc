/*
 * Checks how addInBox() turns an event into a Fax record of account.xml with its files beside it.
 * A test builds an event with makeEvent() or result(), files it, and reads the saved file again
 * through onDisk(), so the checks see what reached the disk and not only the store's memory.
 * addInBox() returns 1 for a filed event and 0 for a refused one, such as a duplicate, or for a
 * save that failed. Pages come from small text files that download() puts in the received folder
 * before the event is filed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "client/addressbook/AddressIndex.h"
#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Console.h"
#include "tests/client/shell/AccountHelpFixture.h"

namespace {

// Folders are addressed by position, counted from 0, so these paths must agree with the order of
// kAllFolders.
constexpr const char* kFaxbox = "Account[0]/Folder[0]";
constexpr const char* kInbox = "Account[0]/Folder[1]";
constexpr const char* kFailedbox = "Account[0]/Folder[4]";
constexpr const char* kDeposebox = "Account[0]/Folder[6]";

// Opened as binary so that the bytes come back unchanged. A file that cannot be opened gives an
// empty string, which makes a comparison with expected content fail without an exception.
std::string readOsFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class AccountFilingTest : public AccountStoreTest {
  protected:
    void SetUp() override {
        AccountStoreTest::SetUp();
        // The account file and the directories must exist before the store opens on them at the
        // end of this function.
        writeAccountFile(accountFile(defaultAccount(), kAllFolders));
        ASSERT_EQ(mkdir(m_dir.file("data").c_str(), 0700), 0);
        // Only the received folder gets a directory here. A test that needs something else under
        // data/ makes it itself.
        ASSERT_EQ(mkdir(dataFile("faxbox").c_str(), 0700), 0);
        // A downloaded page file holds its page count as text.
        setPageCounterForTesting(
            [](const char* path) { return std::atoi(readOsFile(vplat::osPath(path)).c_str()); });
        m_store = openStore();
        ASSERT_TRUE(m_store->isLoaded());
    }
    // download("U1_1.tif", 3) writes the single character 3. The page counter set in SetUp() reads
    // it back as three pages, and the same character later shows that the right file was stored.
    void download(const std::string& name, int pages) {
        std::ofstream(dataFile("faxbox/" + name), std::ios::binary) << pages;
    }
    // Fax positions count from 0: fax(kFaxbox, 2) is Account[0]/Folder[0]/Fax[2].
    std::string fax(const char* folder, int i) const {
        return std::string(folder) + "/Fax[" + std::to_string(i) + "]";
    }
    std::string attr(XmlDocument& doc, const std::string& path, const char* name) {
        std::string value;
        doc.getAttribute(path.c_str(), name, value);
        return value;
    }

    std::unique_ptr<CAccountHelp> m_store;
};

// One recipient's answer to a sending. success picks both the event name and sendfaxflag, and
// invalid marks the fax itself as unusable. The cause is "busy" even for a success, so a test can
// see that it is not stored then. createTime ties together the results of one sending.
std::unique_ptr<MCP::Event> result(const char* faxId, const char* called, const char* createTime,
                                   int success, int invalid = 0) {
    auto e = makeEvent({{"event", success ? "faxreply-accept" : "faxreply-reject"},
                        {"faxtype", "20"},
                        {"faxid", faxId},
                        {"faxserial", "SER"},
                        {"called", called},
                        {"caller", "0898-2222"},
                        {"createtime", createTime},
                        {"title", "通知"},
                        {"trytimes", "1"},
                        {"pages", "2"},
                        {"sessiontime", "30"},
                        {"sendpages", "2"},
                        {"cause", "busy"},
                        {"sendfaxflag", std::to_string(success)},
                        {"invalidatefax", std::to_string(invalid)}});
    return e;
}

TEST_F(AccountFilingTest, ReceivedFaxBecomesARecordWithItsFiles) {
    vplat::ScopedManualClock clock;
    // The stopped clock makes the names predictable: the body file is named after the full date
    // and time, and CreateTime begins 0305102030456, which is month, day, time and milliseconds.
    clock->setLocal(2024, 3, 5, 10, 20, 30, 456);
    // The event carries no name or company. Both are found through the caller's number in the
    // address book and end up in the record and its result.
    AddressIndex::getInstance()->addItem("王五", "0898-66661111", "海天公司");
    download("U1_1.tif", 3);
    download("U1_2.tif", 2);
    // The uid and faxid differ on purpose, to show which one is stored. The pages value of 9
    // disagrees with the files, which hold 3 and 2, and the first file name carries a path that
    // has to be cut off.
    auto received = makeEvent({{"event", "faxreceived"},
                               {"uid", "U1"},
                               {"faxid", "F1"},
                               {"faxserial", "S1"},
                               {"caller", "0898-66661111"},
                               {"called", "0898-2222"},
                               {"title", "报价"},
                               {"sessionstoptime", "2024-03-05 10:20:00"},
                               {"content", "<p>正文</p>"},
                               {"pages", "9"},
                               {"attachfilecount", "2"},
                               {"attachfile.items[0].filename", "\\fax\\U1_1.tif"},
                               {"attachfile.items[1].filename", "U1_2.tif"}});
    ASSERT_EQ(m_store->addInBox(received.get()), 1);

    auto doc = onDisk();
    ASSERT_EQ(doc->getCount("Account[0]/Folder[0]/Fax"), 1);
    const std::string record = fax(kFaxbox, 0);
    const std::string createTime = attr(*doc, record, "CreateTime");
    // The last digit is not part of the time; it tells apart records made in the same millisecond.
    EXPECT_TRUE(std::regex_match(createTime, std::regex("0305102030456[0-8]"))) << createTime;
    // Caller and Called change places: the record's Caller is the number the event calls "called".
    // The faxid is the uid, the Date is the event's stop time and not the clock, and Pages is 3 +
    // 2 from the files instead of the announced 9.
    const std::pair<const char*, std::string> expected[] = {
        {"faxserial", "S1"},
        {"faxid", "U1"},
        {"Caller", "0898-2222"},
        {"Called", "0898-66661111"},
        {"ToCC", ""},
        {"Topic", "报价"},
        {"Name", "王五"},
        {"Company", "海天公司"},
        {"SendFaxTime", ""},
        {"ReadFlag", "0"},
        {"dirty", "0"},
        {"Flag", "0"},
        {"Date", "2024-03-05 10:20:00"},
        {"BodyFileName", "body-2024-03-05-10-20-30.html"},
        {"CreateTime", createTime},
        {"Pages", "5"},
    };
    // Builds one pattern from all the names in turn. As it runs from the tag's start to its
    // closing bracket, it also fails if an extra attribute is written.
    std::string order;
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(attr(*doc, record, name), value) << name;
        order += std::string(" ") + name + "=\"[^\"]*\"";
    }
    // Written in the order the mailbox's readers know.
    EXPECT_TRUE(std::regex_search(m_dir.read("account.xml"), std::regex("<Fax" + order + ">")));
    EXPECT_STREQ(doc->getAttributeText((record + "/resultinfo[0]").c_str(), "faxid"), "U1");
    EXPECT_STREQ(doc->getAttributeText((record + "/resultinfo[0]").c_str(), "name"), "王五");
    EXPECT_STREQ(doc->getAttributeText((record + "/AttachFile[0]").c_str(), "File"), "U1_1.tif");
    EXPECT_STREQ(doc->getAttributeText((record + "/AttachFile[1]").c_str(), "File"), "U1_2.tif");
    // A stored attachment is named by its own name, a dot and the record's CreateTime, so two
    // faxes with equal file names do not collide.
    EXPECT_EQ(readOsFile(dataFile("faxbox/U1_1.tif." + createTime)), "3");
    EXPECT_EQ(readOsFile(dataFile("faxbox/U1_2.tif." + createTime)), "2");
    EXPECT_EQ(readOsFile(dataFile("faxbox/body-2024-03-05-10-20-30.html")), "<p>正文</p>");

    // The same item announced again is not filed twice.
    EXPECT_EQ(m_store->addInBox(received.get()), 0);
    EXPECT_EQ(onDisk()->getCount("Account[0]/Folder[0]/Fax"), 1);
}

TEST_F(AccountFilingTest, ReceivedKindsSetTheFlagAndDuplicatesAreFoundByTheStoredId) {
    // filed is both the expected return value and what the folder's count grows by. flag is null
    // for a refused event, since there is no new record to look at.
    struct Case {
        const char* eventName;
        const char* faxType;
        const char* uid;
        const char* faxId;
        int filed;
        const char* flag;
    } cases[] = {
        {"voxreceived", "", "V1", "", 1, "1"},
        {"queryfax", "30", "Q30", "", 1, "0"},
        {"queryfax", "40", "Q40", "", 1, "1"},
        {"queryfax", "50", "Q50", "", 1, "0"},
        {"filetransfered", "", "T1", "", 1, "0"},
        {"queryfax", "30", "", "ONLYFAXID", 1, "0"},
        {"faxreceived", "", "", "ONLYFAXID", 0, nullptr},  // the id stored above
        {"queryfax", "30", "Q30", "other", 0, nullptr},
        {"faxreceived", "", "", "", 1, "0"},  // no id: never a duplicate
        {"faxreceived", "", "", "", 1, "0"},
    };
    int records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eventName) + c.faxType + c.uid + c.faxId);
        auto e = makeEvent({{"event", c.eventName},
                            {"faxtype", c.faxType},
                            {"uid", c.uid},
                            {"faxid", c.faxId},
                            {"pages", "4"},
                            {"attachfilecount", "0"}});
        ASSERT_EQ(m_store->addInBox(e.get()), c.filed);
        records += c.filed;
        auto doc = onDisk();
        ASSERT_EQ(doc->getCount("Account[0]/Folder[0]/Fax"), records);
        if (!c.filed)
            continue;
        // New records are added at the end, so the one just filed is the last.
        const std::string record = fax(kFaxbox, records - 1);
        EXPECT_EQ(attr(*doc, record, "Flag"), c.flag);
        // The uid is stored when there is one, and the faxid otherwise. Duplicates are judged by
        // that value alone: the second Q30 is refused although its faxid is different, and
        // ONLYFAXID is refused although the event is of another kind.
        EXPECT_EQ(attr(*doc, record, "faxid"), *c.uid ? c.uid : c.faxId);
        // Without attachments there is nothing to count, so the page number of the event is used.
        EXPECT_EQ(attr(*doc, record, "Pages"), "4");
        EXPECT_EQ(doc->getCount((record + "/AttachFile").c_str()), 0);
    }
}

TEST_F(AccountFilingTest, BroadcastResultsMergeIntoTheRecordOfTheirSending) {
    // The first result of a sending makes the record. Its Caller is the number that was sent to,
    // and its SendFaxTime is the creation time by which later results find it.
    ASSERT_EQ(m_store->addInBox(result("R1", "010-1", "20240305101010", 1).get()), 1);
    auto doc = onDisk();
    std::string receipt = fax(kInbox, 0);
    EXPECT_EQ(attr(*doc, receipt, "Flag"), "1");
    EXPECT_EQ(attr(*doc, receipt, "Caller"), "010-1");
    EXPECT_EQ(attr(*doc, receipt, "SendFaxTime"), "20240305101010");
    EXPECT_EQ(attr(*doc, receipt, "dirty"), "0");
    EXPECT_EQ(attr(*doc, receipt + "/resultinfo[0]", "cause"), "");  // success has no cause

    ASSERT_EQ(m_store->addInBox(result("R2", "010-2", "20240305101010", 1).get()), 1);
    // R2 was merged and has no Fax element of its own, yet it is still recognised as filed.
    EXPECT_EQ(m_store->addInBox(result("R2", "010-2", "20240305101010", 1).get()), 0);
    doc = onDisk();
    EXPECT_EQ(doc->getCount("Account[0]/Folder[1]/Fax"), 1);
    // A merged number is added after a comma, and dirty changes from 0 to 1 because the record has
    // changed since its first filing.
    EXPECT_EQ(attr(*doc, receipt, "Caller"), "010-1,010-2");
    EXPECT_EQ(attr(*doc, receipt, "dirty"), "1");
    EXPECT_EQ(attr(*doc, receipt, "ReadFlag"), "0");
    // One resultinfo for each recipient, in the order the results came in.
    ASSERT_EQ(doc->getCount((receipt + "/resultinfo").c_str()), 2);
    EXPECT_EQ(attr(*doc, receipt + "/resultinfo[1]", "faxid"), "R2");
    EXPECT_EQ(attr(*doc, receipt + "/resultinfo[1]", "called"), "010-2");
    EXPECT_EQ(attr(*doc, receipt + "/resultinfo[1]", "trytimes"), "1");

    // Failures: the failed folder merges; an invalid fax gets a record of its
    // own in the discarded folder, even beside a failed record of its sending.
    ASSERT_EQ(m_store->addInBox(result("R3", "010-3", "20240305101010", 0).get()), 1);
    // R4 belongs to the same sending and arrives between R3 and R5, so it would join their record
    // if only the creation time decided.
    ASSERT_EQ(m_store->addInBox(result("R4", "010-4", "20240305101010", 0, 1).get()), 1);
    ASSERT_EQ(m_store->addInBox(result("R5", "010-5", "20240305101010", 0).get()), 1);
    // The duplicate check covers the discarded folder as well.
    EXPECT_EQ(m_store->addInBox(result("R4", "010-4", "20240305101010", 0, 1).get()), 0);
    doc = onDisk();
    EXPECT_EQ(doc->getCount("Account[0]/Folder[4]/Fax"), 1);
    EXPECT_EQ(attr(*doc, fax(kFailedbox, 0), "Caller"), "010-3,010-5");
    EXPECT_EQ(attr(*doc, fax(kFailedbox, 0) + "/resultinfo[1]", "cause"), "busy");
    EXPECT_EQ(doc->getCount("Account[0]/Folder[6]/Fax"), 1);
    EXPECT_EQ(attr(*doc, fax(kDeposebox, 0), "Caller"), "010-4");

    // Results without a creation time never merge.
    ASSERT_EQ(m_store->addInBox(result("R6", "010-6", "", 1).get()), 1);
    ASSERT_EQ(m_store->addInBox(result("R7", "010-7", "", 1).get()), 1);
    // The merged record of R1 and R2 and one each for R6 and R7. Two empty creation times do not
    // count as equal.
    EXPECT_EQ(onDisk()->getCount("Account[0]/Folder[1]/Fax"), 3);
}

TEST_F(AccountFilingTest, HostileIdsAndFileNamesAreFiledSafely) {
    // The ids contain quotes, brackets and pieces of XPath. Filing each twice shows that the id is
    // compared as plain text: the first is accepted and its repeat is found. One of them has both
    // kinds of quote, which no XPath 1.0 string literal can hold.
    const char* ids[] = {"x' or '1'='1", "a\"b'c]", "']/..//*[@x='", "concat('a')"};
    for (const char* id : ids) {
        auto e = makeEvent({{"event", "faxreceived"}, {"uid", id}, {"attachfilecount", "0"}});
        EXPECT_EQ(m_store->addInBox(e.get()), 1) << id;
        EXPECT_EQ(m_store->addInBox(e.get()), 0) << id;
    }
    // The first id begins with x followed by a quote. A lookup that ended the text at that quote
    // would wrongly find it.
    EXPECT_FALSE(m_store->hasFax("x"));
    EXPECT_TRUE(m_store->hasFax("a\"b'c]"));
    EXPECT_EQ(onDisk()->getCount("Account[0]/Folder[0]/Fax"), 4);

    // The same for the creation time. H2's "t" must not match H1's longer text, while H3 repeats
    // that text exactly and joins H1. This leaves two records, and the first has the callers 1,3.
    ASSERT_EQ(m_store->addInBox(result("H1", "1", "t' or '1'='1", 1).get()), 1);
    ASSERT_EQ(m_store->addInBox(result("H2", "2", "t", 1).get()), 1);
    ASSERT_EQ(m_store->addInBox(result("H3", "3", "t' or '1'='1", 1).get()), 1);
    auto doc = onDisk();
    EXPECT_EQ(doc->getCount("Account[0]/Folder[1]/Fax"), 2);
    EXPECT_EQ(attr(*doc, fax(kInbox, 0), "Caller"), "1,3");

    // Names are cut to their last part; nothing is read or written outside
    // the received folder.
    m_dir.write("outside.tif", "7");
    download("evil.tif", 1);
    // The count of 8 covers every entry, including those whose name has no usable last part.
    auto names = makeEvent({{"event", "faxreceived"},
                            {"uid", "N1"},
                            {"attachfilecount", "8"},
                            {"attachfile.items[0].filename", "..\\..\\evil.tif"},
                            {"attachfile.items[1].filename", "/etc/passwd"},
                            {"attachfile.items[2].filename", "C:outside.tif"},
                            {"attachfile.items[3].filename", ".."},
                            {"attachfile.items[4].filename", "."},
                            {"attachfile.items[5].filename", "dir/"},
                            {"attachfile.items[6].filename", ""},
                            {"attachfile.items[7].filename", "..\\..\\outside.tif"}});
    ASSERT_EQ(m_store->addInBox(names.get()), 1);
    doc = onDisk();
    // Position 4, because the four ids above were filed first.
    const std::string record = fax(kFaxbox, 4);
    std::vector<std::string> files;
    for (int i = 0; i < doc->getCount((record + "/AttachFile").c_str()); ++i)
        files.push_back(attr(*doc, record + "/AttachFile[" + std::to_string(i) + "]", "File"));
    // Four names remain of eight. The entries "..", ".", "dir/" and the empty one give no file
    // name and are dropped, while C:outside.tif loses its drive and is listed like the last entry.
    EXPECT_EQ(files,
              (std::vector<std::string>{"evil.tif", "passwd", "outside.tif", "outside.tif"}));
    // Only evil.tif lies in the received folder, with one page. The 7 in outside.tif is not
    // counted, although that file exists one level up.
    EXPECT_EQ(attr(*doc, record, "Pages"), "1");
    const std::string id = attr(*doc, record, "CreateTime");
    EXPECT_EQ(readOsFile(dataFile("faxbox/evil.tif." + id)), "1");
    // A name without a file in the received folder is listed but gets no stored copy, and no copy
    // lands in the data folder itself.
    for (const char* absent : {"faxbox/passwd.", "faxbox/outside.tif.", "evil.tif."})
        EXPECT_FALSE(std::ifstream(dataFile(absent + id)).good()) << absent;
    EXPECT_FALSE(m_dir.exists("outside.tif." + id));
}

TEST_F(AccountFilingTest, FaxesFiledInTheSameSecondKeepTheirOwnFiles) {
    vplat::ScopedManualClock clock;
    clock->setLocal(2024, 6, 1, 8, 0, 0, 0);
    std::set<std::string> bodies, ids;
    // Twelve faxes within four milliseconds of one second. The body name is exact only to the
    // second and CreateTime to the millisecond, so neither time alone would keep them apart.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        auto e = makeEvent({{"event", "faxreceived"},
                            {"uid", "S" + n},
                            {"content", "body " + n},
                            {"attachfilecount", "0"}});
        ASSERT_EQ(m_store->addInBox(e.get()), 1);
        auto doc = onDisk();
        const std::string body = attr(*doc, fax(kFaxbox, i), "BodyFileName");
        // Read straight after each filing, to show that the name in this record leads to this
        // fax's text and not to an earlier one.
        EXPECT_EQ(readOsFile(dataFile("faxbox/" + body)), "body " + n);
        bodies.insert(body);
        ids.insert(attr(*doc, fax(kFaxbox, i), "CreateTime"));
        if (i % 3 == 2)
            clock->advance(1);  // a few records in each millisecond
    }
    EXPECT_EQ(bodies.size(), 12u);
    EXPECT_EQ(ids.size(), 12u);
    // The set is sorted by character code. A hyphen comes before a dot, so the name ending in
    // -1.html stands before the plain name of the first fax, and before -10.html as well, because
    // a dot comes before the digit 0.
    EXPECT_EQ(*bodies.begin(), "body-2024-06-01-08-00-00-1.html");
}

TEST_F(AccountFilingTest, MissingAttachmentCountsNoPagesAndIsStillListed) {
    download("here.tif", 2);
    // The attachments use the key form attachfile[0].name here, where other tests use
    // attachfile.items[0].filename; both are understood. gone.tif was never downloaded.
    auto e = makeEvent({{"event", "faxreceived"},
                        {"uid", "M1"},
                        {"pages", "9"},
                        {"attachfilecount", "2"},
                        {"attachfile[0].name", "here.tif"},
                        {"attachfile[1].name", "gone.tif"}});
    ASSERT_EQ(m_store->addInBox(e.get()), 1);
    auto doc = onDisk();
    // Two pages from here.tif and none for the missing file. The announced 9 is not used as soon
    // as there are attachments.
    EXPECT_EQ(attr(*doc, fax(kFaxbox, 0), "Pages"), "2");
    EXPECT_EQ(attr(*doc, fax(kFaxbox, 0) + "/AttachFile[1]", "File"), "gone.tif");
    const std::string id = attr(*doc, fax(kFaxbox, 0), "CreateTime");
    // The missing file does not leave an empty one under the stored name either.
    EXPECT_FALSE(std::ifstream(dataFile("faxbox/gone.tif." + id)).good());
}

TEST_F(AccountFilingTest, BodyFileThatCannotBeWrittenLeavesTheRecordWithoutIt) {
    // The discarded folder's directory is a file, so nothing goes into it.
    m_dir.write("data/deposebox", "x");
    // The last argument marks the fax invalid, which sends it to the discarded folder. The filing
    // still returns 1 although its body cannot be stored there.
    ASSERT_EQ(m_store->addInBox(result("B1", "1", "c", 0, 1).get()), 1);
    auto doc = onDisk();
    EXPECT_EQ(doc->getCount("Account[0]/Folder[6]/Fax"), 1);
    // The record keeps the name of the body file, so a reader of BodyFileName must expect that the
    // file may be absent.
    EXPECT_NE(attr(*doc, fax(kDeposebox, 0), "BodyFileName"), "");
}

TEST_F(AccountFilingTest, NothingIsFiledWithoutTheAccountOrItsFolders) {
    // In the first case no account is the default one. The second has a received folder, but in
    // second place and without most of the others. The third has no received folder at all.
    struct Case {
        std::string file;
    } cases[] = {
        {accountFile("Default=\"no\"", kAllFolders)},
        {accountFile(defaultAccount(),
                     "<Folder Type=\"inbox\" Directory=\"\"/>"
                     "<Folder Type=\"faxbox\" Directory=\"faxbox\"/>")},
        {accountFile(defaultAccount(), "<Folder Type=\"inbox\" Directory=\"inbox\"/>")},
    };
    for (const Case& c : cases) {
        writeAccountFile(c.file);
        auto store = openStore();
        auto e = makeEvent({{"event", "faxreceived"}, {"uid", "Z"}, {"attachfilecount", "0"}});
        EXPECT_EQ(store->addInBox(e.get()), 0);
        // This path searches the whole document, so it would also find a record put in a wrong
        // place.
        EXPECT_EQ(store->getNodeCount("//Fax"), 0);
        EXPECT_EQ(store->getNodeCount("Fax"), 0);
    }
    EXPECT_EQ(m_store->addInBox(nullptr), 0);
}

TEST_F(AccountFilingTest, AttachmentCountIsClampedToTheAttachmentsPresent) {
    download("one.tif", 2);
    // The count claims 100000 attachments, but the event has entries for two, and the second has
    // an empty name.
    auto e = makeEvent({{"event", "faxreceived"},
                        {"uid", "A1"},
                        {"pages", "9"},
                        {"attachfilecount", "100000"},
                        {"attachfile.items[0].filename", "one.tif"},
                        {"attachfile.items[1].filename", ""}});
    // The lines counted below are written at debug level, so the level is set before the filing.
    cpLogSetPriority(LOG_DEBUG);
    vplat::ScopedStderrCaptureForTesting log;
    ASSERT_EQ(m_store->addInBox(e.get()), 1);
    const std::string text = log.text();
    size_t lines = 0;
    // Each search starts one character after the last match, so every line is counted once.
    for (size_t at = text.find("AttachFileCount="); at != std::string::npos;
         at = text.find("AttachFileCount=", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);  // one for each attachment the event carries
    auto doc = onDisk();
    // Both entries were looked at, as the two log lines show, but the one without a name adds no
    // AttachFile.
    EXPECT_EQ(doc->getCount((fax(kFaxbox, 0) + "/AttachFile").c_str()), 1);
    EXPECT_EQ(attr(*doc, fax(kFaxbox, 0), "Pages"), "2");
}

TEST_F(AccountFilingTest, ConcurrentFilingNeverCorruptsTheFile) {
    // Each thread files this many faxes and as many results. Its results all use the thread's
    // letter as creation time, so they should merge into a single receipt.
    constexpr int kPerThread = 30;
    const auto work = [this](const std::string& who) {
        for (int i = 0; i < kPerThread; ++i) {
            // The ids run from a0 to a29 and from b0 to b29, so no filing may be refused as a
            // duplicate.
            const std::string n = who + std::to_string(i);
            auto e = makeEvent(
                {{"event", "faxreceived"}, {"uid", n}, {"content", n}, {"attachfilecount", "0"}});
            EXPECT_EQ(m_store->addInBox(e.get()), 1);
            EXPECT_EQ(m_store->addInBox(result(("r" + n).c_str(), n.c_str(), who.c_str(), 1).get()),
                      1);
        }
    };
    std::thread a(work, "a"), b(work, "b");
    // A window thread saving and reading meanwhile.
    for (int i = 0; i < 20; ++i) {
        m_store->save();
        m_store->getFaxCount("Account[0]", "faxbox");
    }
    // Both threads are joined before the file is read, so the counts below are final.
    a.join();
    b.join();

    auto doc = onDisk();
    ASSERT_EQ(doc->getCount("Account[0]/Folder[0]/Fax"), 2 * kPerThread);
    std::set<std::string> uids, ids;
    for (int i = 0; i < 2 * kPerThread; ++i) {
        uids.insert(attr(*doc, fax(kFaxbox, i), "faxid"));
        ids.insert(attr(*doc, fax(kFaxbox, i), "CreateTime"));
        EXPECT_EQ(doc->getCount((fax(kFaxbox, i) + "/resultinfo").c_str()), 1);
    }
    // Sets drop repeats, so a size of 60 means that no fax was lost or written twice. The same
    // check on CreateTime shows that two threads never got the same stamp.
    EXPECT_EQ(uids.size(), 2u * kPerThread);
    EXPECT_EQ(ids.size(), 2u * kPerThread);
    // One receipt for each letter. The counts below then show that all 30 results reached the
    // right one, whatever order the threads ran in.
    ASSERT_EQ(doc->getCount("Account[0]/Folder[1]/Fax"), 2);
    EXPECT_EQ(doc->getCount("Account[0]/Folder[1]/Fax[@SendFaxTime='a']/resultinfo"), kPerThread);
    EXPECT_EQ(doc->getCount("Account[0]/Folder[1]/Fax[@SendFaxTime='b']/resultinfo"), kPerThread);
}

}  // namespace

namespace {

// Every write, flush and rename of one filing fails in turn: the file on
// disk always loads, a failed save is reported, and the record reaches the
// disk with the next save.
TEST_F(AccountFilingTest, FailedFileStepsAreReportedAndLoseNothing) {
    download("p.tif", 2);
    // Kept so that each round starts from the same file without the fax, whatever the round before
    // has left on disk.
    const std::string original = m_dir.read("account.xml");
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        writeAccountFile(original);
        auto store = openStore();
        auto e = makeEvent({{"event", "faxreceived"},
                            {"uid", "FS"},
                            {"content", "c"},
                            {"attachfilecount", "1"},
                            {"attachfile.items[0].filename", "p.tif"}});
        // Armed only after the store is open, so that step 1 is the first file step of the filing
        // itself.
        vplat::failFileStepForTesting(step);
        const int filed = store->addInBox(e.get());
        // Tells whether the filing got as far as the chosen step. It is read before the next line
        // turns the failure off.
        const bool fired = vplat::fileStepsForTesting() >= step;
        vplat::failFileStepForTesting(0);
        auto disk = onDisk();  // loads whatever failed
        if (filed) {
            // A filing reported as done must really be on disk, also in a round where one of its
            // steps failed.
            EXPECT_EQ(disk->getCount("//Fax[@faxid='FS']"), 1);
        } else {
            // Only a failed flush of the folder leaves the new file in place.
            EXPECT_TRUE(fired);
            // The store still holds the record in memory after the failed save, so saving again is
            // enough and the event need not be filed a second time.
            EXPECT_EQ(store->save(), 1);
            EXPECT_EQ(onDisk()->getCount("//Fax[@faxid='FS']"), 1);
        }
        // A round in which nothing failed has passed the last step, so every step has had its
        // turn.
        if (!fired)
            break;
        // Stops the loop if the failures never come to an end.
        ASSERT_LT(step, 50);
    }
}

}  // namespace
