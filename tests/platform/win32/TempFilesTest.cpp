/*
 * Checks the kernel layer's temporary files and folders on a real disk, and the Windows version it
 * reports. The first test runs inside a TempRoot, which redirects the layer's folders until it is
 * destroyed; the second overrides the version through a global setter and has to put it back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/win32/FileSystem.h"
#include "platform/win32/Folders.h"
#include "platform/win32/LastError.h"
#include "platform/win32/TempFiles.h"
#include "platform/win32/Version.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

TEST(TempFilesTest, TempFileNamesAreUniqueAndCreated) {
    TempRoot root;
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof temp, temp), 0u);
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char name[MAX_PATH];
        // Number 0 asks for a unique name and creates the file. Only three characters of the
        // prefix count, so "tmpfile" gives names that begin with "tmp".
        const UINT number = GetTempFileNameA(temp, "tmpfile", 0, name);
        ASSERT_NE(number, 0u);
        EXPECT_EQ(std::string(name).rfind(std::string(temp) + "tmp", 0), 0u) << name;
        EXPECT_EQ(GetFileAttributesA(name), FILE_ATTRIBUTE_ARCHIVE);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);

    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS", "tmp", 0x1AB, name), 0x1ABu);
    EXPECT_STREQ(name, "C:\\WINDOWS\\tmp1AB.tmp");
    EXPECT_EQ(GetFileAttributesA(name), INVALID_FILE_ATTRIBUTES);  // not created
    EXPECT_EQ(GetTempFileNameA("C:\\none", "tmp", 0, name), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

    const std::string dir = vplat::makeTempDir("pack");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(GetFileAttributesA(dir.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_NE(dir, vplat::makeTempDir("pack"));
}

TEST(TempFilesTest, PlatformVersionIsXpUnlessSet) {
    OSVERSIONINFOA info{};
    // The size field is still zero here, so the call is refused.
    EXPECT_FALSE(GetVersionExA(&info));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    // The low byte 5 and the next byte 1 are version 5.1; the high word 0x0A28 is build 2600.
    EXPECT_EQ(GetVersion(), 0x0A280105u);
    vplat::setWindowsVersionForTesting(4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(GetVersion() & 0x80000000u, 0x80000000u);
    vplat::resetWindowsVersionForTesting();
}

}  // namespace
