// Each step of a job failed in turn: the client gets only complete files,
// never one twice, and the user is told of every failure.
#include <gtest/gtest.h>

#include "client/shell/FileHeadScramble.h"
#include "platform/mfc/Mfc.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"
#include "printer/PrintJob.h"
#include "tests/printer/JobFixture.h"

namespace {

using printertest::JobFixture;

// The printer is installed in this process and its processor held back, so the tests call
// ProcessPrintJob themselves. That keeps the whole conversion in reach of the hooks: message boxes
// land in boxes, client starts in clientStarted(), and file steps can be made to fail.
class FaultTest : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        automaticTiff();
        installStubClient();
        setting("run", "enablerun", "1");
        setting("run", "PassParameter", "1");
        setting("run", "chech3", "1");
        // Answers each box with OK at once, so no test waits for a user; the hook it replaces is
        // kept for TearDown.
        m_oldBoxes = vplat::mfc::setMessageBoxHook([this](const vplat::mfc::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        m_oldSpawner = vplat::setShellSpawnerForTesting(
            [this](const std::vector<std::string>& a) { return clientStarted(a); });
    }
    void TearDown() override {
        // The fault is disarmed first so that it cannot hit the clean-up. Both hooks capture this
        // object and must be gone before it is.
        vplat::failFileStepForTesting(0);
        vplat::mfc::setMessageBoxHook(m_oldBoxes);
        vplat::setShellSpawnerForTesting(m_oldSpawner);
        JobFixture::TearDown();
    }
    // The client as the shell would start it: what it is handed must be
    // the whole output, scrambled.
    bool clientStarted(const std::vector<std::string>& argv) {
        // A refused start records nothing, so received holds only files the client really got.
        if (startFails)
            return false;
        EXPECT_EQ(argv.size(), 2u);
        // The argument comes in UTF-8 while paths here are GBK; after the conversion the leading
        // "=" is cut off to leave the path.
        const std::string copy = vplat::utf8ToGbk(argv.at(1)).substr(1);
        // The head is restored in a second file, so the copy handed over stays as the job left it
        // and received holds plain bytes that compare with output().
        root.write("received.tif", testsupport::readBytes(os(copy)));
        EXPECT_TRUE(unscrambleFileHead(vplat::systemPath(root.file("received.tif")).c_str()));
        received.push_back(testsupport::readBytes(root.file("received.tif")));
        return true;
    }
    // Prints and converts one job; its spool file.
    std::string runJob() {
        // This only spools: the fixture's launcher records the job without starting a processor.
        // The conversion runs in the ProcessPrintJob call below, which is pointed to the spool
        // file by the environment variable.
        const std::string spool = print("job", {box(0, 0, 5, 5), box(5, 5, 10, 10)});
        ::setenv(vplat::spool::kSpoolFileVariable, vplat::gbkToUtf8(spool).c_str(), 1);
        ProcessPrintJob("Lorvane", "job");
        return spool;
    }
    std::string output() const { return testsupport::readBytes(os(outFolder + "\\job.tif")); }

    std::vector<std::string> boxes;
    std::vector<std::string> received;
    bool startFails = false;

  private:
    vplat::mfc::MessageBoxHook m_oldBoxes;
    vplat::ShellSpawner m_oldSpawner;
};

TEST_F(FaultTest, WithoutAFaultTheClientGetsTheWholeFileOnce) {
    runJob();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], output());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FaultTest, AnUnreadableSpoolFileIsToldAndKept) {
    const std::string spool = print("job", {box(0, 0, 5, 5)});
    // The length 4 is needed because the text begins with a NUL; without it the string would be
    // empty.
    testsupport::writeBytes(os(spool), std::string("\0\0\1\0", 4));
    ::setenv(vplat::spool::kSpoolFileVariable, vplat::gbkToUtf8(spool).c_str(), 1);
    EXPECT_EQ(ProcessPrintJob("Lorvane", "job"), 0);
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("没有可读的页面"), std::string::npos);
    // The spool file has to stay, since it is all that is left of a job that produced no output.
    EXPECT_TRUE(std::filesystem::exists(os(spool)));
}

TEST_F(FaultTest, ATiffThatCannotBeWrittenIsToldAndNothingHandedOver) {
    // Replaces the folder set in SetUp by one that does not exist, so the TIFF has nowhere to go.
    setting("save", "autosavedir", vplat::systemPath(root.file("missing/folder")).c_str());
    runJob();
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("打印作业未能写入文件"), std::string::npos);
}

TEST_F(FaultTest, AFailedClientStartIsToldAndItsCopyGoes) {
    startFails = true;
    runJob();
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("客户端程序启动失败"), std::string::npos);
    // The temp copy is made before the client is started, so a failed start has to take it away
    // again.
    EXPECT_FALSE(std::filesystem::exists(os(vplat::tempFolder() + "job.tif")));
}

TEST_F(FaultTest, EveryFileStepFailedInTurn) {
    // Round n fails the nth file step, until a round goes by in which the fault was not reached.
    // The limit of 200 only keeps a job that never gets there from looping on.
    for (int step = 1; step < 200; ++step) {
        boxes.clear();
        received.clear();
        // Without this, output() could read the file of an earlier round.
        std::filesystem::remove(os(outFolder + "\\job.tif"));
        const std::string spool = print("job", {box(0, 0, 5, 5), box(5, 5, 10, 10)});
        ::setenv(vplat::spool::kSpoolFileVariable, vplat::gbkToUtf8(spool).c_str(), 1);
        // Armed only after print(), so that the steps counted are those of the conversion and not
        // of spooling.
        vplat::failFileStepForTesting(step);
        ProcessPrintJob("Lorvane", "job");
        // If a whole job takes 12 steps, 12 >= 12 holds in round 12 but 12 >= 13 fails in round
        // 13. That round ran without a fault, must deliver its file, and ends the test.
        const bool fired = vplat::fileStepsForTesting() >= step;
        // Disarmed before the checks, as output() reads a file itself.
        vplat::failFileStepForTesting(0);
        EXPECT_LE(received.size(), 1u) << "step " << step;
        if (received.size() == 1) {
            // A fault may also strike after the hand-over; then no message is demanded, but the
            // file must still be whole.
            EXPECT_EQ(received[0], output()) << "step " << step;
        } else {
            EXPECT_FALSE(boxes.empty()) << "step " << step << ": nothing handed over, nothing told";
        }
        if (!fired) {
            EXPECT_EQ(received.size(), 1u);
            return;
        }
    }
    ADD_FAILURE() << "the job never ran without a fault";
}

}  // namespace
