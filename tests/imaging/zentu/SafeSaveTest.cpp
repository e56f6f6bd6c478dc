// A save that fails leaves the file it was to replace as it was.
#include <gtest/gtest.h>

#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

using namespace filetest;

namespace {

const std::vector<uint8_t> kOriginal = {'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'};

// Only the target itself is in the folder: no partial or temporary file.
void expectUntouched(const TempFolder& dir, const std::string& target) {
    EXPECT_EQ(readBytes(target), kOriginal);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

}  // namespace

TEST(SafeSaveTest, FailedSavesKeepTheOldFile) {
    TempFolder dir;
    const std::string target = dir.file("page.tif");
    DibHandle good = makePage(9, 9, 24);
    // JPEG cannot hold a page this wide, which fails inside the encoder.
    DibHandle wide = makePage(70000, 1, 24);
    DibHandle broken = makePage(9, 9, 8);
    {
        zentu::DibLock lock(broken);
        lock.header()->biClrUsed = 3;
    }
    struct Case {
        const char* name;
        DibHandle page;
        uint16_t format;
        uint32_t option;
    } cases[] = {
        {"tiff with jpeg too wide", wide, 6, 7}, {"jpeg too wide", wide, 3, 0},
        {"variant too wide", wide, 17, 0},       {"handle refused", broken, 1, 0},
        {"format refused", good, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(target, kOriginal);
        ImageFileInfo info{0, c.format, c.option, 90, 1};
        EXPECT_EQ(ZTUSaveImageToFile(c.page, target.c_str(), &info), 0);
        EXPECT_STRNE(ZTUGetLastErrorInfo(), "");
        expectUntouched(dir, target);
    }
    // Multi-page: the encoder fails on the second page.
    DibHandle pages[2] = {good, wide};
    ImageFileInfo multi{0, 6, 7, 90, 2};
    writeBytes(target, kOriginal);
    EXPECT_EQ(ZTUSaveMultiImageToFile(pages, target.c_str(), &multi), 0);
    EXPECT_STRNE(ZTUGetLastErrorInfo(), "");
    expectUntouched(dir, target);
    // And a save that works replaces it whole.
    ImageFileInfo info{0, 6, 5, 90, 1};
    ASSERT_EQ(ZTUSaveImageToFile(good, target.c_str(), &info), 1);
    EXPECT_NE(readBytes(target), kOriginal);
    GlobalFree(good);
    GlobalFree(wide);
    GlobalFree(broken);
}

TEST(SafeSaveTest, SaveKeepsTheTargetsPermissions) {
    TempFolder dir;
    const std::string target = dir.file("page.bmp");
    writeBytes(target, kOriginal);
    ::chmod(target.c_str(), 0640);
    DibHandle page = makePage(9, 9, 1);
    ImageFileInfo info{0, 1, 0, 90, 1};
    ASSERT_EQ(ZTUSaveImageToFile(page, target.c_str(), &info), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    GlobalFree(page);
}

TEST(SafeSaveTest, GbkPathsAreOpenedThroughTheSystemPath) {
    TempFolder dir;
    // "传真.bmp" in GBK, as the client names files.
    const std::string gbkName = "\xB4\xAB\xD5\xE6.bmp";
    const std::string systemPath = dir.path() + "/" + gbkName;
    DibHandle page = makePage(9, 9, 24);
    ImageFileInfo info{0, 1, 0, 90, 1};
    ASSERT_EQ(ZTUSaveImageToFile(page, systemPath.c_str(), &info), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("\xE4\xBC\xA0\xE7\x9C\x9F.bmp")));  // UTF-8
    std::vector<DibHandle> handles(1, nullptr);
    ASSERT_EQ(ZTUOpenImageFile(systemPath.c_str(), nullptr, handles.data(), 1), 1);
    EXPECT_EQ(maxDifference(handles[0], 24), 0);
    freeAll(handles);
    GlobalFree(page);
}
