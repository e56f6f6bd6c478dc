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

namespace {

uint32_t crc32Of(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk whose length field may claim more than the data that follows.
std::string chunk(const char* type, std::string_view data, uint32_t claimed) {
    const std::string body = std::string(type) + std::string(data);
    return be32(claimed) + body + be32(crc32Of(body));
}

std::string chunk(const char* type, std::string_view data) {
    return chunk(type, data, static_cast<uint32_t>(data.size()));
}

// Peak virtual size of the process in KiB.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stol(line.substr(7));
    }
    return 0;
}

TEST(ImageKitFileTest, ChunkClaimingMoreThanTheFileIsNotAllocated) {
    TempFolder dir;
    const std::string ihdr = be32(1) + be32(1) + std::string("\x08\x00\x00\x00\x00", 5);
    // zlib stream of one filter byte and one grey sample.
    const std::string idat("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
                            chunk("tEXt", "Comment\0x", 0x66666666u) + chunk("IDAT", idat) +
                            chunk("IEND", "");
    std::ofstream(dir.file("t.png"), std::ios::binary) << png;
    const long before = peakKiB();
    imagekit::Image image(dir.file("t.png"), imagekit::TypePng);
    EXPECT_LT(peakKiB() - before, 256 * 1024) << image.getLastError();
    EXPECT_FALSE(image.isValid());
    EXPECT_STRNE(image.getLastError(), "");
}

}  // namespace

namespace {

std::string be16(unsigned v) {
    return {char(v >> 8), char(v)};
}

// A code stream whose size marker claims one tile per pixel of a wide
// image: the tiles are allocated by that claim, before any data.
TEST(ImageKitFileTest, CodeStreamClaimingThousandsOfTilesIsRefusedSmall) {
    TempFolder dir;
    std::string siz = be16(0) + be32(65535) + be32(1) + be32(0) + be32(0) + be32(1) + be32(1) +
                      be32(0) + be32(0) + be16(1) + std::string("\x07\x01\x01", 3);
    const std::string stream = std::string("\xFF\x4F\xFF\x51", 4) + be16(2 + siz.size()) + siz +
                               std::string("\xFF\x52", 2) + be16(12) +
                               std::string("\x00\x00\x00\x01\x00\x05\x04\x04\x00\x00", 10) +
                               std::string("\xFF\x5C", 2) + be16(4) + std::string("\x40\x40", 2) +
                               std::string("\xFF\xD9", 2);
    std::ofstream(dir.file("t.j2k"), std::ios::binary) << stream;
    const long before = peakKiB();
    imagekit::Image image(dir.file("t.j2k"), imagekit::TypeJ2k);
    EXPECT_LT(peakKiB() - before, 64 * 1024) << image.getLastError();
    EXPECT_FALSE(image.isValid());
}

}  // namespace

namespace {

std::string le16s(unsigned v) {
    return {char(v), char(v >> 8)};
}
std::string le32s(uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A TIFF whose strip tags claim a hundred million strips.
TEST(ImageKitFileTest, TiffTagsClaimingMoreThanTheFileAreNotAllocated) {
    TempFolder dir;
    const auto entry = [](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        return le16s(tag) + le16s(type) + le32s(count) + le32s(value);
    };
    std::string tiff = "II" + le16s(42) + le32s(8) + le16s(8);
    tiff += entry(256, 4, 1, 100000) + entry(257, 4, 1, 100000000) + entry(258, 3, 1, 1) +
            entry(259, 3, 1, 1) + entry(262, 3, 1, 0) + entry(273, 4, 100000000, 200) +
            entry(278, 4, 1, 1) + entry(279, 4, 100000000, 200);
    tiff += le32s(0) + std::string(64, '\0');
    std::ofstream(dir.file("t.tif"), std::ios::binary) << tiff;
    const long before = peakKiB();
    imagekit::Image image(dir.file("t.tif"), imagekit::TypeTiff);
    EXPECT_LT(peakKiB() - before, 64 * 1024) << image.getLastError();
    EXPECT_FALSE(image.isValid());
}

}  // namespace
