// The reply and forwarding pages against the fax server: the commands they
// send, the answers they take, their time-outs and the lists they show.
#include "client/shell/settings/SettingsText.h"
#include "tests/client/shell/settings/SettingsFixture.h"

namespace settingstest {
namespace {

constexpr int kReplyTab = 2;
constexpr int kForwardTab = 4;

// Records each command the pages send and, while m_answering is set, lets the server give its
// default answer. Tests that need a failure, a wrong answer or silence clear the flag and send
// their own answers.
class ServerPagesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        server().setCommandHandler([this](faxsrv::FaxServer& s, const faxsrv::Command& command) {
            {
                // The lock covers only the recording and is released before the answer goes out,
                // so a test can read the list while the server answers.
                std::lock_guard<std::mutex> guard(m_lock);
                m_commands.push_back(command);
            }
            if (m_answering)
                faxsrv::FaxServer::defaultAnswer(s, command);
        });
    }
    // Returns a copy, so the caller can look through it while more commands come in.
    std::vector<faxsrv::Command> commands() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_commands;
    }
    // Takes the total since the start of the test, not the number of new commands, so a second
    // command is awaited with 2.
    bool waitForCommands(size_t n) {
        return stepUntil([&] { return commands().size() >= n; });
    }
    // Runs the sheet on one tab; steps play the user there.
    void onTab(int tab, const std::function<void(CAccountAttrSheet&, CPropertyPage&)>& steps) {
        // Ends with Cancel. Whatever theApp or the account holds afterwards was therefore stored
        // by the page itself, not by the OK of the sheet.
        runSheet([&](CAccountAttrSheet& sheet) {
            driver->switchTab(sheet.m_hWnd, tab);
            steps(sheet, *sheet.GetPage(tab));
            driver->click(button(sheet, IDCANCEL));
        });
    }
    static std::vector<std::string> listOf(CWnd& page, int id) { return info(page, id).items; }
    // The rest has to end in "|", because the invoke id is added directly behind it. The id
    // belongs to the page's window, not to the sheet's, and is valid only while the page exists.
    static std::string answerTo(CWnd& page, const std::string& rest) {
        return "event=updatefaxuser|" + rest +
               "invokeid=" + std::to_string(settings::invokeIdOf(page.m_hWnd)) + "|";
    }

    std::mutex m_lock;
    std::vector<faxsrv::Command> m_commands;
    // Atomic, since a test changes it while the server's handler may be reading it.
    std::atomic<bool> m_answering{true};
};

TEST_F(ServerPagesTest, ForwardingAddSendsTheWholeListAndShowsItOnceConfirmed) {
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        EXPECT_TRUE(listOf(page, IDC_FWD_LIST).empty());
        driver->type(item(page, IDC_FWD_NUMBER), "12345");
        driver->click(item(page, IDC_FWD_ADD));
        ASSERT_TRUE(waitForCommands(1));
        // Compares the whole text, so the order of the fields and the empty netfaxflag count as
        // well.
        EXPECT_EQ(commands()[0].text,
                  "command=updatefaxuser|type=faxtransfer|value=12345|netfaxno=02588886666|"
                  "version=3200|terminal_name=dantry|mode=soap|netfaxflag=|invokeid=" +
                      std::to_string(settings::invokeIdOf(page.m_hWnd)) + "|");
        // The command reaching the server is not enough: the number shows only after the answer
        // has come back, so this has to wait.
        EXPECT_TRUE(stepUntil([&] { return listOf(page, IDC_FWD_LIST).size() == 1; }));
        EXPECT_EQ(listOf(page, IDC_FWD_LIST), std::vector<std::string>{"12345"});
        EXPECT_TRUE(info(page, IDC_FWD_ADD).enabled);
        EXPECT_TRUE(info(page, IDC_FWD_DELETE).enabled);
    });
    EXPECT_EQ(theApp.getFaxTransferList(), "12345");
}

