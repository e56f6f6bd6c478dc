/*
 * Counts the pages of image files, using TIFFs written through Zentu itself, and checks that
 * counting gives back all the global memory it takes. A second test replaces the counter by a
 * function and then restores the real one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/shell/ImagePageCount.h"
#include "imaging/zentu/Zentu.h"
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

// A multi-page fax TIFF of small blank pages, written through Zentu itself.
void writeTiff(const std::string& path, int pages) {
    std::vector<DibHandle> handles;
    for (int i = 0; i < pages; ++i) handles.push_back(ZTUCreateHandle(16, 8, Mono));
    ImageFileInfo info{};
    info.format = ImageFormatTiff;
    info.pageCount = pages;
    ASSERT_EQ(ZTUSaveMultiImageToFile(handles.data(), path.c_str(), &info), 1)
        << ZTUGetLastErrorInfo();
    // The handles still belong to the caller after saving and have to be freed here.
    for (DibHandle h : handles) GlobalFree(h);
}

TEST(ImagePageCountTest, CountsPagesUpToAHundredAndFreesThem) {
    testsupport::TempFolder dir;
    const std::string three = vplat::systemPath(dir.file("three.tif"));
    const std::string many = vplat::systemPath(dir.file("many.tif"));
    writeTiff(three, 3);
    // One page more than the cap of 100, so a count without the cap would show.
    writeTiff(many, 101);
    dir.write("text.tif", "not an image");
    // Taken after the files are written, so that the difference at the end comes from the counting
    // calls alone.
    const size_t blocks = vplat::globalBlockCountForTesting();
    EXPECT_EQ(GetImagePageCount(three.c_str()), 3);
    EXPECT_EQ(GetImagePageCount(many.c_str()), 100);
    EXPECT_EQ(GetImagePageCount(vplat::systemPath(dir.file("text.tif")).c_str()), 0);
    EXPECT_EQ(GetImagePageCount(vplat::systemPath(dir.file("missing.tif")).c_str()), 0);
    EXPECT_EQ(GetImagePageCount(nullptr), 0);
    EXPECT_EQ(vplat::globalBlockCountForTesting(), blocks);
}

TEST(ImagePageCountTest, TestsCanSetTheCounter) {
    setPageCounterForTesting([](const char* path) { return std::string(path) == "a" ? 7 : 1; });
    EXPECT_EQ(GetImagePageCount("a"), 7);
    EXPECT_EQ(GetImagePageCount("b"), 1);
    // A null function brings the real counter back; "a" is no file, so the count is 0.
    setPageCounterForTesting(nullptr);
    EXPECT_EQ(GetImagePageCount("a"), 0);
}

}  // namespace
