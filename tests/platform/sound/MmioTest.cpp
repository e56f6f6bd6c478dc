/*
 * Writes and reads RIFF files through the mmio calls in a fresh temporary folder. One test builds
 * nested chunks and compares the file byte by byte before searching it again; the other searches a
 * hand-written file whose size field is too large.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/Mmio.h"

namespace {

class MmioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/mmio-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_file = std::string(pattern) + "/f.riff";
    }
    void TearDown() override {
        // The file goes first because only an empty folder can be removed. The 7 characters cut
        // off next are "/f.riff".
        std::remove(m_file.c_str());
        std::remove(m_file.substr(0, m_file.size() - 7).c_str());
    }
    std::vector<uint8_t> bytes() {
        std::ifstream in(m_file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string m_file;
};

TEST_F(MmioTest, AscendWritesSizesAndThePadByte) {
    HMMIO f = mmioOpen(m_file.data(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(f, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioCreateChunk(f, &riff, MMIO_CREATERIFF), MMSYSERR_NOERROR);
    MMCKINFO odd{};
    odd.ckid = mmioFOURCC('o', 'd', 'd', ' ');
    ASSERT_EQ(mmioCreateChunk(f, &odd, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioWrite(f, "abc", 3), 3);
    // The inner chunk is closed before the outer one, whose size has to include the inner chunk's
    // pad byte.
    ASSERT_EQ(mmioAscend(f, &odd, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioAscend(f, &riff, 0), MMSYSERR_NOERROR);
    ASSERT_EQ(mmioClose(f, 0), MMSYSERR_NOERROR);
    // The outer size 16 is 4 for the form type, 8 for the inner header, 3 data bytes and 1 pad
    // byte; the inner size stays 3.
    const std::vector<uint8_t> want = {'R', 'I', 'F', 'F', 16, 0, 0, 0, 'T', 'E', 'S', 'T',
                                       'o', 'd', 'd', ' ', 3,  0, 0, 0, 'a', 'b', 'c', 0};
    EXPECT_EQ(bytes(), want);

    f = mmioOpen(m_file.data(), nullptr, MMIO_READ);
    ASSERT_NE(f, nullptr);
    MMCKINFO form{};
    form.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    ASSERT_EQ(mmioDescend(f, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    MMCKINFO missing{};
    missing.ckid = mmioFOURCC('n', 'o', 'n', 'e');
    EXPECT_EQ(mmioDescend(f, &missing, &form, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(f, 0);
}

TEST_F(MmioTest, ChunkLongerThanTheFileIsNotFound) {
    // The length is given because the text holds zero bytes. The size field says 64 while only 8
    // bytes follow it, and the form type matches, so the length alone makes the search fail.
    std::ofstream(m_file, std::ios::binary).write("RIFF\x40\0\0\0WAVEfmt ", 16);
    HMMIO f = mmioOpen(m_file.data(), nullptr, MMIO_READ);
    ASSERT_NE(f, nullptr);
    MMCKINFO form{};
    form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    EXPECT_EQ(mmioDescend(f, &form, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
    mmioClose(f, 0);
}

}  // namespace