TEST_F(ServerPagesTest, ForwardingDeleteSendsTheRestAndAnEmptyListForTheLast) {
    // Stray commas must not turn into empty rows; this text gives just the two entries 1 and 2.
    theApp.setFaxTransferList(",1,,2,");
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        EXPECT_EQ(listOf(page, IDC_FWD_LIST), (std::vector<std::string>{"1", "2"}));
        // Must send nothing. The count of two commands at the end of the test would be three
        // otherwise.
        driver->click(item(page, IDC_FWD_DELETE));  // nothing selected
        driver->pick(item(page, IDC_FWD_LIST), 0);
        driver->click(item(page, IDC_FWD_DELETE));
        ASSERT_TRUE(waitForCommands(1));
        EXPECT_EQ(commands()[0].get("value"), "2");
        // The next pick needs the shortened list, in which the number 2 has moved up to row 0.
        EXPECT_TRUE(stepUntil([&] { return listOf(page, IDC_FWD_LIST).size() == 1; }));
        driver->pick(item(page, IDC_FWD_LIST), 0);
        driver->click(item(page, IDC_FWD_DELETE));
        ASSERT_TRUE(waitForCommands(2));
        // Deleting the last number still sends a command, with an empty value, so that the server
        // clears its list too.
        EXPECT_EQ(commands()[1].get("value"), "");
        EXPECT_TRUE(stepUntil([&] { return listOf(page, IDC_FWD_LIST).empty(); }));
    });
    EXPECT_EQ(commands().size(), 2u);
    EXPECT_EQ(theApp.getFaxTransferList(), "");
}

// A number is digits with at most one hyphen, which may come last but not first. Blanks are not
// trimmed, so " 12" is refused, and an empty field has a message of its own.
TEST_F(ServerPagesTest, ForwardingNumbersFollowTheRule) {
    struct Case {
        const char* number;
        const char* refusal;  // nullptr: sent
    };
    const Case cases[] = {{"12-345", nullptr},         {"123-", nullptr},   {"-123", "无效号码"},
                          {"1-2-3", "无效号码"},       {"12a", "无效号码"}, {" 12", "无效号码"},
                          {"", "请输入转发的传真号码"}};
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        // Counts accepted numbers only, because a refused one must not reach the server.
        size_t sent = 0;
        for (const Case& c : cases) {
            if (c.refusal)
                driver->answerMessageBox(IDOK, c.refusal);
            if (*c.number)
                driver->type(item(page, IDC_FWD_NUMBER), c.number);
            else
                ::SetWindowTextA(item(page, IDC_FWD_NUMBER), "");
            driver->click(item(page, IDC_FWD_ADD));
            if (!c.refusal) {
                ++sent;
                ASSERT_TRUE(waitForCommands(sent)) << c.number;
                // Add is disabled while an answer is pending, so the next case must not click
                // before it is enabled again.
                EXPECT_TRUE(stepUntil([&] { return info(page, IDC_FWD_ADD).enabled; }));
            }
        }
        EXPECT_EQ(listOf(page, IDC_FWD_LIST), (std::vector<std::string>{"12-345", "123-"}));
    });
}

// The limit is checked against the rows already there, before the add. With 50 rows, 1000 to 1049,
// the number 777 still goes through and makes 51; the next try is refused and sends nothing.
TEST_F(ServerPagesTest, ForwardingAcceptsAnAddAtFiftyAndRefusesOneAtFiftyOne) {
    std::vector<std::string> numbers;
    for (int i = 0; i < 50; ++i) numbers.push_back(std::to_string(1000 + i));
    theApp.setFaxTransferList(settings::joinList(numbers).c_str());
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        driver->type(item(page, IDC_FWD_NUMBER), "777");
        driver->click(item(page, IDC_FWD_ADD));
        ASSERT_TRUE(waitForCommands(1));
        EXPECT_TRUE(stepUntil([&] { return listOf(page, IDC_FWD_LIST).size() == 51; }));
        driver->answerMessageBox(IDOK, "传真转发的数量已经超出系统的限制!");
        driver->click(item(page, IDC_FWD_ADD));
    });
    EXPECT_EQ(commands().size(), 1u);
}

