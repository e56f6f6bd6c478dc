/*
 * Checks that the Windows folder calls give Windows-style paths which vplat::osPath maps under the
 * test root, and that the folders exist there. A second test compares GetModuleFileNameA with
 * vplat::programFolder, for the running program and then for a path set by the test. Both
 * overrides, the Windows folder and the program path, are set through free functions, so the order
 * of the steps matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

namespace fs = std::filesystem;

std::string windowsDirectory() {
    char buf[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(buf, sizeof buf);
    return std::string(buf, n);
}

TEST(FoldersTest, NamedFoldersLieUnderTheTestRootAndExist) {
    TempRoot root;
    EXPECT_EQ(windowsDirectory(), "C:\\WINDOWS");
    EXPECT_TRUE(fs::is_directory(root.driveC(u8"WINDOWS")));
    char small[4];
    // C:\WINDOWS has 10 characters; the result 11 counts the closing zero too, unlike the result
    // of a call that fits.
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), 11u);  // the size needed

    char temp[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof temp, temp);
    ASSERT_GT(n, 0u);
    const std::string tempPath(temp, n);
    EXPECT_EQ(tempPath.back(), '\\');
    EXPECT_EQ(GetFileAttributesA(tempPath.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // rfind with position 0 matches at the start or not at all, so 0 means the path begins with
    // the root.
    EXPECT_EQ(vplat::osPath(tempPath).rfind(root.os(), 0), 0u);
    EXPECT_EQ(vplat::osPath(vplat::userProfileFolder()).rfind(root.os(), 0), 0u);
    EXPECT_EQ(vplat::dataFolder(), root.os());
    EXPECT_EQ(vplat::runtimeFolder(), root.os() + "/run");

    vplat::setWindowsFolder("D:\\WINNT\\");
    EXPECT_EQ(windowsDirectory(), "D:\\WINNT");
    EXPECT_TRUE(fs::is_directory(fs::path(root.os()) / "drive_d" / "WINNT"));
}

TEST(FoldersTest, ModuleFileNameIsTheRunningProgram) {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    ASSERT_GT(n, 0u);
    const std::string path(buf, n);
    EXPECT_EQ(path.rfind("Z:\\", 0), 0u);
    EXPECT_EQ(path.substr(path.rfind('\\') + 1), "win32_tests");
    EXPECT_EQ(vplat::programFolder(), path.substr(0, path.rfind('\\')));
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), buf, sizeof buf), n);

    char small[5];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A cut name fills the buffer: 4 characters and a zero in 5 bytes.
    EXPECT_EQ(std::string(small), path.substr(0, 4));

    vplat::setProgramPathForTesting("C:\\Program Files\\Velmora\\velmora.exe");
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), 36u);
    EXPECT_EQ(vplat::programFolder(), "C:\\Program Files\\Velmora");
    vplat::setProgramPathForTesting("");
    EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), n);
}

}  // namespace
