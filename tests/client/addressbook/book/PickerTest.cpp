/*
 * Plays the dialog that collects "send to" and "copy to" fax numbers from local folders, network
 * groups, searches and number files. A test sets the initial lists on the dialog object, passes
 * run() a step that works the controls while the dialog is modal, and reads the resulting lists,
 * counts and last added name afterwards. Adding all rows happens on a worker thread that rests on
 * the driver's manual clock, so tests decide when it goes on. The remaining tests cover help calls
 * and the tip at the import field.
 */
#include "client/addressbook/book/AddrSelectDlg.h"
#include "tests/client/addressbook/book/BookFixture.h"

namespace booktest {
namespace {

// Adds helpers for a modal dialog to the book fixture. They take the dialog as a CWnd pointer and
// find its controls by id.
class PickerTest : public BookFixture {
  protected:
    // Runs the picker; step plays it and ends it.
    int run(CAddrSelectDlg& dlg, std::function<void(CWnd*)> step) {
        driver->onModalDialog(std::move(step));
        return static_cast<int>(dlg.DoModal());
    }
    static HWND item(CWnd* d, int id) { return ::GetDlgItem(d->m_hWnd, id); }
    static std::vector<std::string> entries(CWnd* d, int id) {
        return vplat::TestDriver::info(item(d, id)).items;
    }
    // Pumps messages after the click, so that what the click posted has been handled before the
    // next check reads the controls.
    void click(CWnd* d, int id) {
        driver->click(item(d, id));
        driver->pump();
    }
    // Builds count cards with consecutive numbers: cardsOf(250, 1000000) gives 卡0 with 08981000000
    // up to 卡249 with 08981000249. A seven-digit first value keeps the numbers at 11 digits.
    static std::string cardsOf(int count, int first) {
        std::string cards;
        for (int i = 0; i < count; ++i)
            cards +=
                card("Name=\"卡" + std::to_string(i) + "\" FaxNum=\"0898" +
                     std::to_string(first + i) + "\" CompanyName=\"司" + std::to_string(i) + "\"");
        return cards;
    }
};

TEST_F(PickerTest, InitialListsComeBackSortedWithTheirCounts) {
    CAddrSelectDlg dlg;
    // Doubled, leading and trailing commas give empty entries, which must be neither listed nor
    // counted. This text therefore counts as two numbers and the next one as one.
    dlg.initialSendTo = "08982222222,08981111111,,";
    dlg.initialCopyTo = ",08983333333";
    ASSERT_EQ(run(dlg,
                  [this](CWnd* d) {
                      EXPECT_EQ(entries(d, IDC_SEL_SENDTO),
                                (std::vector<std::string>{"08981111111", "08982222222"}));
                      EXPECT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_SENDTO_COUNT)).text, "(2)");
                      driver->click(item(d, IDOK));
                  }),
              IDOK);
    // The result comes back in the sorted order of the list, not in the order given at the start.
    EXPECT_EQ(dlg.getSendTo(), "08981111111,08982222222");
    EXPECT_EQ(dlg.sendToCount, 2);
    EXPECT_EQ(dlg.getCopyTo(), "08983333333");
    EXPECT_EQ(dlg.copyToCount, 1);
}

