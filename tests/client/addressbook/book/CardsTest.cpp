/*
 * Adds, edits, sorts and deletes cards and folders through the window and checks that the file,
 * the rows and the number index follow. A test writes address.xml, opens the window and picks a
 * folder, then queues what the user will do in the dialogs before it sends the command that raises
 * them. Results are read from the saved file with cardsOnDisk, from the list with row and column,
 * and from AddressIndex with indexName. The later tests also call AddressBookFile directly, going
 * around the dialogs.
 */
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

using CardsTest = BookFixture;

// Keeps the order in which the element holds its attributes, so comparing the result checks order
// as well as presence.
std::vector<std::string> attributeNames(const XmlElementCopy& card) {
    std::vector<std::string> names;
    for (const auto& [name, value] : card.attributes) names.push_back(name);
    return names;
}

TEST_F(CardsTest, NewCardNumbersAndTheirQuestions) {
    struct Case {
        const char* what;
        std::string name, number;
        std::vector<const char*> questions;  // answered Yes in turn
        bool saved;
    };
    const char* const kBad = "无效的网络传真号码，需要保存吗?";
    const char* const kNone = "传真号码没有填写，要保存吗?";
    // The limits lie between neighbouring cases: "0898-1234-5678-9012-" has 20 characters and
    // passes unasked, while 21 digits raise the question. An empty number raises two questions in
    // turn, first that it is missing and then that it is invalid. An empty name keeps the card out
    // without a question being queued.
    const Case cases[] = {
        {"11 digits beginning with 0", "甲", "08981234567", {}, true},
        {"no leading 0", "乙", "13812345678", {kBad}, true},
        {"6 characters", "丙", "012345", {kBad}, true},
        {"a space", "丁", "0898 123456", {kBad}, true},
        {"21 digits", "戊", "012345678901234567890", {kBad}, true},
        {"20 characters of digits and -", "己", "0898-1234-5678-9012-", {}, true},
        {"no number", "庚", "", {kNone, kBad}, true},
        {"no name", "", "08981234567", {}, false},
    };
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\"/></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    size_t expected = 0;
    for (const Case& c : cases) {
        // Queued before newCard, because pressing OK in the sheet raises them, in this order.
        for (const char* q : c.questions) driver->answerMessageBox(IDYES, q);
        newCard(c.name, c.number);
        expected += c.saved ? 1 : 0;
        const auto cards = cardsOnDisk(0, 0);
        ASSERT_EQ(cards.size(), expected) << c.what;
        // When nothing was saved, the last card is still that of an earlier case, so there is no
        // number to compare.
        if (c.saved) {
            EXPECT_EQ(cards.back().attribute("FaxNum"), c.number) << c.what;
        }
    }
    // Seven of the eight cases are saved, so the list has seven rows.
    EXPECT_EQ(rowCount(), static_cast<int>(expected));
    // No to the question keeps the card out.
    driver->answerMessageBox(IDNO, kBad);
    newCard("辛", "13812345678");
    EXPECT_EQ(cardsOnDisk(0, 0).size(), expected);
}

TEST_F(CardsTest, NewCardHoldsAll34AttributesInOrderAndFamilyNameIsFirstName) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\"/></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    onSheet([this](CAddrNewSheet& s) {
        // "王" is the family name and "小明" the given name; they are expected under FirstName and
        // SurName, in that order.
        driver->type(field(s.m_basic, 1060), "王");
        driver->type(field(s.m_basic, 1062), "小明");
        driver->type(field(s.m_basic, 1056), "王小明");
        driver->type(field(s.m_basic, 1051), "08981234500");
        // A property page gets its window when its tab is first shown, so the tab is switched
        // before a field of the company page is looked up.
        driver->switchTab(s.m_hWnd, 3);
        driver->type(field(s.m_company, 1090), "海风公司");
        okSheet(s);
    });
    command(ID_ADDR_NEWCARD);
    const auto cards = cardsOnDisk(0, 0);
    ASSERT_EQ(cards.size(), 1u);
    // A new card carries every name in kCardAttributes, although only five fields were typed; the
    // others are written too, as BirthDay shows with its empty value.
    EXPECT_EQ(attributeNames(cards[0]),
              std::vector<std::string>(std::begin(addressbook::kCardAttributes),
                                       std::end(addressbook::kCardAttributes)));
    EXPECT_EQ(cards[0].attribute("FirstName"), "王");
    EXPECT_EQ(cards[0].attribute("SurName"), "小明");
    EXPECT_EQ(cards[0].attribute("BirthDay"), "");  // never picked
    EXPECT_EQ(indexName("08981234500"), "王小明");
}

