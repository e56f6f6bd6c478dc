/*
 * Starts a small child program in several ways and checks what reaches it: arguments, working
 * folder and environment, which it writes to files for the test to read back. Other tests cover
 * exit codes, the lookup of program names, and waiting for and ending a process. Both
 * vplat::startProcess and CreateProcessA are used, the first with a list of arguments and the
 * second with one command line that has to be split again. Handles that CreateProcessA returns are
 * closed by the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Clock.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Process.h"
#include "tests/platform/win32/ChildProgram.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// Splits a list in which each item is followed by a zero, as the child writes its arguments. Empty
// items are kept: "a\0\0b\0" gives "a", "" and "b". The input must be empty or end in a zero.
std::vector<std::string> splitZeros(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        const size_t end = s.find('\0', start);
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Each entry strains the quoting in its own way: blanks and tabs split words, quotes need a
// backslash, an empty argument vanishes unless quoted, and a final backslash would escape the
// closing quote if it were not doubled.
const std::vector<std::string> kAwkwardArgs = {
    "two words",
    "say \"hi\"",
    "",
    "C:\\Program Files\\",
    "tab\there",
    "\\\"",
    "传真 文件.tif",
    "$(touch pwned); `rm -rf x` | >out",  // reaches the child as text, no shell reads it
};

TEST(ProcessTest, ArgumentsReachTheChildUnchanged) {
    TempRoot root;
    const std::string out = vplat::systemPath(root.os() + "/args");
    std::vector<std::string> args{"echo", out};
    args.insert(args.end(), kAwkwardArgs.begin(), kAwkwardArgs.end());
    // 99 is a start value the child does not return, so a 0 afterwards must have been stored by
    // the call.
    DWORD code = 99;
    ASSERT_TRUE(vplat::startProcess(childProgram(), args, true, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(splitZeros(readFileBytes(fs::path(root.os()) / "args")), kAwkwardArgs);
    // Had a shell read the last argument, touch would have made this file, either in the root or
    // in the current folder.
    EXPECT_FALSE(fs::exists(fs::path(root.os()) / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(ProcessTest, CreateProcessSplitsTheCommandLineAsThePlatform) {
    TempRoot root;
    const std::string out = vplat::systemPath(root.os() + "/args");
    // With no application name given, the first word of the command line names the program, so it
    // leads the list.
    std::vector<std::string> argv{childProgram(), "echo", out};
    argv.insert(argv.end(), kAwkwardArgs.begin(), kAwkwardArgs.end());
    // CreateProcessA takes a writable command line, hence a plain string and data() instead of a
    // constant.
    std::string line = vplat::joinCommandLine(argv);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_EQ(splitZeros(readFileBytes(fs::path(root.os()) / "args")), kAwkwardArgs);
}

TEST(ProcessTest, FolderAndEnvironmentOfTheChild) {
    TempRoot root;
    fs::create_directories(fs::path(root.os()) / u8"工作");
    const std::string folder = vplat::systemPath(root.os()) + "\\工作";
    // The output name is relative, so the file lands in the child's working folder; finding it
    // there proves the folder as much as its content does.
    std::string line = "\"" + childProgram() + "\" pwd out.txt";
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &si, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(readFileBytes(fs::path(root.os()) / u8"工作" / "out.txt"), folder);

    const std::string out = vplat::systemPath(root.os() + "/env");
    // The application name is passed separately here, so the first word, "child", is just the
    // child's own name and is not looked up.
    line = "child env " + out + " FAXNAME";
    // An environment block is a row of name=value strings, each closed by a zero, with one more
    // zero at the end. The literal's own closing zero supplies that last one.
    const char env[] = "FAXNAME=网络传真\0OTHER=1\0";
    ASSERT_TRUE(CreateProcessA(childProgram().c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                               const_cast<char*>(env), nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(readFileBytes(fs::path(root.os()) / "env"), "网络传真");

    // The program exists but the working folder does not, and the error names the folder as the
    // cause.
    EXPECT_FALSE(CreateProcessA(childProgram().c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, "C:\\no such folder", &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(ProcessTest, ExitCodeAndMissingProgram) {
    DWORD code = 0;
    ASSERT_TRUE(vplat::startProcess(childProgram(), {"exit", "7"}, true, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(vplat::startProcess("Z:\\no\\such\\brasko.exe", {}, true, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    // An array, because the command line parameter is not const.
    char line[] = "no-such-program-anywhere x";
    EXPECT_FALSE(
        CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ProcessTest, ProgramNamesMatchAsOnThePlatform) {
    // The child is built beside the tests; a copy in the program folder (the
    // folder of this test program) for the bare names.
    const std::string expected =
        vplat::osPath(vplat::programFolder()) + "/win32_test_child_in_program_folder";
    fs::copy_file(WIN32_TEST_CHILD, expected, fs::copy_options::overwrite_existing);
    EXPECT_EQ(vplat::findProgram("win32_test_child_in_program_folder"), expected);
    // Letter case and an added .EXE are both ignored in the lookup. Comparing files instead of
    // text leaves open how the returned path is spelled.
    EXPECT_EQ(
        fs::equivalent(vplat::findProgram("WIN32_Test_Child_In_Program_Folder.EXE"), expected),
        true);
    const std::string child = WIN32_TEST_CHILD;
    const std::string upper =
        vplat::systemPath(fs::path(child).parent_path().string()) + "\\Win32_Test_Child.exe";
    EXPECT_TRUE(fs::equivalent(vplat::findProgram(upper), child));
    EXPECT_FALSE(vplat::findProgram("sh").empty());  // from $PATH
    EXPECT_TRUE(vplat::findProgram("win32_test_child_missing").empty());
    // The copy lies beside the test program, outside any temporary root, so the test has to remove
    // it itself.
    fs::remove(expected);
}

TEST(ProcessTest, WaitTimesOutOnTheClockAndTerminateSetsTheCode) {
    vplat::ScopedManualClock clock;
    HANDLE h = vplat::createProcess(childProgram(), {"hang"});
    ASSERT_NE(h, nullptr);
    DWORD result = 0;
    std::thread waiter([&] { result = WaitForSingleObject(h, 10000); });
    ASSERT_TRUE(clock->awaitWaiters(1));
    // 9999 of the 10000 ms leave the wait pending; the single step below completes it. The
    // zero-time poll between them shows that the child is still running.
    clock->advance(9999);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    clock->advance(1);
    waiter.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    // A timed-out wait does not touch the process, so it has no exit code yet.
    EXPECT_EQ(code, STILL_ACTIVE);

    // -1 as an unsigned 32-bit value is 0xFFFFFFFF, the code read back below. A second termination
    // fails because the process has already ended.
    EXPECT_TRUE(TerminateProcess(h, static_cast<UINT>(-1)));
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 0xFFFFFFFFu);
    EXPECT_FALSE(TerminateProcess(h, 1));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
