/*
 * Exercises the file calls on a temporary drive C: creating, reading, finding, copying, moving,
 * deleting, atomic saves and the current directory. Most tests act through the system's calls and
 * then look at the real folder through root.driveC, so that an error in path conversion cannot
 * cancel itself out. Failed calls are checked together with their last error, which has to be read
 * before another call changes it. The failure hook failFileStepForTesting is shared state, and the
 * tests that arm it set it back to zero at their end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Find.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Paths.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// Reads past the layer, straight from the disk; a missing file gives an empty string, the same as
// an empty one.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or empties the file and writes it through the layer under test. A failed ASSERT leaves
// just this helper, and the calling test goes on.
void put(const std::string& systemPath, const std::string& content) {
    HANDLE h = CreateFileA(systemPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << systemPath << " " << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    ASSERT_TRUE(CloseHandle(h));
}

// Collects the names in the order of the listing. On a match, error receives the code that ended
// the loop; otherwise it receives the reason of the first call, and there is no handle to close.
std::vector<std::string> find(const std::string& pattern, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    do {
        names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    // Taken before FindClose, which could change the last error.
    if (error)
        *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST(FilesTest, ChineseNameLiesOnDiskAsUtf8AndListsBackAsGbk) {
    TempRoot root;
    ASSERT_TRUE(CreateDirectoryA("C:\\数据", nullptr));
    put("C:\\数据\\传真.tif", "II*");
    // The name on disk is compared as UTF-8, although the calls above were given GBK bytes.
    EXPECT_EQ(slurp(root.driveC(u8"数据/传真.tif")), "II*");

    WIN32_FIND_DATAA data;
    // Mixed slashes in one path are accepted.
    HANDLE h = FindFirstFileA("C:/数据\\*.tif", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "传真.tif");  // GBK bytes
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    // A second close of the same handle must fail and not crash.
    EXPECT_FALSE(FindClose(h));
}

TEST(FilesTest, FindMatchesWildcardsIgnoringCase) {
    TempRoot root;
    ASSERT_TRUE(CreateDirectoryA("C:\\d", nullptr));
    for (const char* name : {"a.TXT", "b.txt", "readme", "x.tiff", "传真1.tif", "ab.txt"})
        put(std::string("C:\\d\\") + name, "x");
    ASSERT_TRUE(CreateDirectoryA("C:\\d\\sub", nullptr));

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Names are expected in sorted order, though the files were made in another. "README.*" also
    // matches a name without a dot, "*.tif" does not match x.tiff, and "?" finds "." because it is
    // the one entry of a single character.
    const Case cases[] = {
        {"*.txt", {"a.TXT", "ab.txt", "b.txt"}},
        {"?.TXT", {"a.TXT", "b.txt"}},
        {"*.*", {".", "..", "a.TXT", "ab.txt", "b.txt", "readme", "sub", "x.tiff", "传真1.tif"}},
        {"README.*", {"readme"}},
        {"*.tif", {"传真1.tif"}},
        {"传真?.TIF", {"传真1.tif"}},
        {"?", {"."}},
        {"*b*", {"ab.txt", "b.txt", "sub"}},
        {"b.txt", {"b.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(std::string("C:\\d\\") + c.pattern), c.names) << c.pattern;

    DWORD error = 0;
    EXPECT_TRUE(find("C:\\d\\nothing*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing folder and a folder without a match have different errors; a wildcard in the
    // folder part is an invalid name.
    EXPECT_TRUE(find("C:\\missing\\*.*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(find("C:\\d*\\*.*", &error).empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_NAME));
    // The root of a drive has no "." and "..".
    EXPECT_EQ(find("C:\\*"), std::vector<std::string>{"d"});
}

TEST(FilesTest, NamePatternKeepsDoubleByteCharactersWhole) {
    // 0x81 0x41 and 0x81 0x61 are two characters whose trail bytes are 'A'
    // and 'a': never the same name.
    EXPECT_FALSE(vplat::matchesNamePattern("\x81\x41", "\x81\x61"));
    // Ignoring case byte by byte would turn 0x41 into 0x61 and make the pair above equal.
    EXPECT_TRUE(vplat::matchesNamePattern("\x81\x41", "\x81\x41"));
    // '?' takes a whole double-byte character.
    EXPECT_TRUE(vplat::matchesNamePattern("?.tif", "传.tif"));
    // Two question marks need two characters, and the name has one of two bytes before its dot.
    EXPECT_FALSE(vplat::matchesNamePattern("??.tif", "传.tif"));
}

TEST(FilesTest, CreateFileDispositionsAndErrors) {
    TempRoot root;
    put("C:\\f.bin", "hello");
    struct Case {
        const char* name;
        DWORD disposition;
        bool opens;
        DWORD error;
    };
    // The order matters: g.bin must still be missing in the third case, since the sixth creates
    // it. OPEN_ALWAYS on an existing file succeeds and yet sets ERROR_ALREADY_EXISTS, and
    // CREATE_ALWAYS makes no missing folder.
    const Case cases[] = {
        {"C:\\f.bin", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"C:\\f.bin", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"C:\\g.bin", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"C:\\no\\g.bin", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {"C:\\no\\g.bin", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"C:\\g.bin", CREATE_NEW, true, ERROR_SUCCESS},
        {"C:\\", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        // A stale value shows that a successful open sets the last error too.
        SetLastError(12345);
        HANDLE h = CreateFileA(c.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0,
                               nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    // Neither the refused CREATE_NEW nor OPEN_ALWAYS may have emptied the file.
    EXPECT_EQ(slurp(root.driveC(u8"f.bin")), "hello");

    HANDLE h = CreateFileA("C:\\f.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);
    // Two bytes back from the end of five is offset 3, so the read below gets "lo".
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 3u);
    char buf[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &read, nullptr));
    EXPECT_EQ(std::string(buf, read), "lo");
    // Reading at the end succeeds with a count of zero; it is no error.
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &read, nullptr));
    EXPECT_EQ(read, 0u);  // the end of the file
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(h, 1, nullptr, FILE_BEGIN), 1u);
    // Cuts the file at the pointer, now 1, which leaves "h".
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(slurp(root.driveC(u8"f.bin")), "h");

    // CREATE_ALWAYS empties an existing file.
    h = CreateFileA("C:\\f.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(h);
    EXPECT_EQ(slurp(root.driveC(u8"f.bin")), "");
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Goes through each way of changing a file, as the read-only attribute has to stop all of these.
TEST(FilesTest, ReadOnlyFileIsNeitherWrittenNorDeleted) {
    TempRoot root;
    put("C:\\LogIt.txt", "old");
    ASSERT_TRUE(SetFileAttributesA("C:\\LogIt.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("C:\\LogIt.txt"),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(CreateFileA("C:\\LogIt.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The stream functions must obey the attribute as well.
    EXPECT_EQ(vplat::openFile("C:\\LogIt.txt", "a+"), nullptr);
    EXPECT_FALSE(DeleteFileA("C:\\LogIt.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // An atomic save puts a new file in place of the old, which the file's own permissions would
    // not prevent on a POSIX system, so the attribute has to be checked separately.
    EXPECT_FALSE(vplat::atomicWriteFile("C:\\LogIt.txt", "new"));
    FILE* f = vplat::openFile("C:\\LogIt.txt", "rt");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(slurp(root.driveC(u8"LogIt.txt")), "old");

    // FILE_ATTRIBUTE_NORMAL clears the read-only mark, after which deleting works.
    ASSERT_TRUE(SetFileAttributesA("C:\\LogIt.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA("C:\\LogIt.txt"));
    EXPECT_EQ(GetFileAttributesA("C:\\LogIt.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FilesTest, CopyMoveDeleteAndFolders) {
    TempRoot root;
    put("C:\\a.txt", "A");
    put("C:\\b.txt", "B");

    EXPECT_FALSE(CopyFileA("C:\\a.txt", "C:\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    // The target is the same file spelt with another case, slash and a dot. Opening it for writing
    // first would empty the source, hence the check of its content.
    EXPECT_FALSE(CopyFileA("C:\\a.txt", "c:/.\\a.txt", FALSE));  // onto itself
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(slurp(root.driveC(u8"a.txt")), "A");
    EXPECT_TRUE(CopyFileA("C:\\a.txt", "C:\\b.txt", FALSE));
    EXPECT_EQ(slurp(root.driveC(u8"b.txt")), "A");
    EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\c.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The copy left "A" in both files; a different content makes the replacement below visible.
    put("C:\\b.txt", "B");
    EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(slurp(root.driveC(u8"b.txt")), "A");
    EXPECT_FALSE(fs::exists(root.driveC(u8"a.txt")));
    EXPECT_TRUE(MoveFileA("C:\\b.txt", "C:\\c.txt"));
    EXPECT_FALSE(MoveFileA("C:\\b.txt", "C:\\d.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(CreateDirectoryA("C:\\dir", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\dir", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryA("C:\\x\\y", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("C:\\dir"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(MoveFileA("C:\\c.txt", "C:\\dir\\c.txt"));
    EXPECT_FALSE(DeleteFileA("C:\\dir"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The replace flag covers files, not a folder in the target's place.
    EXPECT_FALSE(MoveFileExA("C:\\dir\\c.txt", "C:\\dir", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryA("C:\\dir"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFileA("C:\\dir\\c.txt"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\dir"));
    // With the folder gone too, the error names the path and not the file.
    EXPECT_EQ(GetFileAttributesA("C:\\dir\\c.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FilesTest, AtomicSaveKeepsTheOldFileWhenAStepFails) {
    TempRoot root;
    put("C:\\account.xml", "old");
    const fs::path target = root.driveC(u8"account.xml");
    // Makes the save fail at its first step, then at its second, up to the fifth, so that each
    // stage is interrupted once.
    for (int step = 1; step <= 5; ++step) {
        vplat::failFileStepForTesting(step);
        EXPECT_FALSE(vplat::atomicWriteFile("C:\\account.xml", "new")) << step;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL)) << step;
        // Only a failed flush of the folder comes after the new content is in
        // place; it is still a failed save.
        EXPECT_EQ(slurp(target), step < 5 ? "old" : "new") << step;
        // One entry in the folder means that no temporary file was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1) << step;
        // Puts the old content back for the next round, needed after step 5.
        put("C:\\account.xml", "old");
    }
    vplat::failFileStepForTesting(0);
    EXPECT_TRUE(vplat::atomicWriteFile("C:\\account.xml", "new"));
    EXPECT_EQ(slurp(target), "new");
    EXPECT_TRUE(vplat::atomicWriteFile("C:\\新.xml", "x"));
    EXPECT_EQ(slurp(root.driveC(u8"新.xml")), "x");
    EXPECT_FALSE(vplat::atomicWriteFile("C:\\missing\\a.xml", "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FilesTest, FailedWriteAndFlushAreReported) {
    TempRoot root;
    HANDLE h = CreateFileA("C:\\w.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A value other than zero, to show that a failed write resets the count.
    DWORD written = 7;
    vplat::failFileStepForTesting(1);
    EXPECT_FALSE(WriteFile(h, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 0u);
    // The hook fails one step and is then used up, so the same write now succeeds.
    EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
    vplat::failFileStepForTesting(1);
    EXPECT_FALSE(FlushFileBuffers(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    vplat::failFileStepForTesting(0);
    CloseHandle(h);
}

TEST(FilesTest, CurrentDirectoryResolvesRelativeNames) {
    TempRoot root;
    ASSERT_TRUE(CreateDirectoryA("C:\\prog", nullptr));
    // The trailing backslash is accepted.
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\prog\\"));
    put("config.xml", "<x/>");
    EXPECT_EQ(slurp(root.driveC(u8"prog/config.xml")), "<x/>");
    char buf[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    // The folder is reported by its place on drive Z, not as the C: name it was set with.
    EXPECT_EQ(std::string(buf, n), vplat::systemPath(root.driveC(u8"prog").string()));
    // On success n leaves out the terminator, while the size needed includes it.
    EXPECT_EQ(GetCurrentDirectoryA(3, buf), n + 1);  // the size needed
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\none"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FilesTest, SystemPathsOfTheFileSystemLieOnDriveZ) {
    EXPECT_EQ(vplat::systemPath("/tmp/a/b.txt"), "Z:\\tmp\\a\\b.txt");
    // A relative path gets no drive; just its slashes change.
    EXPECT_EQ(vplat::systemPath("rel/x"), "rel\\x");
    EXPECT_EQ(vplat::osPath("Z:\\tmp\\a\\b.txt"), "/tmp/a/b.txt");
    EXPECT_EQ(vplat::osPath("Z:\\"), "/");
    // There and back between UTF-8 and GBK must keep the name.
    EXPECT_EQ(vplat::osPath(vplat::systemPath(reinterpret_cast<const char*>(u8"/tmp/传真"))),
              reinterpret_cast<const char*>(u8"/tmp/传真"));
}

}  // namespace
