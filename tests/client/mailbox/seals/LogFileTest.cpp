/*
 * Checks that logging the use of a seal appends one line to LogIt.txt beside the program, and that
 * a failure gives false and one message box. Each test gets its own temporary folder as program
 * folder, a manual clock set to a fixed minute, and a hook that collects message texts, so results
 * are read from the file and from that list. The program path, the clock's wall time and the hook
 * are shared by the whole process; SetUp sets them before any logging, and TearDown puts the path
 * and the hook back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/mailbox/seals/LogFile.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Hooks.h"
#include "platform/win32/Clock.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vplat::setProgramPathForTesting(vplat::systemPath(m_dir.file("velmora")));
        // The program's one manual clock (the gate's tests install it for
        // the link); only its wall time is set here.
        m_clock = dynamic_cast<vplat::ManualClock*>(&vplat::clock());
        // Fails here if another kind of clock is installed, before the pointer is used on the next
        // line.
        ASSERT_NE(m_clock, nullptr);
        m_clock->setLocal(2008, 3, 3, 9, 5, 0);
        // The hook answers at once, so a refusal cannot leave the test waiting at a message box.
        m_previous = vplat::mfc::setMessageBoxHook([this](const vplat::mfc::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // Clears a failure that a test has armed, so it cannot strike file work in the next one.
        vplat::failFileStepForTesting(0);
        vplat::mfc::setMessageBoxHook(m_previous);
        vplat::setProgramPathForTesting("");
    }
    std::string log() const { return m_dir.read("LogIt.txt"); }

    testsupport::TempFolder m_dir;
    vplat::ManualClock* m_clock = nullptr;
    vplat::mfc::MessageBoxHook m_previous;
    std::vector<std::string> m_messages;
};

const std::string kFailed = "日志文件操作失败!";

TEST_F(LogFileTest, PathIsBesideTheProgram) {
    EXPECT_EQ(sealLogPath(), vplat::systemPath(m_dir.path()) + "\\LogIt.txt");
}

TEST_F(LogFileTest, FirstStampCreatesOneLineAndNextAppends) {
    const std::string page = "C:\\传真\\page.tif";  // GBK at run time
    ASSERT_TRUE(logSealUse(page, "Z:\\Seal\\公章"));
    EXPECT_EQ(log(), "2008-3-3 9:5  " + page + ", Z:\\Seal\\公章\r\n");
    // 60 * 1000 milliseconds are one minute, so the second line reads 9:6 after 9:5. Hours and
    // minutes are written without a leading zero.
    m_clock->advance(60 * 1000);
    ASSERT_TRUE(logSealUse("p2", "s2"));
    EXPECT_EQ(log(), "2008-3-3 9:5  " + page + ", Z:\\Seal\\公章\r\n2008-3-3 9:6  p2, s2\r\n");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LogFileTest, HeldLockRefusesAndLeavesFileUnchanged) {
    m_dir.write("LogIt.txt", "old\r\n");
    const int fd = ::open(m_dir.file("LogIt.txt").c_str(), O_RDONLY);
    // A flock lock belongs to the open file description, so it also shuts out a second open within
    // this same process. LOCK_NB makes the call fail instead of hang if the lock is taken.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(logSealUse("p", "s"));
    ::close(fd);
    EXPECT_EQ(log(), "old\r\n");
    EXPECT_EQ(m_messages, std::vector<std::string>{kFailed});
}

TEST_F(LogFileTest, FolderAtThePathRefuses) {
    std::filesystem::create_directory(m_dir.file("LogIt.txt"));
    EXPECT_FALSE(logSealUse("p", "s"));
    EXPECT_EQ(m_messages, std::vector<std::string>{kFailed});
    // The class itself throws; logSealUse turns the same failure into false and a message.
    EXPECT_THROW(CLogFile(sealLogPath().c_str()), LogInitFailed);
}

TEST_F(LogFileTest, FailedWriteLeavesNoHalfLine) {
    ASSERT_TRUE(logSealUse("p1", "s1"));
    // A good line is written first, so the comparison proves that the failed write neither adds a
    // fragment nor harms earlier lines.
    const std::string before = log();
    vplat::failFileStepForTesting(1);
    EXPECT_FALSE(logSealUse("p2", "s2"));
    EXPECT_EQ(log(), before);
    EXPECT_EQ(m_messages, std::vector<std::string>{kFailed});
}

TEST_F(LogFileTest, WriterOpensCloses) {
    CLogFile file(sealLogPath().c_str());
    EXPECT_TRUE(file.IsOpen());
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(LogInitFailed().what(), "Open File Failed!");
}

}  // namespace