TEST_F(CardsTest, EditKeepsUntouchedValuesAndAddsATypedMissingAttribute) {
    // This card has only four attributes, so that the test can tell a missing attribute from an
    // empty one after the edit.
    const std::string lacking =
        "Name=\"李四\" FaxNum=\"08980000001\" FirstName=\"李\" Sex=\"保密\"";
    // Long enough to show whether a trip through the edit control and OK cuts a value.
    const std::string longValue(300, 'x');
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" + card(lacking) +
                         card("Name=\"长\" FaxNum=\"08980000002\" Like=\"" + longValue + "\"") +
                         "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    // The second card, opened and closed with OK, stays as it was.
    ASSERT_TRUE(driver->pick(listWnd(), 1));
    onSheet([this](CAddrNewSheet& s) {
        // Showing the tab loads the value into its control, so OK has to write it back from there
        // instead of leaving an unopened page alone.
        driver->switchTab(s.m_hWnd, 1);
        EXPECT_EQ(vplat::TestDriver::info(field(s.m_personal, 1078)).text.size(), 300u);
        okSheet(s);
    });
    command(ID_ADDR_PROPERTIES);
    EXPECT_EQ(cardsOnDisk(0, 0)[1].attribute("Like"), longValue);
    // The first gains EMail when one is typed; its sex stays as typed.
    ASSERT_TRUE(driver->pick(listWnd(), 0));
    onSheet([this](CAddrNewSheet& s) {
        EXPECT_EQ(vplat::TestDriver::info(field(s.m_basic, 1060)).text, "李");
        driver->type(field(s.m_basic, 1053), "li@example.cn");
        EXPECT_EQ(vplat::TestDriver::info(field(s.m_basic, 1053)).text, "li@example.cn");
        okSheet(s);
    });
    command(ID_ADDR_PROPERTIES);
    const XmlElementCopy edited = cardsOnDisk(0, 0)[0];
    // EMail joins at the end. The other attributes the card lacked stay out, although the sheet
    // has fields for them.
    EXPECT_EQ(attributeNames(edited),
              (std::vector<std::string>{"Name", "FaxNum", "FirstName", "Sex", "EMail"}));
    EXPECT_EQ(edited.attribute("EMail"), "li@example.cn");
    EXPECT_EQ(edited.attribute("Sex"), "保密");
    EXPECT_EQ(row(0)[5], "li@example.cn");  // the EMail column follows at once
}

TEST_F(CardsTest, BirthdayEmptyStaysEmptyAndAPickedOneIsWritten) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"周\" FaxNum=\"08980000001\" BirthDay=\"\"") +
                         card("Name=\"吴\" FaxNum=\"08980000002\" BirthDay=\"1980-05-03\"") +
                         "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    struct Case {
        int row;
        bool pick;
        const char* shown;  // "" for no date
        const char* written;
    };
    // The order counts: the first case must leave card 0 without a birthday, because the third
    // opens it again and expects no date before it picks one.
    const Case cases[] = {
        {0, false, "", ""}, {1, false, "1980-05-03", "1980-05-03"}, {0, true, "", "2001-02-03"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(driver->pick(listWnd(), c.row));
        // Capturing by reference works here because the command below plays the step before this
        // turn of the loop ends.
        onSheet([&](CAddrNewSheet& s) {
            driver->switchTab(s.m_hWnd, 1);
            SYSTEMTIME t{};
            // The control answers GDT_VALID when it holds a date and GDT_NONE when its box is
            // unchecked. An empty birthday must give the latter, or OK would write a date nobody
            // picked.
            const LRESULT has = ::SendMessageA(field(s.m_personal, 1073), DTM_GETSYSTEMTIME, 0,
                                               reinterpret_cast<LPARAM>(&t));
            EXPECT_EQ(has == GDT_VALID, *c.shown != 0) << c.row;
            if (c.pick) {
                SYSTEMTIME picked{};
                picked.wYear = 2001, picked.wMonth = 2, picked.wDay = 3;
                driver->setDate(field(s.m_personal, 1073), picked);
            }
            okSheet(s);
        });
        command(ID_ADDR_PROPERTIES);
        EXPECT_EQ(cardsOnDisk(0, 0)[static_cast<size_t>(c.row)].attribute("BirthDay"), c.written);
    }
}

