// The JPEG-in-TIFF variant through Zentu: opened as JPEG, saved as 17, and
// the detour's temporary file never left behind.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "imaging/dunmere/Dunmere.h"
#include "imaging/zentu/Zentu.h"
#include "tests/imaging/zentu/ImageFileTestSupport.h"

using namespace filetest;

namespace {

// Points the system's temporary folder elsewhere while a test runs.
class ScopedTempFolder {
  public:
    explicit ScopedTempFolder(const std::string& osDir) {
        vplat::setTempFolder(vplat::systemPath(osDir));
    }
    ~ScopedTempFolder() {
        vplat::setTempFolder(vplat::systemPath(TempFolderEnvironment::osFolder()));
    }
};

bool isEmptyFolder(const std::string& dir) {
    return std::filesystem::is_empty(dir);
}

}  // namespace

TEST(JpegInTiffTest, SavedVariantOpensAsJpegAndLeavesNoTemporaryFile) {
    TempFolder dir, tmp;
    ScopedTempFolder useTmp(tmp.path());
    DibHandle page = makePage(37, 23, 24, 200);
    ImageFileInfo info{0, 17, 0, 95, 1};
    const std::string path = dir.file("kofax.tif");
    ASSERT_EQ(ZTUSaveImageToFile(page, path.c_str(), &info), 1) << ZTUGetLastErrorInfo();
    EXPECT_TRUE(isEmptyFolder(tmp.path()));
    EXPECT_EQ(IsDunmere(path.c_str()), 1);
    std::vector<DibHandle> handles(3, nullptr);
    ImageFileInfo opened{};
    ASSERT_EQ(ZTUOpenImageFile(path.c_str(), &opened, handles.data(), 3), 1)
        << ZTUGetLastErrorInfo();
    EXPECT_TRUE(isEmptyFolder(tmp.path()));
    EXPECT_EQ(opened.format, 3);
    EXPECT_EQ(opened.pageCount, 1);
    EXPECT_LE(maxDifference(handles[0], 24), 24);
    // Saving with the open's record writes a plain JPEG, not the variant.
    const std::string plain = dir.file("plain.jpg");
    ASSERT_EQ(ZTUSaveImageToFile(handles[0], plain.c_str(), &opened), 1);
    const std::vector<uint8_t> bytes = readBytes(plain);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(IsDunmere(plain.c_str()), 0);
    freeAll(handles);
    GlobalFree(page);
}

TEST(JpegInTiffTest, UnwrapFailureAndBrokenJpegGiveTheTexts) {
    TempFolder dir, tmp;
    ScopedTempFolder useTmp(tmp.path());
    // A TIFF that names both words but holds no JPEG behind its header.
    std::vector<uint8_t> b(900, 0);
    b[0] = 'I', b[1] = 'I', b[2] = 42;
    std::memcpy(&b[628], "Kofax", 5);
    std::memcpy(&b[774], "JFIF", 4);
    writeBytes(dir.file("k.tif"), b);
    std::vector<DibHandle> handles(1, nullptr);
    EXPECT_EQ(ZTUOpenImageFile(dir.file("k.tif").c_str(), nullptr, handles.data(), 1), -1);
    EXPECT_STRNE(ZTUGetLastErrorInfo(), "");  // the kit's text for the JPEG
    EXPECT_EQ(handles[0], nullptr);
    EXPECT_TRUE(isEmptyFolder(tmp.path()));
    // The temporary folder cannot be had (a file stands in its place):
    // unwrapping fails.
    writeBytes(dir.file("notafolder"), {1});
    ScopedTempFolder gone(dir.file("notafolder"));
    EXPECT_EQ(ZTUOpenImageFile(dir.file("k.tif").c_str(), nullptr, handles.data(), 1), -1);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "open kofax tiff image fail");
    DibHandle page = makePage(8, 8, 24);
    ImageFileInfo info{0, 17, 0, 90, 1};
    EXPECT_EQ(ZTUSaveImageToFile(page, dir.file("s.tif").c_str(), &info), 0);
    EXPECT_STREQ(ZTUGetLastErrorInfo(), "save kofax tiff image fail");
    GlobalFree(page);
}
