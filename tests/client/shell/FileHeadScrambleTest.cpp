/*
 * Checks the in-place XOR of a file's first 1024 bytes with a 10-byte key, where a second run
 * restores the original. The fixture points the key settings to a file in a temporary folder, and
 * the tests compare whole files before and after. The variant for outside paths must also refuse
 * anything but a regular file, and without blocking.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "client/shell/FileHeadScramble.h"
#include "client/shell/KeySettings.h"
#include "tests/support/TempFolder.h"

namespace {

std::string pattern(size_t size) {
    std::string bytes(size, '\0');
    // 37 is odd, so the values repeat only after 256 bytes: 11, 48, 85 and so on. A byte that
    // moved would differ from its neighbour.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return bytes;
}

class FileHeadScrambleTest : public ::testing::Test {
  protected:
    void SetUp() override { KeySettings::setFile(m_dir.file("keys.ini")); }
    void TearDown() override { KeySettings::setFile(""); }
    testsupport::TempFolder m_dir;
};

TEST_F(FileHeadScrambleTest, TogglesOnlyTheHeadAndRestoresOnTheSecondRun) {
    const std::string key = KeySettings::fileHeadKey();
    ASSERT_EQ(key.size(), 10u);
    // An empty file, one shorter than the head, one exactly as long, and one that continues after
    // it.
    for (size_t size : {size_t{0}, size_t{100}, size_t{1024}, size_t{5000}}) {
        const std::string original = pattern(size);
        m_dir.write("f.tif", original);
        ASSERT_TRUE(unscrambleFileHead(m_dir.file("f.tif").c_str())) << size;
        const std::string once = m_dir.read("f.tif");
        ASSERT_EQ(once.size(), size);
        for (size_t k = 0; k < size; ++k) {
            // The key repeats every 10 bytes: byte 1023 is combined with key[3], and byte 1024 is
            // the first left alone.
            const char expected =
                k < 1024 ? static_cast<char>(original[k] ^ key[k % 10]) : original[k];
            ASSERT_EQ(once[k], expected) << "size " << size << " byte " << k;
        }
        ASSERT_TRUE(unscrambleFileHead(m_dir.file("f.tif").c_str()));
        EXPECT_EQ(m_dir.read("f.tif"), original) << size;
    }
}

TEST_F(FileHeadScrambleTest, MissingFileIsRefused) {
    EXPECT_FALSE(unscrambleFileHead(m_dir.file("none.tif").c_str()));
    EXPECT_FALSE(unscrambleFileHead(nullptr));
    EXPECT_FALSE(m_dir.exists("none.tif"));
}

// A path from the command line: only a regular file is opened, and neither
// a FIFO nor a link makes the caller wait or changes the file behind it.
TEST_F(FileHeadScrambleTest, APathFromOutsideOpensOnlyARegularFile) {
    m_dir.write("plain.tif", pattern(50));
    ASSERT_EQ(::mkfifo(m_dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(m_dir.file("plain.tif").c_str(), m_dir.file("link").c_str()), 0);
    for (const char* name : {"fifo", "link"}) {
        // Run on another thread because opening a FIFO for reading waits for a writer, and a
        // direct call could hang the test.
        auto done = std::async(std::launch::async,
                               [&] { return unscrambleRegularFileHead(m_dir.file(name).c_str()); });
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Opening the FIFO for writing releases a blocked reader, so the get() below can
            // return.
            ADD_FAILURE() << name << ": the open waits";
            ::close(::open(m_dir.file(name).c_str(), O_WRONLY));
        }
        EXPECT_FALSE(done.get()) << name;
    }
    // The link's target is unchanged, and the same file given by its own path is then accepted.
    EXPECT_EQ(m_dir.read("plain.tif"), pattern(50));
    EXPECT_TRUE(unscrambleRegularFileHead(m_dir.file("plain.tif").c_str()));
    EXPECT_NE(m_dir.read("plain.tif"), pattern(50));
}

TEST_F(FileHeadScrambleTest, UsesTheKeyFromTheSettingsFile) {
    m_dir.write("keys.ini", "[keys]\nFileHeadKey=abcdefghij\n");
    KeySettings::setFile(m_dir.file("keys.ini"));
    // Zero bytes XORed with the key yield the key itself, so the file shows which key was used.
    m_dir.write("f.tif", std::string(10, '\0'));
    ASSERT_TRUE(unscrambleFileHead(m_dir.file("f.tif").c_str()));
    EXPECT_EQ(m_dir.read("f.tif"), "abcdefghij");
}

}  // namespace
