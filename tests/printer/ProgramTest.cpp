// The tamblet program itself, started as the user, an installer or the
// print processor starts it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/spool/PrintProcessor.h"
#include "platform/user/User.h"
#include "printer/PrinterSetup.h"
#include "tests/printer/JobFixture.h"
#include "tests/printer/ToolProcess.h"

namespace {

using printertest::JobFixture;
using printertest::runProgram;

// The tool runs as a separate process, so a TestDriver or replaced spawner in this process cannot
// reach it. The tests judge it by its exit code, files, windows and the installed printer.
class ProgramTest : public JobFixture {
  protected:
    void SetUp() override {
        JobFixture::SetUp();
        // With automatic saving the child needs no dialog, which nobody could answer there.
        automaticTiff();
        // Windows of the child are found through this process's run-time
        // folder; the one the process had comes back afterwards.
        const char* had = ::getenv("XDG_RUNTIME_DIR");
        // The optional keeps "not set" apart from "set to empty", and the text is copied because
        // setenv may invalidate the pointer from getenv.
        m_hadRuntime = had ? std::optional<std::string>(had) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", root.file("rt").c_str(), 1);
        // The environment variable serves the programs started later. This process is told its
        // folder directly, and both must agree for FindWindowA to see the child's windows.
        vplat::setRuntimeFolder(root.file("rt/velmora"));
    }
    void TearDown() override {
        if (m_hadRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_hadRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        vplat::setRuntimeFolder("");
        JobFixture::TearDown();
    }
    std::optional<std::string> m_hadRuntime;
    static int tamblet(const std::vector<std::string>& args) {
        return runProgram(TAMBLET_PATH, args);
    }
    bool installed() { return !printerRecord("Lorvane").empty(); }
    std::string spoolWaiting() { return print("Report", {box(0, 0, 5, 5)}); }
};

TEST_F(ProgramTest, CommandWordsOnTheRealProgram) {
    // Uninstalling first makes the later check prove that install really did something.
    EXPECT_EQ(tamblet({"uninstall"}), 0);
    EXPECT_FALSE(installed());
    EXPECT_EQ(tamblet({"install"}), 0);
    EXPECT_TRUE(installed());
    EXPECT_EQ(defaultPrinter(), "Lorvane");
    EXPECT_EQ(testsupport::readBytes(os(windows + "\\Tamblet.exe")),
              testsupport::readBytes(TAMBLET_PATH));
    // Upper case works as well, and INSTALLNOW installs although it is longer than the command
    // word. An empty argument or none leaves the printer installed.
    EXPECT_EQ(tamblet({"UNINSTALL"}), 0);
    EXPECT_FALSE(installed());
    EXPECT_EQ(tamblet({"INSTALLNOW"}), 0);
    EXPECT_TRUE(installed());
    EXPECT_EQ(tamblet({""}), 0);
    EXPECT_EQ(tamblet({}), 0);
    EXPECT_TRUE(installed());
}

TEST_F(ProgramTest, APrintJobCommandConvertsTheWaitingJob) {
    const std::string spool = spoolWaiting();
    ASSERT_FALSE(spool.empty());
    EXPECT_EQ(tamblet({"Lorvane"}), 0);  // no '*': nothing
    EXPECT_TRUE(std::filesystem::exists(os(spool)));
    EXPECT_FALSE(std::filesystem::exists(os(outFolder + "\\Report.tif")));
    // The printer's name is accepted in lower case. Both calls exit with 0, so only the files tell
    // them apart.
    EXPECT_EQ(tamblet({"lorvane*Report"}), 0);
    EXPECT_EQ(tiffPages(os(outFolder + "\\Report.tif")).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(os(spool)));
}

TEST_F(ProgramTest, ShowDialogShowsTheConsoleUntilItIsClosed) {
    const pid_t pid = printertest::startProgram(TAMBLET_PATH, {"showdialog"});
    ASSERT_GT(pid, 0);
    HWND console = nullptr;
    EXPECT_TRUE(printertest::eventually(
        [&] { return (console = ::FindWindowA(nullptr, "虚拟打印机控制台")) != nullptr; }, 20000));
    // A window that was not found skips the message, but the child is still waited for, at most 20
    // seconds.
    if (console)
        ::PostMessageA(console, WM_CLOSE, 0, 0);
    EXPECT_EQ(printertest::waitProgram(pid, 20000), 0);
}

}  // namespace
