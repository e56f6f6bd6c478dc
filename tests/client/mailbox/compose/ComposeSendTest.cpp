/*
 * Sends or saves a filled compose window and checks what reaches the disk: the record in
 * account.xml, the copied attachments beside it and, for long number lists, a batch file. Tests go
 * through fill() and a command, then read the XML back with folderRecords(). A successful send or
 * draft closes the window, while a refused or failed one keeps it with its input. A send also
 * starts a sender thread or notifies a sender window that is already open. Record times are
 * expected at 2024-01-01 00:00:00, so CreateTime and file suffixes can be compared literally.
 */
#include <regex>

#include "client/shell/SysConfig.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

class ComposeSendTest : public ComposeFixture {
  protected:
    // The window filled as a user fills it: recipients typed, a subject,
    // a fixed send time and the attachments.
    void fill(const std::string& recipients, const std::vector<AttachEntry>& files) {
        // Opens a new window each time, so account changes and the batch right are set before it.
        // Recipients and subject pass through the fields as typed input; the files are added
        // directly, without the dialog or a converter.
        openWindow();
        ASSERT_TRUE(driver->typeMore(sendTo(), recipients));
        ASSERT_TRUE(driver->type(bar().subjectField().GetSafeHwnd(), "报价"));
        bar().SetSendTimer("2024-02-03 04:05:06");
        for (const AttachEntry& f : files)
            ASSERT_TRUE(bar().AddAttachFile(f.path.c_str(), f.headFlag));
        driver->pump();
    }
    // The outbox's records as account.xml holds them.
    std::string outboxRecords() { return folderRecords("outbox"); }
    // Returns the raw text between the folder's opening tag and its end tag, read from the file
    // and not from CAccountHelp. An empty folder and a missing one both give "".
    std::string folderRecords(const std::string& type) {
        const std::string xml = accountXml();
        const size_t start = xml.find("Type=\"" + type + "\"");
        const size_t end = xml.find("</Folder>", start);
        if (start == std::string::npos || end == std::string::npos)
            return "";
        const size_t open = xml.find('>', start) + 1;
        return xml.substr(open, end - open);
    }
};

TEST_F(ComposeSendTest, SendWritesTheOutboxRecordAndCopiesTheFiles) {
    const std::string a = sourceFile("a/scan.tif", "first scan");
    const std::string b = sourceFile("b/scan.tif", "second scan");
    const std::string three = sourceFile("three.tif", "three pages");
    // The full-width commas and semicolon typed here are stored as "," and ";". The missing file
    // is dropped without stopping the send, and the second scan.tif becomes scan(2).tif because
    // both copies go to one folder. Pages is 1 + 1 + 3 = 5 by the fixture's page counter.
    fill("0898111，0898222；", {{a, 0}, {"Z:\\gone\\missing.tif", 1}, {b, 1}, {three, 0}});
    command(ID_SENDFAX_NOW);
    EXPECT_EQ(outboxRecords(),
              "<Fax Caller=\"0898111,0898222;\" ToCC=\"\" Topic=\"报价\" Name=\"\" Company=\"\" "
              "Date=\"2024-01-01 00:00:00\" CreateTime=\"20240101000000\" ReadFlag=\"1\" "
              "SendTimer=\"2024-02-03 04:05:06\" TimerFlag=\"0\" bachMode=\"0\" Pages=\"5\">"
              "<AttachFile File=\"scan.tif\"/><AttachFile HeadFlag=\"1\" File=\"scan(2).tif\"/>"
              "<AttachFile File=\"three.tif\"/></Fax>");
    // The bytes show that the renamed copy belongs to the right source and that neither scan
    // overwrote the other.
    EXPECT_EQ(testsupport::readBytes(dataFile("outbox/scan.tif.20240101000000")), "first scan");
    EXPECT_EQ(testsupport::readBytes(dataFile("outbox/scan(2).tif.20240101000000")), "second scan");
    EXPECT_EQ(testsupport::readBytes(dataFile("outbox/three.tif.20240101000000")), "three pages");
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(CSendFaxByEMailThread::takeStarted().size(), 1u);
}

