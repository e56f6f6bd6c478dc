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
#include "platform/imagekit/ReplaceFile.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::readBytes;
using testsupport::TempFolder;

size_t filesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        n += e.is_regular_file() || e.is_directory();
    return n;
}

// ImageMagick 6 under its own name, run without a shell; false when missing.
bool magick(std::vector<std::string> args) {
    args.insert(args.begin(), "convert-im6.q16");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveMagick() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (::access((std::string(dir) + "/convert-im6.q16").c_str(), X_OK) == 0)
            return true;
    return false;
}

bool replaceContent(const std::string& path, const std::string& text) {
    imagekit::FileReplacement out(path);
    return out.ok() && ::write(out.fd(), text.data(), text.size()) == ssize_t(text.size()) &&
           out.commit();
}

}  // namespace

TEST(FileReplacementTest, CommitReplacesAndFailureLeavesTheTarget) {
    TempFolder dir;
    const std::string target = dir.file("a.txt");
    std::ofstream(target) << "old";
    {
        imagekit::FileReplacement out(target);
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(std::filesystem::path(out.tempPath()).parent_path(), dir.path());
        ASSERT_EQ(::write(out.fd(), "new", 3), 3);
        // Not committed: the target stays and the temporary goes.
    }
    EXPECT_EQ(readBytes(target), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);
    ASSERT_TRUE(replaceContent(target, "new"));
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(filesIn(dir.path()), 1u);
    // A rename that cannot happen (a folder in the way) reports failure.
    std::filesystem::create_directory(dir.file("d"));
    std::ofstream(dir.file("d/x")) << "keep";
    EXPECT_FALSE(replaceContent(dir.file("d"), "z"));
    EXPECT_EQ(readBytes(dir.file("d/x")), "keep");
    EXPECT_EQ(filesIn(dir.path()), 2u);
    EXPECT_FALSE(imagekit::FileReplacement(dir.file("none/x")).ok());
}

TEST(FileReplacementTest, NewFilesFollowTheCreationMaskReplacedOnesKeepTheirMode) {
    TempFolder dir;
    const mode_t old = ::umask(027);
    ASSERT_TRUE(replaceContent(dir.file("new"), "x"));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ::chmod(dir.file("new").c_str(), 0604);
    ASSERT_TRUE(replaceContent(dir.file("new"), "y"));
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
    a.page().setIndex(a.page().topRow(0), 12, 5);
    a.setDpi(204, 98);
    HGLOBAL h = a.copyToHandle();
    ASSERT_NE(h, nullptr);
    {
        imagekit::DibLock lock(h);
        EXPECT_TRUE(lock.wellFormed());
        EXPECT_EQ(lock.header()->biClrUsed, 16u);
        EXPECT_EQ(lock.header()->biSizeImage, 8u * 3);
        EXPECT_EQ(lock.header()->biXPelsPerMeter, 8031);
        EXPECT_EQ(lock.header()->biYPelsPerMeter, 3858);
    }
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    imagekit::Image b;
    ASSERT_TRUE(b.createFromHandle(h));
    EXPECT_EQ(b.getXDpi(), 204);
    EXPECT_EQ(b.getYDpi(), 98);
    EXPECT_EQ(b.page().indexAt(b.page().topRow(0), 12), 5u);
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
        lock.header()->biClrUsed = 16;
        lock.header()->biHeight = 4;
    }
    EXPECT_FALSE(b.createFromHandle(h));
    EXPECT_FALSE(b.createFromHandle(nullptr));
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
        const RGBQUAD got = last.page().colourAt(last.page().topRow(3), 3);
        EXPECT_EQ(got.rgbRed, c.last.rgbRed);
        EXPECT_EQ(got.rgbGreen, c.last.rgbGreen);
        EXPECT_EQ(got.rgbBlue, c.last.rgbBlue);
        imagekit::Image beyond;
        beyond.setFrame(c.frames);
        EXPECT_FALSE(beyond.load(dir.file(c.file), c.type));
    }
}