// The number starts in the copy list, so adding it to the send list raises the notice and changes
// nothing. After it is removed from the copy list, the same add succeeds.
TEST_F(PickerTest, ANumberInEitherListIsRefusedUntilRemoved) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"陈\" FaxNum=\"08983333333\" CompanyName=\"陈司\"") +
                         "</Folder><Folder Name=\"二\">" + cardsOf(2, 5000000) +
                         "</Folder></AddressBook>"));
    CAddrSelectDlg dlg;
    dlg.initialCopyTo = "08983333333";
    driver->answerMessageBox(IDOK, "该号码已经存在！");
    ASSERT_EQ(run(dlg,
                  [this](CWnd* d) {
                      // All cards are listed first; then the first folder.
                      EXPECT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_LIST)).items.size(), 3u);
                      EXPECT_EQ(entries(d, IDC_SEL_BOOKS),
                                (std::vector<std::string>{"一", "二", "所有人"}));
                      ASSERT_TRUE(driver->pick(item(d, IDC_SEL_BOOKS), 0));
                      driver->pump();
                      ASSERT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_LIST)).items,
                                std::vector<std::string>{"陈"});
                      ASSERT_TRUE(driver->pick(item(d, IDC_SEL_LIST), 0));
                      click(d, IDC_SEL_ADD_SENDTO);
                      EXPECT_TRUE(entries(d, IDC_SEL_SENDTO).empty());
                      ASSERT_TRUE(driver->pick(item(d, IDC_SEL_COPYTO), 0));
                      click(d, IDC_SEL_REMOVE_COPYTO);
                      // The row is picked again before the second attempt, because adding works on
                      // the current selection of the card list.
                      ASSERT_TRUE(driver->pick(item(d, IDC_SEL_LIST), 0));
                      click(d, IDC_SEL_ADD_SENDTO);
                      EXPECT_EQ(entries(d, IDC_SEL_SENDTO),
                                std::vector<std::string>{"08983333333"});
                      driver->click(item(d, IDOK));
                  }),
              IDOK);
    EXPECT_EQ(dlg.getSendTo(), "08983333333");
    EXPECT_EQ(dlg.copyToCount, 0);
    // Name and company come from the card that was added last, here the one successful add.
    EXPECT_EQ(dlg.lastName, "陈");
    EXPECT_EQ(dlg.lastCompany, "陈司");
}

TEST_F(PickerTest, AddAllTakes250RowsOnTheWorkerWithoutAskingAboutDuplicates) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" + cardsOf(250, 1000000) +
                         "</Folder></AddressBook>"));
    CAddrSelectDlg dlg;
    // This is the number of 卡7, so one of the 250 rows is already in the list. It is passed over
    // silently, and the final count is 250 rather than 251.
    dlg.initialSendTo = "08981000007";
    driver->answerMessageBox(IDOK, "添加完成");
    ASSERT_EQ(run(dlg,
                  [this, &dlg](CWnd* d) {
                      click(d, IDC_SEL_ADDALL_SENDTO);
                      // The worker rests 10 ms on the clock after each 100 rows.
                      int pauses = 0;
                      // The worker can finish only if this thread keeps pumping messages and
                      // moving the clock. The completion box marks the end.
                      ASSERT_TRUE(driver->pumpUntil([&] {
                          vplat::ManualClock& clock = driver->clock();
                          // Advances only when a waiter is resting and none is already due.
                          // Without the second condition, a worker that had been released but had
                          // not yet woken would be counted as another pause.
                          if (clock.waiters() > 0 && clock.dueWaiters() == 0) {
                              clock.advance(10);
                              ++pauses;
                          }
                          return !driver->messageBoxes().empty();
                      }));
                      // With 250 rows the rests come after rows 100 and 200; the last 50 rows do
                      // not fill another block.
                      EXPECT_EQ(pauses, 2);
                      EXPECT_FALSE(dlg.workerRunningForTesting());
                      driver->click(item(d, IDOK));
                  }),
              IDOK);
    EXPECT_EQ(dlg.sendToCount, 250);
    EXPECT_EQ(dlg.lastName, "卡249");
}