TEST_F(ComposeSendTest, WithIsUseEveryAttachmentGetsTheHeader) {
    writeAccount("", "", " IsUse=\"1\"");
    // The file is added with flag 0, so the HeadFlag in the record comes from the account's IsUse.
    fill("0898111", {{sourceFile("p.tif", "p"), 0}});
    command(ID_SENDFAX_NOW);
    EXPECT_NE(outboxRecords().find("<AttachFile HeadFlag=\"1\" File=\"p.tif\"/>"),
              std::string::npos);
}

// 1041 characters of numbers: 1000 recipients and 41 of cc.
TEST_F(ComposeSendTest, TooManyNumbersWithoutTheBatchRightAreRefused) {
    fill("", {{sourceFile("p.tif", "p"), 0}});
    // Set directly instead of typed. Recipients and cc count together, so neither field is emptied
    // or shortened here.
    bar().SetSendTo(std::string(1000, '1').c_str());
    bar().SetCopyTo(std::string(41, '2').c_str());
    driver->answerMessageBox(IDOK, "没有批量发送权限的用户每次只能发送80个号码");
    command(ID_SENDFAX_NOW);
    EXPECT_EQ(outboxRecords(), "");
    EXPECT_TRUE(windowOpen());
}

TEST_F(ComposeSendTest, TooManyNumbersWithTheBatchRightGoIntoTheBatchFile) {
    // This is the right that the previous test lacks; SetUp sets it back to 0 for the next test.
    theApp.setEnableTask(1);
    fill("", {{sourceFile("p.tif", "p"), 0}});
    const std::string recipients(1000, '1'), cc(41, '2');
    bar().SetSendTo(recipients.c_str());
    bar().SetCopyTo(cc.c_str());
    command(ID_SENDFAX_NOW);
    const std::string batchFile = dataDirectory() + "\\outbox\\20240101000000.txt";
    EXPECT_NE(outboxRecords().find("bachMode=\"1\" bachFile=\"" + batchFile + "\" Pages=\"1\""),
              std::string::npos);
    // The batch file carries the record's CreateTime as its name and holds both lists joined by a
    // comma: 1000 + 1 + 41 = 1042 characters.
    EXPECT_EQ(testsupport::readBytes(dataFile("outbox/20240101000000.txt")), recipients + "," + cc);
}

TEST_F(ComposeSendTest, RefusesASendWithoutAttachmentOrRecipients) {
    fill("", {});
    bar().SetCopyTo("0898555");
    // Attachment and recipients are both missing here, and the attachment is reported first. Once
    // a file is added, the second send shows that a cc alone does not count as a recipient.
    driver->answerMessageBox(IDOK, "没有发现传真文件，请添加传真附件！");
    command(ID_SENDFAX_NOW);
    ASSERT_TRUE(bar().AddAttachFile(sourceFile("p.tif", "p").c_str(), 0));
    driver->answerMessageBox(IDOK, "请填写传真号码或从地址薄选择！");
    command(ID_SENDFAX_NOW);
    EXPECT_EQ(outboxRecords(), "");
    EXPECT_TRUE(windowOpen());
}

TEST_F(ComposeSendTest, ADraftWithOnlyACcIsSaved) {
    fill("", {{sourceFile("p.tif", "p"), 1}});
    ASSERT_TRUE(driver->typeMore(copyTo(), "0898555"));
    // A draft accepts what a send refuses, a cc without recipients. Its record goes to tempbox,
    // has no bachMode and puts ReadFlag before Date, and no sender thread starts.
    command(ID_SENDFAX_DRAFT);
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(
        folderRecords("tempbox"),
        std::string("<Fax Caller=\"\" ToCC=\"0898555\" Topic=\"报价\" Name=\"\" Company=\"\" "
                    "ReadFlag=\"1\" Date=\"2024-01-01 00:00:00\" CreateTime=\"20240101000000\" "
                    "SendTimer=\"2024-02-03 04:05:06\" TimerFlag=\"0\" Pages=\"1\">"
                    "<AttachFile HeadFlag=\"1\" File=\"p.tif\"/></Fax>"));
    EXPECT_EQ(testsupport::readBytes(dataFile("tempbox/p.tif.20240101000000")), "p");
    EXPECT_TRUE(CSendFaxByEMailThread::takeStarted().empty());
}

