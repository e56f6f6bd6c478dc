/*
 * Checks what a compose window takes up when it opens: a queued reply, forward, edit or new-fax
 * task, or the list of handed-over files in the data folder. Each test puts its input in place,
 * opens the window and reads the fields, attachments, title and modified flag. The three tasks
 * that refer to a fax share one stored record, so their results differ by the kind of task and its
 * settings.
 */
#include "client/mailbox/store/FaxTask.h"
#include "client/shell/HandOver.h"
#include "client/shell/PrivateMessages.h"
#include "tests/client/mailbox/compose/ComposeFixture.h"

namespace composetest {
namespace {

// Caller, Called and ToCC differ so that a test can tell which one was used. One attachment has a
// header flag, one has none, and the third name climbs out of the folder. CreateTime is the suffix
// of the stored file names.
const char* kReceived =
    "<Fax Caller=\"0898111\" Called=\"0898222\" ToCC=\"0898333\" Topic=\"报价\" Name=\"张三\" "
    "Company=\"公司\" SendTimer=\"2024-05-06 07:08:09\" TimerFlag=\"1\" "
    "CreateTime=\"12011230450001\"><AttachFile File=\"in.tif\" HeadFlag=\"1\"/>"
    "<AttachFile File=\"in2.tif\"/><AttachFile File=\"..\\..\\secret\"/></Fax>";

class ComposeIntakeTest : public ComposeFixture {
  protected:
    void SetUp() override {
        ComposeFixture::SetUp();
        // Replaces the empty account of the base SetUp, which makes this record
        // Account[0]/Folder[0]/Fax[0].
        writeAccount(kReceived, "");
    }
    std::string title() { return vplat::TestDriver::info(hwnd).text; }
    std::string subject() { return shown(bar().subjectField().GetSafeHwnd()); }
    std::string stored(const char* name) { return dataDirectory() + "\\faxbox\\" + name; }
};

TEST_F(ComposeIntakeTest, AReplyFromTheReceivedFolderGoesToCalled) {
    auto* task = new CFaxReplyTask;
    task->setFaxPath("Account[0]/Folder[0]/Fax[0]");
    // This flag makes the reply go to Called, 0898222. The next test leaves it unset for the same
    // record and gets Caller, 0898111.
    task->fromReceivedFolder = 1;
    theApp.addTask(task);
    openWindow();
    EXPECT_EQ(title(), "回复传真");
    EXPECT_EQ(bar().GetSendTo(), "0898222");
    EXPECT_EQ(bar().GetCopyTo(), "0898333");
    EXPECT_EQ(subject(), "回复：报价");
    EXPECT_STREQ(bar().GetSendTimer(), "2024-05-06 07:08:09");
    EXPECT_EQ(bar().GetTimerFlag(), 1);
    EXPECT_EQ(frame->recipientName(), "张三");
    EXPECT_EQ(frame->recipientCompany(), "公司");
    // A reply takes over the addresses, subject and timer but none of the record's three
    // attachments.
    EXPECT_EQ(bar().getFileCount(), 0);
    EXPECT_EQ(frame->isModified(), 1);
}

TEST_F(ComposeIntakeTest, AReplyFromAnotherFolderGoesToCaller) {
    auto* task = new CFaxReplyTask;
    task->setFaxPath("Account[0]/Folder[0]/Fax[0]");
    theApp.addTask(task);
    openWindow();
    EXPECT_EQ(bar().GetSendTo(), "0898111");
}

TEST_F(ComposeIntakeTest, AForwardTakesTheStoredPagesWithTheirHeaderFlags) {
    auto* task = new CFaxTransferTask;
    task->setFaxPath("Account[0]/Folder[0]/Fax[0]");
    task->setFolderPath("Account[0]/Folder[0]");
    task->setAccountPath("Account[0]");
    theApp.addTask(task);
    openWindow();
    EXPECT_EQ(title(), "转发传真");
    EXPECT_EQ(bar().GetSendTo(), "");
    EXPECT_EQ(bar().GetCopyTo(), "");
    EXPECT_EQ(subject(), "转发：报价");
    const std::vector<AttachEntry> files = bar().GetAttachFiles();
    ASSERT_EQ(files.size(), 2u);  // the name leading out of the folder is left out
    // A stored name is the record's File, a dot and CreateTime, below the folder's directory. The
    // test never creates these files, so the entries come from the record without a check that
    // they exist.
    EXPECT_EQ(files[0].path, stored("in.tif.12011230450001"));
    EXPECT_EQ(files[0].headFlag, 1);
    EXPECT_EQ(files[1].path, stored("in2.tif.12011230450001"));
    // The record has no HeadFlag for this file, which reads as 0.
    EXPECT_EQ(files[1].headFlag, 0);
    EXPECT_EQ(frame->isModified(), 1);
}

TEST_F(ComposeIntakeTest, AnEditTakesTheCallerOverrideAndTheSubjectAsItIs) {
    auto* task = new CFaxEditTask;
    task->setFaxPath("Account[0]/Folder[0]/Fax[0]");
    task->setFolderPath("Account[0]/Folder[0]");
    task->setAccountPath("Account[0]");
    // The override wins over both Caller and Called, while the cc still comes from the record.
    task->callerOverride = "0898999";
    theApp.addTask(task);
    openWindow();
    EXPECT_EQ(title(), "编辑传真");
    EXPECT_EQ(bar().GetSendTo(), "0898999");
    EXPECT_EQ(bar().GetCopyTo(), "0898333");
    EXPECT_EQ(subject(), "报价");
    EXPECT_EQ(bar().getFileCount(), 2);
}

TEST_F(ComposeIntakeTest, ANewTaskAttachesItsFileAndOtherKindsStayQueued) {
    auto* added = new CFaxNewTask;
    // No such file exists, yet it is attached: a new task's path is taken as given, unlike the
    // entries of a hand-over list. It also leaves the window unmodified, where a reply or forward
    // marks it modified.
    added->setFilePath("Z:\\x\\new.tif");
    theApp.addTask(added);
    theApp.addTask(new CFaxRcvTask);
    openWindow();
    EXPECT_EQ(title(), "撰写传真");
    ASSERT_EQ(bar().getFileCount(), 1);
    EXPECT_EQ(bar().GetAttachFiles()[0].path, "Z:\\x\\new.tif");
    EXPECT_EQ(frame->isModified(), 0);
    // The window removed its own task and left this one. Popping it hands it to the test, which
    // deletes it.
    CTask* left = theApp.popTask();
    EXPECT_NE(dynamic_cast<CFaxRcvTask*>(left), nullptr);
    delete left;
}

TEST_F(ComposeIntakeTest, EveryHandedOverFileThatExistsIsAttachedAndTheListGoes) {
    const std::string one = pageFile("one.tif");
    const std::string two = pageFile("two.tif");
    ASSERT_TRUE(handover::appendToList(dataDirectory(), one));
    ASSERT_TRUE(handover::appendToList(dataDirectory(), "Z:\\gone\\missing.tif"));
    ASSERT_TRUE(handover::appendToList(dataDirectory(), two));
    openWindow();
    const std::vector<AttachEntry> files = bar().GetAttachFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, one);
    EXPECT_EQ(files[1].path, two);
    EXPECT_FALSE(std::filesystem::exists(dataFile("addfile.temp")));
    EXPECT_EQ(frame->isModified(), 0);
    // A later hand-over reaches the open window.
    ASSERT_TRUE(handover::appendToList(dataDirectory(), one));
    EXPECT_EQ(frame->SendMessage(WM_ADDPRINTEDFILES, 0, 0), 1);
    EXPECT_EQ(bar().getFileCount(), 3);
}

}  // namespace
}  // namespace composetest