// The clock is never advanced here, so the worker stays in its first rest. Cancelling must end it
// there instead of waiting for time to pass, and no completion box may appear.
TEST_F(PickerTest, ClosingWhileTheWorkerRunsStopsIt) {
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" + cardsOf(250, 1000000) +
                         "</Folder></AddressBook>"));
    CAddrSelectDlg dlg;
    ASSERT_EQ(run(dlg,
                  [this](CWnd* d) {
                      click(d, IDC_SEL_ADDALL_COPYTO);
                      // Waits until the worker really rests on the clock, so that the next clicks
                      // are sure to meet a running worker.
                      ASSERT_TRUE(driver->clock().awaitWaiters(1));
                      click(d, IDC_SEL_ADDALL_SENDTO);  // refused: one worker at a time
                      driver->click(item(d, IDCANCEL));
                  }),
              IDCANCEL);
    // DoModal has returned by now, so the worker must have ended before the dialog object goes out
    // of scope.
    EXPECT_FALSE(dlg.workerRunningForTesting());
    EXPECT_TRUE(driver->messageBoxes().empty());
}

// Imports number files through the browse button. Imported rows stand above the folder's own card
// 卡0, which is why that card closes each expected list.
TEST_F(PickerTest, NumberFileLines) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> names, numbers;
    };
    // The length limit counts the line end: "1234" with CRLF is 6 bytes and is skipped, "12345"
    // with CRLF is 7 and is read. A line with just a number gives an empty name. The UTF-16 file
    // is 18 bytes: 2 for the mark, 12 for six digits, 2 for the comma and 2 for the name.
    const Case cases[] = {
        {"four digits and CRLF (6 bytes) are skipped", "1234\r\n", {"卡0"}, {"08981000000"}},
        {"five digits and CRLF (7 bytes) are read",
         "12345\r\n",
         {"", "卡0"},
         {"12345", "08981000000"}},
        {"tab and name, then a number only",
         "13812345678\t王五\r\n13812345679\n",
         {"王五", "", "卡0"},
         {"13812345678", "13812345679", "08981000000"}},
        {"a UTF-16 file",
         std::string("\xFF\xFE"
                     "1\0"
                     "2\0"
                     "3\0"
                     "4\0"
                     "5\0"
                     "6\0,\0\x20\x5F",
                     18),
         {"张", "卡0"},
         {"123456", "08981000000"}},
    };
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" + cardsOf(1, 1000000) +
                         "</Folder></AddressBook>"));
    for (const Case& c : cases) {
        // A new dialog for each case keeps the rows of the previous file out of the list.
        CAddrSelectDlg dlg;
        const std::string path = sourceFile("numbers.txt", c.bytes);
        driver->answerFileDialog({path});
        driver->answerMessageBox(IDOK, "导入完成");
        // The driver keeps the boxes of earlier cases, so the end of this import is recognized by
        // the number growing past this value.
        const size_t boxes = driver->messageBoxes().size();
        run(dlg, [&, this](CWnd* d) {
            click(d, IDC_SEL_BROWSE);
            ASSERT_TRUE(driver->pumpUntil([&] { return driver->messageBoxes().size() > boxes; }));
            const HWND list = item(d, IDC_SEL_LIST);
            std::vector<std::string> names, numbers;
            for (size_t i = 0; i < vplat::TestDriver::info(list).items.size(); ++i) {
                // The first column of a row is the name and the second the number.
                const auto r = vplat::TestDriver::listRow(list, static_cast<int>(i));
                names.push_back(r[0]);
                numbers.push_back(r[1]);
            }
            EXPECT_EQ(names, c.names) << c.name;
            EXPECT_EQ(numbers, c.numbers) << c.name;
            EXPECT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_FILE)).text, path) << c.name;
            driver->click(item(d, IDCANCEL));
        });
    }
}

