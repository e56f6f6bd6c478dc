/*
 * Reads and writes INI files through the private profile calls and compares the results with the
 * raw bytes on disk. Bare file names resolve to the Windows folder under the test root, so each
 * test prepares or inspects its file there. Lookups ignore ASCII case and surrounding blanks,
 * while writes change just the lines concerned and leave comments, order and line ends alone. The
 * later tests cover lists cut to the buffer, double-byte names, failed saves and unusual line
 * ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/Files.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Profile.h"
#include "tests/platform/win32/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps \r\n as two bytes, which the comparisons of whole files depend on.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the content is written out
    // before the next profile call.
    std::ofstream(p, std::ios::binary) << s;
}

// Builds the result from the returned length, which leaves out the closing zero, so a wrong count
// shows up as a wrong string.
std::string get(const char* section, const char* key, const char* def, const char* file) {
    char buf[256];
    const DWORD n = GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file);
    return std::string(buf, n);
}

TEST(ProfileTest, BareNameLivesInTheWindowsFolder) {
    TempRoot root;
    // Missing file: the default, here as the client reads the page mode.
    EXPECT_EQ(GetPrivateProfileIntA("format", "tiffresolution", 1, "Lorvane.ini"), 1u);
    // Trailing blanks of the default are dropped before it is returned.
    EXPECT_EQ(get("format", "tiffresolution", "dflt  ", "Lorvane.ini"), "dflt");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    EXPECT_TRUE(WritePrivateProfileStringA("format", "tiffresolution", "0", "Lorvane.ini"));
    EXPECT_EQ(slurp(root.driveC(u8"WINDOWS/Lorvane.ini")), "[format]\r\ntiffresolution=0\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("format", "tiffresolution", 1, "Lorvane.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("FORMAT", "TiffResolution", 1, "C:\\WINDOWS\\lorvane.ini"),
              1u);  // a path with a folder is taken as it is; names on disk keep their case
    EXPECT_EQ(GetPrivateProfileIntA("FORMAT", "TiffResolution", 1, "C:\\WINDOWS\\Lorvane.ini"), 0u);
}

TEST(ProfileTest, EmptyValueIsNotAMissingKey) {
    TempRoot root;
    spit(root.driveC(u8"WINDOWS/t.ini"),
         "; settings\n[Save]\nautosavedir=\nname = \"  quoted  \" \nnum=12abc\nneg=-1\n"
         "hex=0x1F\nbare line\n[run]\nexefilename=C:\\Velmora\n");
    // One lookup: the text expected and the last error expected after it, where 12345 means the
    // call left the error as it was.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
        DWORD error;
    };
    const Case cases[] = {
        {"save", "AUTOSAVEDIR", "", 12345},
        {"save", "name", "  quoted  ", 12345},
        {" SAVE ", " Name ", "  quoted  ", 12345},
        {"save", "missing", "dflt", ERROR_FILE_NOT_FOUND},
        {"nosection", "name", "dflt", ERROR_FILE_NOT_FOUND},
        {"save", "bare line", "dflt", ERROR_FILE_NOT_FOUND},
        {"RUN", "exefilename", "C:\\Velmora", 12345},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so that an error from the case before cannot pass for the
        // result of this one.
        SetLastError(12345);
        EXPECT_EQ(get(c.section, c.key, "dflt", "t.ini"), c.expected) << c.key;
        EXPECT_EQ(GetLastError(), c.error) << c.key;
    }
    // An empty value counts as no number and gives the default 7, but text that does not start
    // with a number, as under "name" below, gives 0.
    EXPECT_EQ(GetPrivateProfileIntA("save", "autosavedir", 7, "t.ini"), 7u);
    // Reading stops at the first character that is not a digit: 12abc gives 12. A minus sign is
    // taken as well, and -1 comes back as an unsigned value; 0x1F is read as hexadecimal, 16 + 15
    // = 31.
    EXPECT_EQ(GetPrivateProfileIntA("save", "num", 7, "t.ini"), 12u);
    EXPECT_EQ(GetPrivateProfileIntA("save", "neg", 7, "t.ini"), 0xFFFFFFFFu);
    EXPECT_EQ(GetPrivateProfileIntA("save", "hex", 7, "t.ini"), 31u);
    EXPECT_EQ(GetPrivateProfileIntA("save", "name", 7, "t.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("save", "missing", 7, "t.ini"), 7u);
}

TEST(ProfileTest, WritesKeepTheRestOfTheFile) {
    TempRoot root;
    const fs::path path = root.driveC(u8"WINDOWS/w.ini");
    spit(path, "; keep me\n[a]\nx=1\n\n[b]\ny=2\n");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "X", "10", "w.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("a", "z", "", "w.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("c", "k", "v", "w.ini"));
    // The changed key keeps the spelling in the file, the new key goes after the last key of its
    // section and before the blank line, and the new section is set off by a blank line. Line ends
    // stay \n as in the file, though a new file gets \r\n.
    EXPECT_EQ(slurp(path), "; keep me\n[a]\nx=10\nz=\n\n[b]\ny=2\n\n[c]\nk=v\n");
    EXPECT_EQ(get("a", "z", "dflt", "w.ini"), "");

    // A null value deletes the key and a null key deletes the whole section. Deleting from a
    // section that does not exist still succeeds.
    EXPECT_TRUE(WritePrivateProfileStringA("a", "x", nullptr, "w.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, "w.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("none", "x", nullptr, "w.ini"));
    EXPECT_EQ(slurp(path), "; keep me\n[a]\nz=\n\n[c]\nk=v\n");

    char list[64];
    // A null section lists the section names, each with its zero, and one more zero closes the
    // list. The result 4 covers "a\0c\0" but not that last zero.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, nullptr, list, sizeof list, "w.ini"), 4u);
    EXPECT_EQ(std::string(list, 5), std::string("a\0c\0\0", 5));
    EXPECT_TRUE(WritePrivateProfileStringA("a", "w", "1", "w.ini"));
    EXPECT_EQ(GetPrivateProfileStringA("a", nullptr, nullptr, list, sizeof list, "w.ini"), 4u);
    EXPECT_EQ(std::string(list, 5), std::string("z\0w\0\0", 5));
    // The full list needs 5 bytes. A list that does not fit returns the buffer size less 2, here 4
    // - 2.
    EXPECT_EQ(GetPrivateProfileStringA("a", nullptr, nullptr, list, 4, "w.ini"), 2u);
}

TEST(ProfileTest, GbkNamesAndValuesKeepTheirBytes) {
    TempRoot root;
    EXPECT_TRUE(WritePrivateProfileStringA("设置", "名字", "网络传真", "g.ini"));
    // Two keys whose trail bytes differ only by ASCII case are two keys.
    EXPECT_TRUE(WritePrivateProfileStringA("设置", "\x81\x41", "upper", "g.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("设置", "\x81\x61", "lower", "g.ini"));
    EXPECT_EQ(get("设置", "名字", "", "g.ini"), "网络传真");
    EXPECT_EQ(get("设置", "\x81\x41", "", "g.ini"), "upper");
    EXPECT_EQ(get("设置", "\x81\x61", "", "g.ini"), "lower");
    EXPECT_EQ(slurp(root.driveC(u8"WINDOWS/g.ini")),
              "[设置]\r\n名字=网络传真\r\n\x81\x41=upper\r\n\x81\x61=lower\r\n");
    char small[5];
    EXPECT_EQ(GetPrivateProfileStringA("设置", "名字", "", small, sizeof small, "g.ini"), 4u);
    // Three bytes would fit before the zero, but the third is half of a character, so the value is
    // cut to 2; with 5 bytes, two whole characters fit.
    EXPECT_EQ(GetPrivateProfileStringA("设置", "名字", "", small, 4, "g.ini"), 2u);
}

TEST(ProfileTest, FailedSaveLeavesTheFile) {
    TempRoot root;
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "old", "f.ini"));
    // Makes a step of the next save fail. It is set back to 0 straight after, since the setting
    // would otherwise reach later writes.
    vplat::failFileStepForTesting(2);
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "new", "f.ini"));
    vplat::failFileStepForTesting(0);
    EXPECT_EQ(get("s", "k", "", "f.ini"), "old");
    // A missing folder is reported, not created.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "v", "C:\\missing\\f.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(ProfileTest, WinIniVariants) {
    TempRoot root;
    EXPECT_TRUE(WriteProfileStringA("windows", "device", "Lorvane,winspool,Ne00:"));
    char buf[250];
    // The text has 7 + 1 + 8 + 1 + 5 = 22 characters; the zero is not counted.
    EXPECT_EQ(GetProfileStringA("windows", "device", ",,,", buf, sizeof buf), 22u);
    EXPECT_STREQ(buf, "Lorvane,winspool,Ne00:");
    EXPECT_EQ(GetProfileIntA("windows", "none", 3), 3u);
    EXPECT_TRUE(std::filesystem::exists(root.driveC(u8"WINDOWS/win.ini")));
}

}  // namespace

namespace {

TEST(ProfileTest, CutListsNeverPassTheBuffer) {
    TempRoot root;
    // "abcdefgh" and its zero fill a buffer of 10 to one byte short.
    spit(root.driveC(u8"WINDOWS/c.ini"), "[abcdefgh]\r\nk1=1\r\n[second]\r\n");
    spit(root.driveC(u8"WINDOWS/k.ini"), "[s]\r\nabcdefgh=1\r\nsecond=2\r\n");
    for (const char* file : {"c.ini", "k.ini"}) {
        SCOPED_TRACE(file);
        char buffer[16];
        // The calls are told of 10 bytes; the X marks in the other 6 show whether anything is
        // written past them.
        std::memset(buffer, 'X', sizeof buffer);
        // A null section lists sections and a named one lists its keys, so both kinds of list go
        // through the same checks.
        const char* section = std::string(file) == "k.ini" ? "s" : nullptr;
        EXPECT_EQ(GetPrivateProfileStringA(section, nullptr, nullptr, buffer, 10, file), 8u);
        EXPECT_EQ(std::string(buffer, 10), std::string("abcdefgh\0\0", 10));
        EXPECT_EQ(std::string(buffer + 10, 6), "XXXXXX");
    }
}

TEST(ProfileTest, LinesEndingInTwoCarriageReturnsKeepTheirNames) {
    TempRoot root;
    const fs::path path = root.driveC(u8"WINDOWS/r.ini");
    // The extra \r must not become part of a section name or a value, or "s" would not be found
    // and "v" would not compare equal.
    spit(path, "[s]\r\r\nk=v\r\r\n[t]\r\r\nx=1\r\r\n");
    EXPECT_EQ(get("s", "k", "dflt", "r.ini"), "v");
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "w", "r.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("t", "y", "2", "r.ini"));
    EXPECT_EQ(get("s", "k", "dflt", "r.ini"), "w");
    EXPECT_EQ(get("t", "x", "dflt", "r.ini"), "1");
    EXPECT_EQ(get("t", "y", "dflt", "r.ini"), "2");
    char list[64];
    // Still just two sections: the writes found the existing ones instead of adding a second [s]
    // or [t].
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, nullptr, list, sizeof list, "r.ini"), 4u);
    EXPECT_EQ(std::string(list, 5), std::string("s\0t\0\0", 5));
}

}  // namespace