TEST_F(ComposeSendTest, AnOpenSenderIsToldToReloadInsteadOfAStart) {
    // The sender window must exist before the send, which then gives it message 128 once and
    // starts no thread.
    SenderWindow sender;
    ASSERT_TRUE(sender.make("发送传真"));
    fill("0898111", {{sourceFile("p.tif", "p"), 0}});
    command(ID_SENDFAX_NOW);
    driver->pump();
    EXPECT_EQ(std::count(sender.messages.begin(), sender.messages.end(), 128u), 1);
    EXPECT_TRUE(CSendFaxByEMailThread::takeStarted().empty());
    sender.DestroyWindow();
}

TEST_F(ComposeSendTest, TwoSendsInOneSecondGetTheirOwnCreateTimes) {
    const std::string p = sourceFile("p.tif", "p");
    fill("0898111", {{p, 0}});
    command(ID_SENDFAX_NOW);
    // The time has not moved since the first send, so the second CreateTime is raised by one
    // second. With the same value both copies would be named p.tif.20240101000000.
    fill("0898222", {{p, 0}});
    command(ID_SENDFAX_NOW);
    const std::string records = outboxRecords();
    EXPECT_NE(records.find("CreateTime=\"20240101000000\""), std::string::npos);
    EXPECT_NE(records.find("CreateTime=\"20240101000001\""), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dataFile("outbox/p.tif.20240101000001")));
}

// The disk fills at file step N of a send with three attachments: the outbox
// holds the whole record with its files or nothing, and a failed send keeps
// the window with its input.
TEST_F(ComposeSendTest, ADiskFullAtAnyStepLeavesTheWholeFaxOrNone) {
    const std::vector<AttachEntry> files = {{sourceFile("one.tif", "1"), 0},
                                            {sourceFile("two.tif", "22"), 1},
                                            {sourceFile("three.tif", "333"), 0}};
    // Has no upper bound: the step number rises until a send finishes in fewer file steps than
    // that, which means that each step before it has failed once.
    for (int step = 1;; ++step) {
        SCOPED_TRACE("file step " + std::to_string(step));
        // Empties the outbox, so every round starts without records or copies and gets the same
        // CreateTime, on which the file names below depend.
        writeAccount("", "");
        fill("0898111", files);
        // A failure's message is shown only when the step is reached.
        std::vector<std::string> boxes;
        // The driver's answers are queued in advance, but whether a box appears depends on the
        // step. The hook therefore records the texts and answers OK, and the earlier hook is put
        // back after the send.
        auto previous = vplat::mfc::setMessageBoxHook([&](const vplat::mfc::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        vplat::failFileStepForTesting(step);
        command(ID_SENDFAX_NOW);
        const bool fired = vplat::fileStepsForTesting() >= step;
        // Disarmed before the reload, which reads files itself. The reload also proves that
        // account.xml is still readable after the failure.
        vplat::failFileStepForTesting(0);
        vplat::mfc::setMessageBoxHook(previous);
        ASSERT_TRUE(CAccountHelp::getInstance()->reload());
        const bool written = outboxRecords().find("<Fax ") != std::string::npos;
        int copies = 0;
        for (const char* name : {"one.tif", "two.tif", "three.tif"})
            copies += std::filesystem::exists(
                dataFile(std::string("outbox/") + name + ".20240101000000"));
        // A step may also fail after the record is in place. The fax then counts as sent and needs
        // all three copies, so this branch does not ask whether the failure fired.
        if (written) {
            EXPECT_EQ(copies, 3);
            EXPECT_FALSE(windowOpen());
        } else {
            // Copies made before the failing step must have been removed again, for instance
            // one.tif when the copy of two.tif fails.
            EXPECT_EQ(copies, 0);
            ASSERT_TRUE(windowOpen());
            EXPECT_EQ(bar().GetSendTo(), "0898111");
            EXPECT_EQ(bar().getFileCount(), 3);
            EXPECT_TRUE(CSendFaxByEMailThread::takeStarted().empty());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0] == "保存失败" || boxes[0] == "拷贝文件失败") << boxes[0];
        }
        // A failed send leaves its window open, and fill() opens another in the next round.
        closeWindow();
        // The send ran through without reaching the failing step, so it must have succeeded, and
        // higher numbers would repeat the same run.
        if (!fired) {
            EXPECT_TRUE(written);
            break;
        }
    }
}

}  // namespace
}  // namespace composetest
