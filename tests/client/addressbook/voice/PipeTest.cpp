/*
 * Checks CPipe over the fake sound device, with time moved on by play and a number of
 * milliseconds. Recordings are compared with the fake's known signal and read again by sox, while
 * for playback the buffers the device received are compared with the wave file's own data. A test
 * starts the pipe, moves the clock and only then stops it or looks at the result.
 */
#include "VoiceFixture.h"
#include "client/addressbook/voice/Pipe.h"

namespace {

class PipeTest : public VoiceFixture {
  protected:
    std::vector<uint8_t> playedBytes() {
        std::vector<uint8_t> all;
        for (const auto& p : vsound::fake::played())
            all.insert(all.end(), p.bytes.begin(), p.bytes.end());
        return all;
    }
    // samples is the expected count as text, because soxi's printed output is compared as it
    // stands. At 16 bits mono it is half the number of data bytes.
    void expectSoxReads(const std::string& file, const std::string& samples) {
        EXPECT_EQ(run("soxi -r '" + file + "'"), "22050\n");
        EXPECT_EQ(run("soxi -c '" + file + "'"), "1\n");
        EXPECT_EQ(run("soxi -b '" + file + "'"), "16\n");
        EXPECT_EQ(run("soxi -s '" + file + "'"), samples + "\n");
    }
};

TEST_F(PipeTest, RecordingTwoAndAHalfSecondsKeepsFiftyFiveBuffers) {
    CPipe pipe;
    ASSERT_TRUE(pipe.StartRecordingFile(path("rec.wav")));
    // 2.5 s at 22050 samples of 2 bytes is 110250 bytes. Only whole buffers of 2000 are kept, so
    // 55 of them give 110000 and the last 250 bytes are dropped.
    play(m_clock.get(), 2500);
    pipe.StopRecordingFile();
    std::vector<uint8_t> samples = dataBytes(readAll(path("rec.wav")));
    ASSERT_EQ(samples.size(), 110000u);
    // Each byte is checked by its position, so a lost, doubled or swapped buffer would show.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], vsound::fake::fakeSignal(i)) << i;
    expectSoxReads(path("rec.wav"), "55000");
    run("sox '" + path("rec.wav") + "' -t raw '" + path("rec.raw") + "'");
    EXPECT_EQ(readAll(path("rec.raw")), samples);
}

class PipePlayTest : public PipeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PipePlayTest, DeviceGetsExactlyTheDataInWholeBuffers) {
    std::vector<uint8_t> wav = readAll(data(GetParam()));
    std::vector<uint8_t> expected = dataBytes(wav);
    // Bytes 32 and 33 hold the block alignment, low byte first. A buffer is 1000 such blocks: for
    // 16-bit mono, 2 * 1000 = 2000 bytes.
    size_t block = size_t(wav[32] | (wav[33] << 8)) * 1000;
    {
        CPipe pipe;
        ASSERT_TRUE(pipe.StartPlayingFile(data(GetParam())));
        play(m_clock.get(), 2000);
        EXPECT_FALSE(pipe.IsPlaying());
    }
    // Whole buffers, one short one, then only the empty ones that Start
    // queued after the end.
    auto played = vsound::fake::played();
    while (!played.empty() && played.back().bytes.empty()) played.pop_back();
    ASSERT_FALSE(played.empty());
    // The last buffer is left out, as it may be short.
    for (size_t i = 0; i + 1 < played.size(); ++i) EXPECT_EQ(played[i].bytes.size(), block) << i;
    EXPECT_LE(played.back().bytes.size(), block);
    EXPECT_GE(vsound::fake::played().size(), played.size());
    EXPECT_LE(vsound::fake::played().size(), played.size() + 2);
    EXPECT_EQ(playedBytes(), expected);
}

// The first six characters name each case. They must differ between the files and stop before the
// dot, which gtest does not allow in a test name.
INSTANTIATE_TEST_SUITE_P(Sox, PipePlayTest,
                         ::testing::Values("tone22k.wav", "stereo8k.wav", "odd8bit.wav"),
                         [](const auto& info) { return std::string(info.param).substr(0, 6); });

TEST_F(PipeTest, FilesThatAreNotWaveOpenNoDevice) {
    writeAll(path("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> noData = readAll(data("tone22k.wav"));
    // Spoils the first letter of the data chunk's id, so the header is intact but no data chunk is
    // found.
    noData[36] = 'x';
    writeAll(path("nodata.wav"), noData);
    CPipe pipe;
    EXPECT_FALSE(pipe.StartPlayingFile(path("text.wav")));
    EXPECT_FALSE(pipe.StartPlayingFile(path("nodata.wav")));
    EXPECT_FALSE(pipe.StartPlayingFile(path("missing.wav")));
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
}

TEST_F(PipeTest, RecordingWhileListeningStopsTheListening) {
    CPipe pipe;
    ASSERT_TRUE(pipe.StartPlayingFile(data("tone22k.wav")));
    play(m_clock.get(), 40);
    ASSERT_TRUE(pipe.StartRecordingFile(path("rec.wav")));
    EXPECT_FALSE(pipe.IsPlaying());
    play(m_clock.get(), 1000);
    pipe.StopRecordingFile();
    // One second is 44100 bytes, of which 22 whole buffers are kept.
    EXPECT_EQ(dataBytes(readAll(path("rec.wav"))).size(), 44000u);
}

TEST_F(PipeTest, FailedAppendStopsRecordingAndLeavesAValidFile) {
    CPipe pipe;
    ASSERT_TRUE(pipe.StartRecordingFile(path("full.wav")));
    vsound::fake::failCall(vsound::fake::Op::MmioWrite, 1, 5);
    play(m_clock.get(), 1000);
    EXPECT_FALSE(pipe.IsRecording());
    pipe.StopRecordingFile();
    // Five buffers of 2000 bytes were stored before the write that failed.
    EXPECT_EQ(dataBytes(readAll(path("full.wav"))).size(), 10000u);
    expectSoxReads(path("full.wav"), "5000");
    // The failure does not stick to the pipe: the same object can record again.
    EXPECT_TRUE(pipe.StartRecordingFile(path("again.wav")));
    pipe.StopRecordingFile();
}

}  // namespace
