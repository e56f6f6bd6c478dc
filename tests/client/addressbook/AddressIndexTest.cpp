/*
 * Checks AddressIndex, which finds a name and company by fax number, against small address books
 * written to address.xml. The fixture gives each test a temporary current directory, because the
 * index loads the file from there; a test that needs a book therefore writes it before calling
 * load. Lookups go through one helper that fills its buffers with junk first, so stale output
 * shows up. The cases cover matching, length limits, files that fail to load, edits to entries and
 * lookups during additions from a second thread.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/addressbook/AddressIndex.h"
#include "tests/support/TempFolder.h"

namespace {

// One Address element holding the given attributes, unescaped, so the caller supplies valid XML
// text.
std::string card(const std::string& attributes) {
    return "      <Address " + attributes + "/>\n";
}

// Two books; the same number 88001 in the second folder of book 0 and in
// book 1, with different names.
const char* const kAddressXml =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
    "<AddressList>\n"
    "  <AddressBook Name=\"Local\">\n"
    "    <Folder Name=\"Friends\">\n"
    "      <Address Name=\"Ann\" FaxNum=\"010-5550001\" CompanyName=\"Acme\"/>\n"
    "      <Address Name=\"No number\" CompanyName=\"Nowhere\"/>\n"
    "      <Address Name=\"Ext\" FaxNum=\"0105550002X12\"/>\n"
    "      <Address FaxNum=\"\" Name=\"Empty\" CompanyName=\"E\"/>\n"
    "    </Folder>\n"
    "    <Folder Name=\"Work\">\n"
    "      <Address Name=\"\xd5\xc5\xc8\xfd\" FaxNum=\"88001\" CompanyName=\"First\"/>\n"
    "    </Folder>\n"
    "  </AddressBook>\n"
    "  <AddressBook Name=\"Other\">\n"
    "    <Folder Name=\"All\">\n"
    "      <Address Name=\"Second\" FaxNum=\"88001\" CompanyName=\"Later\"/>\n"
    "    </Folder>\n"
    "  </AddressBook>\n"
    "</AddressList>\n";

class AddressIndexTest : public ::testing::Test {
  protected:
    // The current directory belongs to the whole process, so tests of this fixture must not run
    // side by side in one process.
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_oldCwd = cwd;
        // The index reads address.xml from the current directory.
        ASSERT_EQ(chdir(m_dir.path().c_str()), 0);
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time m_dir goes.
    void TearDown() override { EXPECT_EQ(chdir(m_oldCwd.c_str()), 0); }
    void writeBook(const std::string& xml) { m_dir.write("address.xml", xml); }

    struct Found {
        bool found;
        std::string name;
        std::string company;
    };
    // The buffers hold 48 bytes and a terminator. Their junk content makes a miss that leaves them
    // untouched fail, since misses are expected to give empty texts.
    static Found find(AddressIndex& index, const char* number) {
        char name[49] = "junk";
        char company[49] = "junk";
        const bool found = index.findByFaxNum(number, name, company);
        return {found, name, company};
    }

    testsupport::TempFolder m_dir;
    std::string m_oldCwd;
};

TEST_F(AddressIndexTest, FindsNamesByTheRulesOfComparison) {
    writeBook(kAddressXml);
    AddressIndex index;
    ASSERT_TRUE(index.load());
    struct Case {
        const char* number;
        bool found;
        const char* name;
        const char* company;
    };
    // Every row runs against the same loaded index, so a lookup must not change what later rows
    // find. The number is printed when a row fails.
    const Case cases[] = {
        {"010-5550001", true, "Ann", "Acme"},
        {"0105550001", false, "", ""},       // separators are not removed
        {"010-555000", false, "", ""},       // no prefix matching
        {"10-5550001", false, "", ""},       // no suffix matching
        {" 010-5550001", false, "", ""},     // no trimming
        {"0105550002x12", true, "Ext", ""},  // letters in any case; no company
        {"0105550002X12", true, "Ext", ""},
        {"", true, "Empty", "E"},                      // an empty number finds only an empty FaxNum
        {"88001", true, "\xd5\xc5\xc8\xfd", "First"},  // earlier in the file wins
        {"99999", false, "", ""},
    };
    for (const Case& c : cases) {
        const Found f = find(index, c.number);
        EXPECT_EQ(f.found, c.found) << c.number;
        EXPECT_EQ(f.name, c.name) << c.number;
        EXPECT_EQ(f.company, c.company) << c.number;
    }
}

TEST_F(AddressIndexTest, UpdateChangesTheFirstMatchOnly) {
    writeBook(kAddressXml);
    AddressIndex index;
    ASSERT_TRUE(index.load());
    // 88001 belongs to two cards; the one from the first book is the one replaced, and the lookup
    // below must show the change.
    EXPECT_TRUE(index.updateItem("New name", "88001", ""));
    const Found f = find(index, "88001");
    EXPECT_EQ(f.name, "New name");
    EXPECT_EQ(f.company, "");  // an empty text replaces too
    EXPECT_FALSE(index.updateItem("x", "12345", "y"));
    EXPECT_FALSE(find(index, "12345").found);  // update adds nothing
}

TEST_F(AddressIndexTest, AddedDuplicatesStayBehindTheFirst) {
    writeBook(kAddressXml);
    AddressIndex index;
    ASSERT_TRUE(index.load());
    // Adding succeeds even though the number is taken, but the loaded card still answers the
    // lookup.
    EXPECT_TRUE(index.addItem("Added", "010-5550001", "Added Co"));
    EXPECT_EQ(find(index, "010-5550001").name, "Ann");
    EXPECT_TRUE(index.addItem("Fresh", "777", "Fresh Co"));
    EXPECT_EQ(find(index, "777").company, "Fresh Co");
}

TEST_F(AddressIndexTest, HandsOutAtMost48BytesWithoutSplittingACharacter) {
    AddressIndex index;
    // The company is 47 bytes and a two-byte character, 49 in all. A cut at 48 would keep half the
    // character, so the whole of it has to go and 47 bytes remain.
    index.addItem(std::string(60, 'n').c_str(), "1", (std::string(47, 'c') + "\xb9\xab").c_str());
    const Found f = find(index, "1");
    EXPECT_EQ(f.name, std::string(48, 'n'));
    EXPECT_EQ(f.company, std::string(47, 'c'));
}

TEST_F(AddressIndexTest, FileTextsKeepAtMost255Bytes) {
    const std::string longNumber(300, '6');
    writeBook("<AddressList><AddressBook><Folder>" +
              card("FaxNum=\"" + longNumber + "\" Name=\"" + std::string(300, 'a') + "\"") +
              "</Folder></AddressBook></AddressList>");
    AddressIndex index;
    ASSERT_TRUE(index.load());
    // Only the first 255 digits are stored and the searched number is not shortened to match, so
    // all 300 miss while the 255-digit prefix finds the card.
    EXPECT_FALSE(find(index, longNumber.c_str()).found);
    const Found f = find(index, longNumber.substr(0, 255).c_str());
    EXPECT_TRUE(f.found);
    // The name is cut twice: from 300 to 255 bytes on loading, then to 48 when handed out.
    EXPECT_EQ(f.name, std::string(48, 'a'));
}

TEST_F(AddressIndexTest, FileThatDoesNotLoadLeavesAWorkingEmptyIndex) {
    // Nothing has been written to the folder yet, so there is no address.xml to open.
    AddressIndex missing;
    EXPECT_FALSE(missing.load());
    EXPECT_FALSE(missing.rebuild());
    EXPECT_FALSE(find(missing, "88001").found);
    EXPECT_FALSE(missing.updateItem("a", "88001", "b"));
    // The elements are never closed, so the file exists but does not parse. The index must still
    // accept additions after that.
    writeBook("<AddressList><AddressBook>");
    AddressIndex broken;
    EXPECT_FALSE(broken.load());
    EXPECT_TRUE(broken.addItem("Later", "88001", "Co"));
    EXPECT_EQ(find(broken, "88001").name, "Later");
}

TEST_F(AddressIndexTest, ProcessIndexIsOneObject) {
    // Compares addresses: both calls must return the same object.
    EXPECT_EQ(AddressIndex::getInstance(), AddressIndex::getInstance());
}

TEST_F(AddressIndexTest, LookupsRunBesideAdditions) {
    writeBook(kAddressXml);
    AddressIndex index;
    ASSERT_TRUE(index.load());
    // The added numbers run from 0 to 1999 and never touch 88001, so each lookup in the main
    // thread must succeed whatever the timing.
    std::thread adder([&] {
        for (int i = 0; i < 2000; ++i) index.addItem("n", std::to_string(i).c_str(), "c");
    });
    int found = 0;
    for (int i = 0; i < 2000; ++i) found += find(index, "88001").found ? 1 : 0;
    // Has to come before index leaves scope, as the thread uses it by reference. An ASSERT between
    // start and join could return early and destroy a running thread, which ends the process.
    adder.join();
    EXPECT_EQ(found, 2000);
    EXPECT_TRUE(find(index, "1999").found);
}

}  // namespace

TEST_F(AddressIndexTest, RekeyMovesTheEntryOfTheEditedCardToItsNewNumber) {
    writeBook(kAddressXml);
    AddressIndex index;
    ASSERT_TRUE(index.load());
    // The second card of 88001 ("Second") changes its number: the first
    // card keeps its entry, the old number still finds it.
    EXPECT_TRUE(index.rekeyItem("88001", "Second", "Second", "88002", "Later"));
    // Number alone would pick the first card; the old name "Second" is what selects the entry to
    // move.
    EXPECT_EQ(find(index, "88001").name, "\xd5\xc5\xc8\xfd");
    EXPECT_EQ(find(index, "88002").name, "Second");
    // A card the index never held is added under its new number.
    EXPECT_TRUE(index.rekeyItem("55555", "Gone", "Back", "66666", "Co"));
    EXPECT_EQ(find(index, "66666").company, "Co");
}

TEST_F(AddressIndexTest, RemoveDropsTheEntryOfTheDeletedCard) {
    writeBook(kAddressXml);
    AddressIndex index;
    ASSERT_TRUE(index.load());
    // Name and number together choose the entry, here the first of the two for 88001.
    EXPECT_TRUE(index.removeItem("\xd5\xc5\xc8\xfd", "88001"));
    // The other card of the number now names it.
    EXPECT_EQ(find(index, "88001").name, "Second");
    // Without a matching name the number decides: the remaining entry goes although it is called
    // "Second", so the last removal finds nothing and returns false.
    EXPECT_TRUE(index.removeItem("not its name", "88001"));
    EXPECT_FALSE(find(index, "88001").found);
    EXPECT_FALSE(index.removeItem("Second", "88001"));
}
