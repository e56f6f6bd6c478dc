/*
 * Checks how images are saved to files, passed through global memory handles and loaded page by
 * page. The save tests write small BMP pages whose width tells which save is on disk, then count
 * the folder's entries to catch leftover temporary files. The handle test sends a 4-bit page out
 * and back, then damages the header in place to see it refused. The page test has an external
 * converter make a GIF and an icon, and is skipped where that program is missing.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/imagekit/ImageKit.h"
#include "platform/win32/Files.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;

// Folders count as well as files, so whatever a save leaves beside its target raises the number.
size_t filesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        n += e.is_regular_file() || e.is_directory();
    return n;
}

// ImageMagick 6 under its own name, run without a shell; false when missing.
bool magick(std::vector<std::string> args) {
    // The program name serves twice, as the first argument and as the name looked up on the PATH.
    args.insert(args.begin(), "convert-im6.q16");
    // The pointers lead into the strings of args, so args must not change until the spawn is done;
    // the list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    // Only a normal exit with status 0 counts as success; death by a signal gives false too.
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveMagick() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (::access((std::string(dir) + "/convert-im6.q16").c_str(), X_OK) == 0)
            return true;
    return false;
}

// A small page saved as BMP to path.
bool savePage(const std::string& path, int width) {
    imagekit::Image page;
    std::string error;
    return page.page().allocate(width, 2, 24, error) && page.save(path, imagekit::TypeBmp);
}

// Gives -1 for a file that does not open, which no expected width can match.
int widthOf(const std::string& path) {
    imagekit::Image image(path, imagekit::TypeBmp);
    return image.isValid() ? image.page().width : -1;
}

}  // namespace

TEST(ImageSaveTest, ASaveReplacesAndAFailureLeavesTheTarget) {
    TempFolder dir;
    const std::string target = dir.file("a.bmp");
    ASSERT_TRUE(savePage(target, 3));
    ASSERT_TRUE(savePage(target, 5));
    EXPECT_EQ(widthOf(target), 5);
    EXPECT_EQ(filesIn(dir.path()), 1u);
    // Every failing step of the write leaves the old file whole.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        // Makes the given step of the file write fail; it is set back to 0 before the checks so
        // that it cannot disturb them or the next round.
        vplat::failFileStepForTesting(step);
        EXPECT_FALSE(savePage(target, 7));
        vplat::failFileStepForTesting(0);
        EXPECT_EQ(widthOf(target), 5);
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
    // A folder in the way, or a missing folder, is a failure.
    std::filesystem::create_directory(dir.file("d"));
    // The file inside shows that the folder is not just refused as a target but also left
    // untouched.
    std::ofstream(dir.file("d/x")) << "keep";
    EXPECT_FALSE(savePage(dir.file("d"), 3));
    EXPECT_EQ(readBytes(dir.file("d/x")), "keep");
    EXPECT_FALSE(savePage(dir.file("none/x.bmp"), 3));
}

TEST(ImageSaveTest, NewFilesFollowTheCreationMaskReplacedOnesKeepTheirMode) {
    TempFolder dir;
    // The mask as the process has it (reading it with umask would change it).
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(savePage(dir.file("new"), 3));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new").c_str(), &st), 0);
    // With a mask of 022, for example, a new file gets 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    ::chmod(dir.file("new").c_str(), 0604);
    // The mode was changed to 0604 beforehand, which a mask of 022 would not give, so finding it
    // again shows that it came from the replaced file.
    ASSERT_TRUE(savePage(dir.file("new"), 4));
    ASSERT_EQ(::stat(dir.file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST(ImageKitTest, HandlesGoBothWays) {
    imagekit::Image a;
    EXPECT_FALSE(a.isValid());
    EXPECT_EQ(a.copyToHandle(), nullptr);
    std::string error;
    ASSERT_TRUE(a.page().allocate(13, 3, 4, error));
    a.page().palette[5] = RGBQUAD{1, 2, 3, 0};
    // Column 12 is the last of 13 pixels, so the test reaches the end of the packed row.
    a.page().setIndex(a.page().topRow(0), 12, 5);
    a.setDpi(204, 98);
    HGLOBAL h = a.copyToHandle();
    ASSERT_NE(h, nullptr);
    {
        // The lock lasts only for this block; the lock count checked after it must be back at
        // zero.
        imagekit::DibLock lock(h);
        EXPECT_TRUE(lock.wellFormed());
        EXPECT_EQ(lock.header()->biClrUsed, 16u);
        // 13 pixels of 4 bits are 52 bits, or 7 bytes, padded to 8 because DIB rows end on
        // four-byte boundaries; there are 3 rows.
        EXPECT_EQ(lock.header()->biSizeImage, 8u * 3);
        // 204 dots per inch / 0.0254 = 8031.5 per metre, stored as 8031. Going back gives 203.99,
        // so the reader has to round to return 204.
        EXPECT_EQ(lock.header()->biXPelsPerMeter, 8031);
        EXPECT_EQ(lock.header()->biYPelsPerMeter, 3858);
    }
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    imagekit::Image b;
    ASSERT_TRUE(b.createFromHandle(h));
    EXPECT_EQ(b.getXDpi(), 204);
    EXPECT_EQ(b.getYDpi(), 98);
    EXPECT_EQ(b.page().indexAt(b.page().topRow(0), 12), 5u);
    // RGBQUAD lists blue, green, red, so the third value, 3, is the red one.
    EXPECT_EQ(b.page().palette[5].rgbRed, 3);
    // Refused: colours-used not the implied palette, or bits beyond the block.
    {
        imagekit::DibLock lock(h);
        lock.header()->biClrUsed = 15;
    }
    EXPECT_FALSE(b.createFromHandle(h));
    EXPECT_STRNE(b.getLastError(), "");
    {
        imagekit::DibLock lock(h);
        // The colour count is made right again so that the height is the only fault left: 4 rows
        // need 32 bytes of bits, and the header was made for 24.
        lock.header()->biClrUsed = 16;
        lock.header()->biHeight = 4;
    }
    EXPECT_FALSE(b.createFromHandle(h));
    EXPECT_FALSE(b.createFromHandle(nullptr));
    // The handle still belongs to the test after createFromHandle, whether that succeeded or
    // failed.
    GlobalFree(h);
}

TEST(ImageKitTest, LoadFailuresSayWhy) {
    TempFolder dir;
    std::ofstream(dir.file("w.wmf"), std::ios::binary) << "\xD7\xCD\xC6\x9A";
    imagekit::Image wmf(dir.file("w.wmf"), imagekit::TypeWmf);
    EXPECT_FALSE(wmf.isValid());
    EXPECT_STREQ(wmf.getLastError(), "WMF: metafiles are not supported");
    imagekit::Image missing(dir.file("none.png"), imagekit::TypePng);
    EXPECT_STREQ(missing.getLastError(), "cannot open the file");
    imagekit::Image page;
    std::string error;
    ASSERT_TRUE(page.page().allocate(3, 3, 24, error));
    EXPECT_FALSE(page.save(dir.file("x.wmf"), imagekit::TypeWmf));
    EXPECT_FALSE(page.save(dir.file("x"), 9));
    ASSERT_TRUE(page.save(dir.file("x.png"), imagekit::TypePng));
    imagekit::Image second;
    // Frames count from 0 and are chosen before the load, so this asks a one-page PNG for its
    // second page.
    second.setFrame(1);
    EXPECT_FALSE(second.load(dir.file("x.png"), imagekit::TypePng));
    EXPECT_STRNE(second.getLastError(), "");
}

TEST(ImageKitTest, GifFramesAndIconImagesArePages) {
    if (!haveMagick())
        GTEST_SKIP() << "convert-im6.q16 is not installed";
    TempFolder dir;
    ASSERT_TRUE(magick({"-size", "12x7", "xc:red", "xc:blue", "xc:lime", dir.file("a.gif")}));
    ASSERT_TRUE(magick(
        {"-size", "16x16", "xc:red", "(", "-size", "32x32", "xc:blue", ")", dir.file("b.ico")}));
    struct Case {
        const char* file;
        int type;
        int frames;
        int lastWidth;
        // In blue, green, red order: {0, 255, 0, 0} is lime and {255, 0, 0, 0} is blue.
        RGBQUAD last;
    } cases[] = {
        {"a.gif", imagekit::TypeGif, 3, 12, RGBQUAD{0, 255, 0, 0}},
        {"b.ico", imagekit::TypeIco, 2, 32, RGBQUAD{255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        imagekit::Image first(dir.file(c.file), c.type);
        ASSERT_TRUE(first.isValid()) << first.getLastError();
        EXPECT_EQ(first.getNumFrames(), c.frames);
        imagekit::Image last;
        last.setFrame(c.frames - 1);
        ASSERT_TRUE(last.load(dir.file(c.file), c.type)) << last.getLastError();
        EXPECT_EQ(last.page().width, c.lastWidth);
        // Each page is a single colour and at least 12 x 7, so one pixel inside it is enough to
        // tell the pages apart.
        const RGBQUAD got = last.page().colourAt(last.page().topRow(3), 3);
        EXPECT_EQ(got.rgbRed, c.last.rgbRed);
        EXPECT_EQ(got.rgbGreen, c.last.rgbGreen);
        EXPECT_EQ(got.rgbBlue, c.last.rgbBlue);
        imagekit::Image beyond;
        beyond.setFrame(c.frames);
        EXPECT_FALSE(beyond.load(dir.file(c.file), c.type));
    }
}
