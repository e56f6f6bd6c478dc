// Spoken prompts as espeak-ng writes them (a 16-byte "fmt " chunk) and as
// sox converts them, made when the suite starts: each opens with the format
// sox reports and plays exactly its data in whole buffers.
#include <cstdlib>

#include "VoiceFixture.h"
#include "client/addressbook/voice/Pipe.h"
#include "client/addressbook/voice/SoundFile.h"
#include "tests/support/TempFolder.h"

namespace {

struct Spoken {
    const char* name;
    const char* options;  // sox's options for the copy; empty: the spoken file itself
    // Goes after the output file on the command line, where sox expects effects.
    const char* effects;
};

// The name up to its first dot becomes the test name, so those parts must differ.
const Spoken kSpoken[] = {
    {"spoken.wav", "", ""},
    {"spoken8k-stereo.wav", "-r 8000 -c 2", ""},
    {"spoken8k-8bit-odd.wav", "-r 8000 -b 8 --comment prompt", ""},
    {"spoken11k-trimmed.wav", "-r 11025", "trim 0 0.25"},
};

// The prompts are made once and shared by all tests of the suite, which read them but write their
// damaged copies into their own scratch folder.
class SpokenFileTest : public VoiceFixture, public ::testing::WithParamInterface<Spoken> {
  protected:
    static void SetUpTestSuite() {
        s_folder = new testsupport::TempFolder;
        const std::string spoken = s_folder->file("spoken.wav");
        ASSERT_EQ(std::system(("espeak-ng -w '" + spoken + "' 'Fax prompt'").c_str()), 0)
            << "espeak-ng is installed by scripts/setup";
        // The entry without options is the spoken file itself and needs no conversion.
        for (const Spoken& s : kSpoken) {
            if (!*s.options)
                continue;
            const std::string command = "sox '" + spoken + "' " + s.options + " '" +
                                        s_folder->file(s.name) + "' " + s.effects;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        // An odd data length: one sample of 8 bits dropped from the end.
        std::vector<uint8_t> odd = readAll(s_folder->file("spoken8k-8bit-odd.wav"));
        // The length depends on the speech, so a byte is dropped just when it is even; cutting an
        // odd length would make it even.
        if (dataBytes(odd).size() % 2 == 0)
            cutLastSample(odd);
        ASSERT_EQ(dataBytes(odd).size() % 2, 1u);
        writeAll(s_folder->file("spoken8k-8bit-odd.wav"), odd);
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    // Rewrites the file as one whose data chunk is a byte shorter, the pad
    // byte after it as RIFF wants.
    static void cutLastSample(std::vector<uint8_t>& wav) {
        // Starts after "RIFF", the size and "WAVE". A 16-byte "fmt " chunk leads to 12 + 8 + 16 =
        // 36. The file must have a data chunk, since the code below relies on having found it.
        size_t at = 12;
        while (at + 8 <= wav.size() &&
               std::string(wav.begin() + long(at), wav.begin() + long(at) + 4) != "data")
            at += 8 + le32(wav, at + 4) + (le32(wav, at + 4) & 1);
        // One byte is one sample only in 8-bit mono. With the data chunk at 36 and 1000 bytes in
        // it, 44 + 999 bytes are kept and a pad byte added: 1044 in all, so the RIFF size becomes
        // 1036. Chunks after the data are dropped.
        const uint32_t size = le32(wav, at + 4) - 1;
        std::vector<uint8_t> out(wav.begin(), wav.begin() + long(at + 8 + size));
        out.push_back(0);
        put32(out, at + 4, size);
        put32(out, 4, uint32_t(out.size() - 8));
        wav = out;
    }
    static uint32_t le32(const std::vector<uint8_t>& v, size_t at) {
        // The top byte is widened to unsigned first, because shifting it by 24 as an int could
        // reach the sign bit.
        return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | uint32_t(v[at + 3]) << 24;
    }
    static void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
    }
    static std::string spoken(const std::string& name) { return s_folder->file(name); }
    // The number soxi prints; no output at all gives 0.
    static int soxi(const std::string& option, const std::string& file) {
        return std::atoi(run("soxi " + option + " '" + file + "'").c_str());
    }

    static inline testsupport::TempFolder* s_folder = nullptr;
};

TEST_P(SpokenFileTest, OpensWithTheFormatSoxReports) {
    const std::string file = spoken(GetParam().name);
    CSoundFile f(file);
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.GetSamplesPerSecond(), soxi("-r", file));
    EXPECT_EQ(f.GetNumberOfChannels(), soxi("-c", file));
    EXPECT_EQ(f.GetBitsPerSample(), soxi("-b", file));
    const std::vector<uint8_t> samples = dataBytes(readAll(file));
    // soxi counts samples per channel, so 8000 samples in stereo at 16 bits are 8000 * 2 * 16 / 8
    // = 32000 bytes.
    EXPECT_EQ(samples.size(), size_t(soxi("-s", file) * soxi("-c", file) * soxi("-b", file) / 8));
    std::vector<uint8_t> read;
    // Read lowers ByteLen when it delivers less, so it is set back before the next call. 999 is no
    // multiple of a 2- or 4-byte sample block, so reads also end inside a sample.
    for (CBuffer b(999, true); f.Read(&b); b.ByteLen = 999) {
        auto* p = static_cast<uint8_t*>(b.ptr);
        read.insert(read.end(), p, p + b.ByteLen);
    }
    EXPECT_EQ(read, samples);
}

TEST_P(SpokenFileTest, PlaysExactlyItsDataInWholeBuffers) {
    const std::string file = spoken(GetParam().name);
    const std::vector<uint8_t> wav = readAll(file);
    // Bytes 32 and 33 hold the block size, and a buffer is 1000 blocks: 2000 bytes for 16-bit
    // mono, 4000 for 16-bit stereo, 1000 for 8-bit mono.
    const size_t block = size_t(wav[32] | (wav[33] << 8)) * 1000;
    {
        CPipe pipe;
        ASSERT_TRUE(pipe.StartPlayingFile(file));
        // The prompt has to be shorter than these two seconds of clock time.
        play(m_clock.get(), 2000);
        EXPECT_FALSE(pipe.IsPlaying());
    }
    // Empty buffers at the end are removed first; otherwise sizes such as 2000, 1000, 0 would make
    // the short last buffer look like one in the middle.
    std::vector<vsound::fake::Played> played = vsound::fake::played();
    while (!played.empty() && played.back().bytes.empty()) played.pop_back();
    ASSERT_FALSE(played.empty());
    std::vector<uint8_t> all;
    for (size_t i = 0; i < played.size(); ++i) {
        if (i + 1 < played.size()) {
            EXPECT_EQ(played[i].bytes.size(), block) << i;
        }
        all.insert(all.end(), played[i].bytes.begin(), played[i].bytes.end());
    }
    EXPECT_LE(played.back().bytes.size(), block);
    EXPECT_EQ(all, dataBytes(wav));
    EXPECT_EQ(vsound::fake::openDevices(), 0);
}

TEST_P(SpokenFileTest, DamagedCopiesOpenNoDevice) {
    const std::vector<uint8_t> wav = readAll(spoken(GetParam().name));
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> notRiff = wav;
    notRiff[0] = 'X';
    std::vector<uint8_t> noData = wav;
    // With a 16-byte "fmt " chunk the data chunk's name starts at 36.
    noData[36] = 'x';
    const Damage damages[] = {
        {"truncated head", {wav.begin(), wav.begin() + 30}},
        {"data past the end", {wav.begin(), wav.end() - 100}},
        {"not RIFF", notRiff},
        {"no data", noData},
    };
    for (const Damage& d : damages) {
        writeAll(path("damaged.wav"), d.bytes);
        CPipe pipe;
        EXPECT_FALSE(pipe.StartPlayingFile(path("damaged.wav"))) << d.what;
    }
    // Counts openings over the whole test: a damaged file must be refused before the device is
    // touched.
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
}

INSTANTIATE_TEST_SUITE_P(EspeakAndSox, SpokenFileTest, ::testing::ValuesIn(kSpoken),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names allow letters, digits and underscores, so
                             // "spoken8k-8bit-odd.wav" becomes spoken8k_8bit_odd.
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace
