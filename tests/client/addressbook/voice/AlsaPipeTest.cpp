// The ALSA backend without a sound card: the default PCM is alsa-lib's file
// plugin over the null device, writing what is played to a file and reading
// what is recorded from one.
#include <chrono>
#include <thread>

#include "VoiceFixture.h"
#include "client/addressbook/voice/Pipe.h"

namespace {

class AlsaPipeTest : public VoiceFixture {
  protected:
    void SetUp() override {
        VoiceFixture::SetUp();
        std::ofstream conf(path("asound.conf"));
        conf << "pcm.null { type null }\n"
             << "pcm.!default { type file slave.pcm \"null\" format \"raw\" file \""
             << path("out.raw") << "\" infile \"" << path("in.raw") << "\" }\n";
        conf.close();
        setenv("ALSA_CONFIG_PATH", path("asound.conf").c_str(), 1);
        vsound::setBackend(vsound::Backend::Alsa);
    }
    void TearDown() override {
        vsound::setBackend(vsound::Backend::Fake);
        VoiceFixture::TearDown();
    }
    // Polls in real time, as the device here moves in real time; at most 5 s.
    template <class Pred>
    static bool eventually(Pred pred) {
        for (int i = 0; i < 5000 && !pred(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pred();
    }
};

TEST_F(AlsaPipeTest, PlayedDataLandsInTheOutputFileByteExact) {
    std::string wav = data("tone22k.wav");
    {
        CPipe pipe;
        ASSERT_TRUE(pipe.StartPlayingFile(wav));
        ASSERT_TRUE(
            eventually([&] { return !pipe.IsPlaying() && vsound::fake::openDevices() == 0; }));
    }
    EXPECT_EQ(readAll(path("out.raw")), dataBytes(readAll(wav)));
}

TEST_F(AlsaPipeTest, RecordingReadsTheInputFile) {
    std::vector<uint8_t> input = dataBytes(readAll(data("tone22k.wav")));
    writeAll(path("in.raw"), input);
    CPipe pipe;
    ASSERT_TRUE(pipe.StartRecordingFile(path("rec.wav")));
    ASSERT_TRUE(
        eventually([&] { return std::filesystem::file_size(path("rec.wav")) >= 46 + 6000; }));
    pipe.StopRecordingFile();
    std::vector<uint8_t> recorded = dataBytes(readAll(path("rec.wav")));
    ASSERT_GE(recorded.size(), 6000u);
    EXPECT_EQ(recorded.size() % 2000, 0u);
    // The null device is not paced, so the recording may run past the input.
    size_t n = std::min(recorded.size(), input.size());
    EXPECT_EQ(std::vector<uint8_t>(recorded.begin(), recorded.begin() + long(n)),
              std::vector<uint8_t>(input.begin(), input.begin() + long(n)));
}

}  // namespace
