// The kit's hold on input files: a file that another program cuts short
// while a page decodes makes the open fail, never the process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/imagekit/ImageKit.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Opens the file again and again while another thread cuts it to a few
// bytes and writes it whole again, in place.
void openWhileCut(const std::string& path, int type) {
    const std::string whole = readAll(path);
    std::atomic<bool> done{false};
    std::thread cutter([&] {
        while (!done) {
            ::truncate(path.c_str(), 64);
            std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
            f.write(whole.data(), static_cast<std::streamsize>(whole.size()));
        }
    });
    int opened = 0, refused = 0;
    for (int i = 0; i < 150; ++i) {
        imagekit::Image image(path, type);
        if (image.isValid())
            ++opened;
        else if (*image.getLastError())
            ++refused;
    }
    done = true;
    cutter.join();
    EXPECT_EQ(opened + refused, 150);
}

TEST(ImageKitFileTest, FileCutShortDuringAnOpenFailsTheOpenOnly) {
    TempFolder dir;
    const std::string path = dir.file("big.bmp");
    imagekit::Image page;
    std::string error;
    ASSERT_TRUE(page.page().allocate(1600, 1200, 24, error));
    ASSERT_TRUE(page.save(path, imagekit::TypeBmp));
    EXPECT_EXIT(
        {
            openWhileCut(path, imagekit::TypeBmp);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
