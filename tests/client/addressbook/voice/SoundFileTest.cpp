/*
 * Writes and reads WAV files through CSoundFile and compares the results with bytes worked out
 * apart from it: a head spelled out by hand, or the data chunk found by the fixture's own chunk
 * walk. Altered files are built as byte vectors from a sample, saved into the scratch folder and
 * then opened by path. The parameterized suites run one test body over a table of sample formats
 * and another over a table of damages.
 */
#include <cstring>

#include "VoiceFixture.h"
#include "client/addressbook/voice/SoundFile.h"

namespace {

class SoundFileTest : public VoiceFixture {
  protected:
    // Reads the whole data chunk through the reader in small buffers.
    static std::vector<uint8_t> readData(CSoundFile& f) {
        std::vector<uint8_t> out;
        for (;;) {
            // A new buffer for each pass, so that a short read does not shrink the next request.
            CBuffer b(700, true);
            if (!f.Read(&b))
                return out;
            auto* p = static_cast<uint8_t*>(b.ptr);
            // ByteLen, not 700, bounds the copy, because the last read may fill just part of the
            // buffer.
            out.insert(out.end(), p, p + b.ByteLen);
        }
    }
    // Overwrites four bytes at an offset in little-endian order, as RIFF sizes are stored; at + 3
    // must lie inside the vector.
    static void putDword(std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
    }
};

TEST_F(SoundFileTest, WrittenHeadIsTheStandardFortySixBytes) {
    {
        CSoundFile f(path("r.wav"), &CSoundBase().GetFormat());
        ASSERT_TRUE(f.Create());
        EXPECT_EQ(f.GetMode(), CSoundFile::kWriting);
        CBuffer b(2000, true);
        std::memset(b.ptr, 0x5A, 2000);
        ASSERT_TRUE(f.Write(&b));
        f.Close();
        EXPECT_EQ(f.GetMode(), CSoundFile::kClosed);
    }
    std::vector<uint8_t> wav = readAll(path("r.wav"));
    ASSERT_EQ(wav.size(), 46u + 2000u);
    // The RIFF size is 2046 - 8 = 2038 = 0x07F6 and the data size 2000 = 0x07D0. The "fmt " chunk
    // is 18 bytes long because it ends with a zero extension size, which makes the head 46 bytes
    // rather than 44.
    const uint8_t head[46] = {'R',  'I',  'F', 'F', 0xF6, 0x07, 0,    0,    'W', 'A', 'V', 'E',
                              'f',  'm',  't', ' ', 18,   0,    0,    0,    1,   0,   1,   0,
                              0x22, 0x56, 0,   0,   0x44, 0xAC, 0,    0,    2,   0,   16,  0,
                              0,    0,    'd', 'a', 't',  'a',  0xD0, 0x07, 0,   0};
    EXPECT_EQ(std::vector<uint8_t>(wav.begin(), wav.begin() + 46),
              std::vector<uint8_t>(head, head + 46));
}

struct SoxFile {
    const char* name;
    int rate, channels, bits;
};

class SoxFileTest : public SoundFileTest, public ::testing::WithParamInterface<SoxFile> {};

TEST_P(SoxFileTest, OpensWithItsFormatAndReadsExactlyTheData) {
    CSoundFile f(data(GetParam().name));
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.GetSamplesPerSecond(), GetParam().rate);
    EXPECT_EQ(f.GetNumberOfChannels(), GetParam().channels);
    EXPECT_EQ(f.GetBitsPerSample(), GetParam().bits);
    EXPECT_EQ(readData(f), dataBytes(readAll(data(GetParam().name))));
}

INSTANTIATE_TEST_SUITE_P(Sox, SoxFileTest,
                         ::testing::Values(SoxFile{"tone22k.wav", 22050, 1, 16},
                                           SoxFile{"stereo8k.wav", 8000, 2, 16},
                                           SoxFile{"odd8bit.wav", 8000, 1, 8}),
                         [](const auto& info) {
                             // Test names may not contain a dot, so the first six characters are
                             // taken: "tone22", "stereo" and "odd8bi". They must stay different
                             // from one another.
                             return std::string(info.param.name).substr(0, 6);
                         });

TEST_F(SoundFileTest, SkipsChunksItDoesNotKnow) {
    std::vector<uint8_t> wav = readAll(data("tone22k.wav"));
    std::vector<uint8_t> extra = {'L', 'I', 'S', 'T', 8,   0,   0, 0, 'I', 'N', 'F', 'O', 'a', 'b',
                                  'c', 'd', 'j', 'u', 'n', 'k', 3, 0, 0,   0,   1,   2,   3,   0};
    // Offset 36 is where a 16-byte "fmt " chunk ends (12 + 8 + 16). The 28 inserted bytes are a
    // LIST chunk of 8 bytes and a junk chunk of 3, whose pad byte the reader has to step over too.
    wav.insert(wav.begin() + 36, extra.begin(), extra.end());
    // The RIFF size must grow with the file, or the test would be about a wrong size instead of
    // unknown chunks.
    putDword(wav, 4, uint32_t(wav.size() - 8));
    writeAll(path("list.wav"), wav);
    CSoundFile f(path("list.wav"));
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(readData(f), dataBytes(readAll(data("tone22k.wav"))));
}

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>& wav);
};

class DamagedFileTest : public SoundFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFileTest, DoesNotOpen) {
    std::vector<uint8_t> wav = readAll(data("tone22k.wav"));
    GetParam().apply(wav);
    writeAll(path("bad.wav"), wav);
    CSoundFile f(path("bad.wav"));
    EXPECT_FALSE(f.Open());
    EXPECT_EQ(f.GetMode(), CSoundFile::kClosed);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, DamagedFileTest,
    ::testing::Values(Damage{"NoData", [](std::vector<uint8_t>& w) { w[36] = 'x'; }},
                      Damage{"Truncated", [](std::vector<uint8_t>& w) { w.resize(w.size() / 2); }},
                      Damage{"DataSizePastTheEnd",
                             [](std::vector<uint8_t>& w) {
                                 // The low half of the data size becomes 0xFFFF, so the chunk
                                 // claims at least 65535 bytes; the sample must be shorter than
                                 // that for this case to hold.
                                 w[40] = 0xFF;
                                 w[41] = 0xFF;
                             }},
                      Damage{"NotRiff", [](std::vector<uint8_t>& w) { w[0] = 'X'; }},
                      Damage{"NotWave", [](std::vector<uint8_t>& w) { w[8] = 'A'; }},
                      Damage{"Empty", [](std::vector<uint8_t>& w) { w.clear(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFileTest, MissingFileDoesNotOpen) {
    CSoundFile f(path("none.wav"));
    EXPECT_FALSE(f.Open());
}

TEST_F(SoundFileTest, FailedWriteIsReported) {
    CSoundFile f(path("w.wav"), &CSoundBase().GetFormat());
    ASSERT_TRUE(f.Create());
    // Set after Create, so that the fault meets the data write. The second Write succeeds, which
    // shows that a failure is reported once and does not stick.
    vsound::fake::failCall(vsound::fake::Op::MmioWrite);
    CBuffer b(100, true);
    EXPECT_FALSE(f.Write(&b));
    EXPECT_TRUE(f.Write(&b));
}

}  // namespace