// Goes through three ways for an add to fail, one after the other on the same page. Each must show
// one message, enable the buttons again and leave the list at its single entry. The number is
// typed only once, so it also has to survive each failure.
TEST_F(ServerPagesTest, ForwardingFailuresTimeOutsAndLateAnswersLeaveTheList) {
    theApp.setFaxTransferList("1");
    // Silences the default answer, which would otherwise confirm the add before the test can send
    // its own.
    m_answering = false;
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        // A failure answer.
        driver->type(item(page, IDC_FWD_NUMBER), "2");
        driver->click(item(page, IDC_FWD_ADD));
        ASSERT_TRUE(waitForCommands(1));
        EXPECT_FALSE(info(page, IDC_FWD_ADD).enabled);
        EXPECT_FALSE(info(page, IDC_FWD_DELETE).enabled);
        driver->answerMessageBox(IDOK, "更新配置失败！");
        server().sendAnswer(answerTo(page, "result=fail|type=faxtransfer|value=1,2|"));
        EXPECT_TRUE(stepUntil([&] { return info(page, IDC_FWD_ADD).enabled; }));
        // An answer of another type.
        driver->click(item(page, IDC_FWD_ADD));
        ASSERT_TRUE(waitForCommands(2));
        driver->answerMessageBox(IDOK, "更新配置失败！");
        // Right window, right event and a success, but for the e-mail list. The page ends the wait
        // and reports a failure.
        server().sendAnswer(answerTo(page, "result=success|type=email|value=1,2|"));
        EXPECT_TRUE(stepUntil([&] { return info(page, IDC_FWD_ADD).enabled; }));
        // No answer within 50 s, then a late one.
        driver->click(item(page, IDC_FWD_ADD));
        ASSERT_TRUE(waitForCommands(3));
        // One second short of the limit the page must still be waiting; the further 1000 ms below
        // complete the 50 s.
        driver->advance(49000);
        EXPECT_FALSE(info(page, IDC_FWD_ADD).enabled);
        driver->answerMessageBox(IDOK, "更新配置失败！");
        driver->advance(1000);
        EXPECT_TRUE(info(page, IDC_FWD_ADD).enabled);
        EXPECT_TRUE(info(page, IDC_FWD_DELETE).enabled);
        // Would have been a valid confirmation in time. Afterwards it must neither change the list
        // nor raise a fourth message.
        server().sendAnswer(answerTo(page, "result=success|type=faxtransfer|value=1,2|"));
        stepUntil([] { return false; }, 50);
        EXPECT_EQ(listOf(page, IDC_FWD_LIST), std::vector<std::string>{"1"});
    });
    EXPECT_EQ(driver->messageBoxes().size(), 3u);
    EXPECT_EQ(theApp.getFaxTransferList(), "1");
}

// When the link refuses the command, the page has to report it on the spot and go back to its idle
// state.
TEST_F(ServerPagesTest, ACommandThatCannotBeQueuedIsReportedAndNothingWaits) {
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        // Longer than one frame holds: the link refuses it whole.
        driver->type(item(page, IDC_FWD_NUMBER), std::string(4000, '7'));
        driver->answerMessageBox(IDOK, "添加失败！");
        driver->click(item(page, IDC_FWD_ADD));
        // Checked right after the click, without any wait, since no answer can be expected.
        EXPECT_TRUE(info(page, IDC_FWD_ADD).enabled);
        // Covers the whole time limit. A wait started in spite of the refusal would end here with
        // a second message.
        driver->advance(50000);
        EXPECT_EQ(driver->messageBoxes().size(), 1u);
        EXPECT_TRUE(listOf(page, IDC_FWD_LIST).empty());
    });
    EXPECT_TRUE(commands().empty());
}

// Unlike an answer of the wrong type, these two must not end the wait. The first has a fitting
// event but a foreign invoke id, the second this page's id but the event of another command.
TEST_F(ServerPagesTest, AnswersForOtherWindowsOrCommandsLeaveTheWaitRunning) {
    m_answering = false;
    onTab(kForwardTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        driver->type(item(page, IDC_FWD_NUMBER), "5");
        driver->click(item(page, IDC_FWD_ADD));
        ASSERT_TRUE(waitForCommands(1));
        server().sendAnswer(
            "event=updatefaxuser|result=success|type=faxtransfer|value=5|invokeid=1|");
        server().sendAnswer("event=login|result=success|invokeid=" +
                            std::to_string(settings::invokeIdOf(page.m_hWnd)) + "|");
        // Makes sure both answers are in before the checks; otherwise they would pass simply for
        // being early.
        EXPECT_TRUE(waitForAnswers(2));
        EXPECT_FALSE(info(page, IDC_FWD_ADD).enabled);
        EXPECT_TRUE(listOf(page, IDC_FWD_LIST).empty());
        driver->answerMessageBox(IDOK, "更新配置失败！");
        // The wait still ends in the usual time-out, so neither answer has stopped the timer.
        driver->advance(50000);
        EXPECT_TRUE(info(page, IDC_FWD_ADD).enabled);
    });
}