TEST_F(CardsTest, TheIndexFollowsANumberChangeAndADelete) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"郑\" FaxNum=\"08980000011\"") +
                         card("Name=\"冯\" FaxNum=\"08980000012\"") + "</Folder></AddressBook>"));
    // The index is one shared instance that outlives a single test, so it is loaded again for the
    // cards just written.
    ASSERT_TRUE(AddressIndex::getInstance()->load());
    openWindow();
    pickTree(0, 0);
    ASSERT_TRUE(driver->pick(listWnd(), 0));
    onSheet([this](CAddrNewSheet& s) {
        driver->type(field(s.m_basic, 1051), "08980000013");
        okSheet(s);
    });
    command(ID_ADDR_PROPERTIES);
    EXPECT_EQ(indexName("08980000013"), "郑");
    // The old number must be gone as well: an edit replaces the index entry and does not add a
    // second one.
    EXPECT_EQ(indexName("08980000011"), "");
    ASSERT_TRUE(driver->pick(listWnd(), 1));
    command(ID_ADDR_DELETE);
    EXPECT_EQ(indexName("08980000012"), "");
    EXPECT_EQ(cardsOnDisk(0, 0).size(), 1u);
}

TEST_F(CardsTest, EditAndDeleteAfterASortActOnTheSelectedRows) {
    std::string cards;
    int number = 0;
    // The numbers run from 08980000010 to 08980000014 in file order, which is c, a, e, b, d and
    // thus neither ascending nor descending by name.
    for (const char* n : {"c", "a", "e", "b", "d"})
        cards += card(std::string("Name=\"") + n + "\" FaxNum=\"089800000" +
                      std::to_string(10 + number++) + "\"");
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" + cards +
                         "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    ASSERT_TRUE(driver->clickColumn(listWnd(), 0));
    ASSERT_EQ(column(0), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    ASSERT_TRUE(driver->pick(listWnd(), 1));  // "b", the fourth card of the file
    onSheet([this](CAddrNewSheet& s) {
        EXPECT_EQ(vplat::TestDriver::info(field(s.m_basic, 1056)).text, "b");
        driver->type(field(s.m_basic, 1056), "bb");
        okSheet(s);
    });
    command(ID_ADDR_PROPERTIES);
    // Row 1 of the sorted list is card 3 of the file. Taking the row number for the card's index
    // would have renamed "a" instead.
    EXPECT_EQ(cardsOnDisk(0, 0)[3].attribute("Name"), "bb");
    // Three rows after another sort: "e", "c" and "a".
    ASSERT_TRUE(driver->clickColumn(listWnd(), 0));
    const std::vector<std::string> shown = column(0);
    // Only the fact that the rows are not in file order is checked, not the order itself; that is
    // why the rows to delete are looked up by name below.
    ASSERT_NE(shown, (std::vector<std::string>{"c", "a", "e", "bb", "d"}));  // sorted
    std::vector<int> rows;
    for (int i = 0; i < rowCount(); ++i)
        if (shown[static_cast<size_t>(i)] == "e" || shown[static_cast<size_t>(i)] == "c" ||
            shown[static_cast<size_t>(i)] == "a")
            rows.push_back(i);
    selectRows(rows);
    // Starts the step count again so that it covers the delete alone. Saving after each of the
    // three cards would give 15 steps instead of 5.
    vplat::failFileStepForTesting(0);
    command(ID_ADDR_DELETE);
    EXPECT_EQ(vplat::fileStepsForTesting(), 5);  // one save of five steps
    std::vector<std::string> left;
    for (const auto& c : cardsOnDisk(0, 0)) left.push_back(c.attribute("Name"));
    EXPECT_EQ(left, (std::vector<std::string>{"bb", "d"}));
}

TEST_F(CardsTest, NamesakeFoldersAreTreatedByTheirPlace) {
    // Both folders have the same name, so a lookup by name would find the first; what is done to
    // the second must reach it by its index.
    writeBook(
        addressXml("<AddressBook Name=\"甲\"><Folder Name=\"同\">" +
                   card("Name=\"first\" FaxNum=\"08980000001\"") + "</Folder><Folder Name=\"同\">" +
                   card("Name=\"second\" FaxNum=\"08980000002\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 1);
    EXPECT_EQ(column(0), std::vector<std::string>{"second"});
    // With a folder picked and no card, the properties command brings up the folder's name dialog.
    // It is not a card sheet, so onSheet cannot be used.
    driver->onModalDialog([this](CWnd* d) {
        driver->type(::GetDlgItem(d->m_hWnd, IDC_ADD_DIR_NAME), "改名");
        driver->click(::GetDlgItem(d->m_hWnd, IDOK));
    });
    command(ID_ADDR_PROPERTIES);
    EXPECT_EQ(treeItems()[1], "  同");
    EXPECT_EQ(treeItems()[2], "  改名");
    driver->answerMessageBox(IDYES, "真的要删除该地址薄吗？");
    command(ID_ADDR_DELETE);
    EXPECT_EQ(treeItems()[1], "  同");
    ASSERT_EQ(cardsOnDisk(0, 0).size(), 1u);
    EXPECT_EQ(cardsOnDisk(0, 0)[0].attribute("Name"), "first");
    // Deleting a folder takes the numbers of its cards out of the index too.
    EXPECT_EQ(indexName("08980000002"), "");
}

// A notice after which the file holds what the rows show leaves the rows,
// their sort and the selection alone; one after a change lists them again.
TEST_F(CardsTest, ANoticeWithoutAChangeKeepsTheSortedRows) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"c\" FaxNum=\"08980000010\"") +
                         card("Name=\"a\" FaxNum=\"08980000011\"") +
                         card("Name=\"b\" FaxNum=\"08980000012\"") + "</Folder></AddressBook>"));
    openWindow();
    pickTree(0, 0);
    ASSERT_TRUE(driver->clickColumn(listWnd(), 0));
    ASSERT_TRUE(driver->pick(listWnd(), 1));
    AddressBookFile* file = AddressBookFile::getInstance();
    file->notifyWindows();
    driver->pump();
    EXPECT_EQ(column(0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list()->GetListCtrl().GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);
    addressbook::CardValues d;
    d.value[addressbook::kFieldName] = "d";
    // These calls go around the window, which learns of the new card only when the pump below
    // handles the notice.
    ASSERT_TRUE(file->appendCard(0, 0, d));
    ASSERT_TRUE(file->save(frame()->GetSafeHwnd()));
    driver->pump();
    // Listing again gives the order of the file with the new card at its end; the sort and the
    // selection are both gone.
    EXPECT_EQ(column(0), (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_FALSE(list()->hasSelection());
}

// Columns find their key's attribute whatever its letter case, two columns
// of one key both; a GBK trail byte is never taken for a letter.
TEST_F(CardsTest, ColumnsFindTheirAttributesWithoutCaseButNeverInsideACharacter) {
    // The bytes 81 61 and 81 41 are two different GBK characters whose second bytes equal the
    // ASCII codes of "a" and "A". Folding case byte by byte would make them the same and put
    // "upper" into the third column of the first row.
    writeBook(
        "<?xml version=\"1.0\" encoding=\"GBK\"?><Config><Headers>"
        "<Header Name=\"一\" Key=\"name\"/><Header Name=\"二\" Key=\"NAME\"/>"
        "<Header Name=\"三\" Key=\"\x81\x61\"/><Header Name=\"四\" Key=\"FaxNum\"/></Headers>"
        "<AddressBook Name=\"甲\"><Folder Name=\"一\"><Address Name=\"n\" \x81\x41=\"upper\" "
        "faxnum=\"08980000010\"/><Address \x81\x61=\"lower\"/></Folder></AddressBook></Config>");
    openWindow();
    pickTree(0, 0);
    ASSERT_EQ(rowCount(), 2);
    // The keys "name" and "NAME" both find Name, and "FaxNum" finds faxnum; the third cell is
    // empty because this card has only the other character.
    EXPECT_EQ(row(0), (std::vector<std::string>{"n", "n", "", "08980000010"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"", "", "lower", ""}));
}

// Cards and folders go only where their folder or book is.
TEST_F(CardsTest, NothingIsAddedWhereTheFolderOrBookIsMissing) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\"/></AddressBook>"));
    openWindow();
    AddressBookFile* file = AddressBookFile::getInstance();
    addressbook::CardValues card;
    card.value[addressbook::kFieldName] = "a";
    // Book 0 has only folder 0 and there is no book 1, so these three calls must be refused; the
    // one after them shows that the same card goes in where the folder exists.
    EXPECT_FALSE(file->appendCard(0, 1, card));
    EXPECT_FALSE(file->appendCard(1, 0, card));
    EXPECT_FALSE(file->appendFolder(1, "二"));
    EXPECT_TRUE(file->appendCard(0, 0, card));
    XmlElementCopy book;
    {
        // The document is read under the file's lock, and the braces release it before the checks.
        VLock lock(file->lock());
        ASSERT_EQ(file->document().copyElement("AddressBook[0]", &book), 1);
    }
    // The refused calls must not have created the missing folder or book on the way: there is
    // still one book with one folder, holding the one accepted card.
    ASSERT_EQ(book.children.size(), 1u);
    EXPECT_EQ(book.children[0].children.size(), 1u);
    EXPECT_EQ(file->document().getCount("AddressBook"), 1);
}

}  // namespace
}  // namespace booktest