// Asks for help in two ways, through a help request on the list and a right click on the send
// list. Both must hand over the same table, but with different commands.
TEST_F(PickerTest, HelpRequestsReachTheHelpEngineWithThePickersTable) {
    std::vector<vplat::mfc::HelpCall> calls;
    vplat::mfc::setHelpHook([&](const vplat::mfc::HelpCall& c) { calls.push_back(c); });
    CAddrSelectDlg dlg;
    // Declared outside the step because the handle is compared after the dialog has closed, when
    // the control can no longer be looked up.
    HWND list = nullptr;
    run(dlg, [&, this](CWnd* d) {
        list = item(d, IDC_SEL_LIST);
        ASSERT_TRUE(driver->askHelp(list));
        ASSERT_TRUE(driver->rightClickAt(item(d, IDC_SEL_SENDTO), POINT{5, 5}));
        driver->pump();
        // The import field's tip shows the help text below the field, for 5 s.
        driver->click(item(d, IDC_SEL_FILE));
        const CXTTipWindow& tip = dlg.tipForTesting();
        EXPECT_TRUE(tip.IsTipShown());
        EXPECT_EQ(std::string(tip.GetTitle()), "从文件导入");
        EXPECT_EQ(tip.GetLines(), (std::vector<std::string>{"每行一个号码", "号码后可跟名字"}));
        RECT field{}, shown{};
        ::GetWindowRect(item(d, IDC_SEL_FILE), &field);
        ::GetWindowRect(tip.GetSafeHwnd(), &shown);
        EXPECT_EQ(shown.left, field.left - 5);
        EXPECT_EQ(shown.top, field.bottom + 5);
        // Moves the driver's clock by the full 5 seconds, so the tip's timeout is tested without
        // real waiting.
        driver->advance(5000);
        EXPECT_FALSE(tip.IsTipShown());
        driver->click(item(d, IDCANCEL));
    });
    // The hook refers to the local vector calls, so it must be removed before this test returns.
    vplat::mfc::setHelpHook(nullptr);
    // Pairs are compared in order, including the last one with 0 as its second value.
    const std::vector<std::pair<DWORD, DWORD>> table = {
        {1121, 1122}, {1119, 1022}, {1120, 1023}, {1041, 1045}, {1257, 0}};
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_WM_HELP));
    EXPECT_EQ(calls[0].window, list);
    EXPECT_EQ(calls[0].table, table);
    EXPECT_EQ(calls[1].command, static_cast<UINT>(HELP_CONTEXTMENU));
    EXPECT_EQ(calls[1].table, table);
}

TEST_F(PickerTest, NetworkGroupsAndSearches) {
    writeNetBook({{1, "销售", 1}}, {{2, "朋友", 1}},
                 {{1, 1, "赵", "甲司", "", "08981110001", "", 1},
                  {2, 2, "钱%", "", "", "08981110002", "", 1},
                  {2, 2, "孙", "", "", "08981110003", "", 0}});
    writeBook(addressXml("<AddressBook Name=\"甲\"><Folder Name=\"一\">" +
                         card("Name=\"本%\" FaxNum=\"08980000001\"") + "</Folder></AddressBook>"));
    CAddrSelectDlg dlg;
    run(dlg, [this](CWnd* d) {
        // The suffix in brackets tells personal groups from enterprise groups. The personal group
        // is listed first here, so index 1 is the enterprise group 销售.
        EXPECT_EQ(entries(d, IDC_SEL_GROUPS),
                  (std::vector<std::string>{"朋友[个人]", "销售[企业]"}));
        ASSERT_TRUE(driver->pick(item(d, IDC_SEL_GROUPS), 1));
        driver->pump();
        EXPECT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_LIST)).items,
                  std::vector<std::string>{"赵"});
        // The search looks beyond the group just picked: it finds the local 本% and the personal
        // 钱%. The "%" is literal, as 赵 would otherwise match too.
        driver->type(item(d, IDC_SEL_NAME), "%");
        click(d, IDC_SEL_SEARCH);
        EXPECT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_LIST)).items,
                  (std::vector<std::string>{"本%", "钱%"}));
        EXPECT_EQ(vplat::TestDriver::info(item(d, IDC_SEL_LIST_COUNT)).text, "(2)");
        driver->click(item(d, IDCANCEL));
    });
}

}  // namespace
}  // namespace booktest