// Each add sends the whole list joined by commas: the first just u0, the second u0,u1. With six in
// the list the next click on Add is refused without a command, so the total of seven is six adds
// and one delete.
TEST_F(ServerPagesTest, ReplyAddressesAreSentWithoutALeadingCommaAndCappedAtSix) {
    onTab(kReplyTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        for (int i = 0; i < 6; ++i) {
            driver->type(item(page, IDC_RPL_EMAIL), "u" + std::to_string(i) + "@fax.example");
            driver->click(item(page, IDC_RPL_ADD));
            ASSERT_TRUE(waitForCommands(static_cast<size_t>(i) + 1));
            // The following add needs the button again, which comes back only with the answer.
            EXPECT_TRUE(stepUntil([&] { return info(page, IDC_RPL_ADD).enabled; }));
        }
        EXPECT_EQ(commands()[0].get("value"), "u0@fax.example");
        EXPECT_EQ(commands()[0].get("type"), "email");
        EXPECT_EQ(commands()[1].get("value"), "u0@fax.example,u1@fax.example");
        EXPECT_EQ(listOf(page, IDC_RPL_LIST).size(), 6u);
        driver->answerMessageBox(IDOK, "已经到达邮件转发地址数的最大限制");
        driver->click(item(page, IDC_RPL_ADD));
        // Row 2 is u2, the address missing from the list expected at the end.
        driver->pick(item(page, IDC_RPL_LIST), 2);
        driver->click(item(page, IDC_RPL_DELETE));
        ASSERT_TRUE(waitForCommands(7));
        EXPECT_TRUE(stepUntil([&] { return listOf(page, IDC_RPL_LIST).size() == 5; }));
    });
    EXPECT_EQ(commands().size(), 7u);
    EXPECT_EQ(theApp.getEmails(),
              "u0@fax.example,u1@fax.example,u3@fax.example,u4@fax.example,u5@fax.example");
}

TEST_F(ServerPagesTest, ReplySmsNumberIsConfirmedAndEveryOutcomeEnablesTheButtons) {
    onTab(kReplyTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        driver->type(item(page, IDC_RPL_SMS), "13900000000");
        driver->click(item(page, IDC_RPL_SET));
        // One command blocks both buttons, although only the SMS number is being set: the page
        // waits for one answer at a time.
        EXPECT_FALSE(info(page, IDC_RPL_SET).enabled);
        EXPECT_FALSE(info(page, IDC_RPL_ADD).enabled);
        ASSERT_TRUE(waitForCommands(1));
        EXPECT_EQ(commands()[0].get("type"), "sms");
        driver->answerMessageBox(IDOK, "更新短信配置成功！");
        EXPECT_TRUE(stepUntil([&] { return info(page, IDC_RPL_SET).enabled; }));
        // From here on the server stays silent, so the second try can end only by the time-out.
        m_answering = false;
        driver->click(item(page, IDC_RPL_SET));
        ASSERT_TRUE(waitForCommands(2));
        driver->answerMessageBox(IDOK, "更新配置失败！");
        driver->advance(50000);
        EXPECT_TRUE(info(page, IDC_RPL_SET).enabled);
        EXPECT_TRUE(info(page, IDC_RPL_ADD).enabled);
    });
    // Still the number confirmed the first time; the failed repeat does not clear it.
    EXPECT_EQ(theApp.getSms(), "13900000000");
}

// For this edition the number field is disabled together with its button, as soon as the page is
// shown.
TEST_F(ServerPagesTest, ReplySmsIsDisabledForIvrelt) {
    useEdition("ivrelt");
    onTab(kReplyTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        EXPECT_FALSE(info(page, IDC_RPL_SET).enabled);
        EXPECT_FALSE(info(page, IDC_RPL_SMS).enabled);
    });
}

// Shows that the sounds bypass the OK of the sheet: a chosen file is in account.xml right after
// browsing, with the sheet still open.
TEST_F(ServerPagesTest, ReplySoundsAreSavedAtOnce) {
    writeAccount(accountWith({{"RcvFaxNotifyFile", ""}, {"FaxReplyNotifyFile", "reply.wav"}}));
    const std::string sound = vplat::systemPath(programFile("ring.wav"));
    testsupport::writeBytes(programFile("ring.wav"), "RIFF");
    onTab(kReplyTab, [&](CAccountAttrSheet&, CPropertyPage& page) {
        // The received-fax sound starts out empty, so the box is unchecked and the field disabled,
        // even though a reply sound is set.
        EXPECT_EQ(info(page, IDC_RPL_SOUND_CHECK).checked, 0);
        EXPECT_FALSE(info(page, IDC_RPL_RCVSOUND).enabled);
        driver->answerFileDialog({sound});
        driver->click(item(page, IDC_RPL_RCVSOUND_BROWSE));
        EXPECT_EQ(accountAttr("RcvFaxNotifyFile"), sound);
        // On and off again: the second click disables the field and clears the stored sounds.
        driver->click(item(page, IDC_RPL_SOUND_CHECK));
        driver->click(item(page, IDC_RPL_SOUND_CHECK));
        EXPECT_FALSE(info(page, IDC_RPL_RCVSOUND).enabled);
    });
    // Cancel does not take back what the page saved.
    writeAccount(onDisk("account.xml"));
    EXPECT_EQ(accountAttr("RcvFaxNotifyFile"), "");
    // The reply sound was set at the start and never touched by the browse, so switching the box
    // off clears both attributes.
    EXPECT_EQ(accountAttr("FaxReplyNotifyFile"), "");
}

}  // namespace
}  // namespace settingstest
