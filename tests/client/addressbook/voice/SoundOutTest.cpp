/*
 * Plays a byte source through CSoundOut on the fake sound device and checks what the device was
 * given, in what sizes and at what clock times. The callback fill hands out the source piece by
 * piece, and playback is expected to end and close the device by itself once the source is used
 * up. The fault table makes single device calls or whole runs of them fail and expects the same
 * idle, closed end state.
 */
#include <cstring>

#include "VoiceFixture.h"
#include "client/addressbook/voice/SoundOut.h"

namespace {

struct Source {
    std::vector<uint8_t> data;
    size_t at = 0;
    int fills = 0;
};

void fill(CBuffer* buffer, void* context) {
    auto* s = static_cast<Source*>(context);
    ++s->fills;
    // Takes what is left when that is less than a buffer: 5000 bytes go out as 2000, 2000 and
    // 1000, and the next fill sets ByteLen to 0, which ends the playback.
    size_t n = std::min<size_t>(buffer->ByteLen, s->data.size() - s->at);
    std::memcpy(buffer->ptr, s->data.data() + s->at, n);
    s->at += n;
    buffer->ByteLen = DWORD(n);
}

class SoundOutTest : public VoiceFixture {
  protected:
    void SetUp() override {
        VoiceFixture::SetUp();
        // The pattern repeats after 256 bytes, and 2000 is no multiple of 256, so buffers swapped
        // or played twice change the result: the first starts with 0, the second with 144.
        for (int i = 0; i < 5000; ++i) m_source.data.push_back(uint8_t(i * 13));
    }
    std::vector<size_t> playedSizes() {
        std::vector<size_t> sizes;
        for (const auto& p : vsound::fake::played()) sizes.push_back(p.bytes.size());
        return sizes;
    }
    Source m_source;
};

TEST_F(SoundOutTest, PlaysEveryByteInWholeBuffersThenCloses) {
    CSoundOut out;
    out.SetDataCallback(&fill, &m_source);
    ASSERT_TRUE(out.Start());
    play(m_clock.get(), 300);
    EXPECT_EQ(playedSizes(), (std::vector<size_t>{2000, 2000, 1000}));
    std::vector<uint8_t> all;
    for (const auto& p : vsound::fake::played())
        all.insert(all.end(), p.bytes.begin(), p.bytes.end());
    EXPECT_EQ(all, m_source.data);
    EXPECT_FALSE(out.IsRunning());
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.QueuedBuffers(), 0);
}

TEST_F(SoundOutTest, BuffersPlayAtTheByteRateOfClockTime) {
    CSoundOut out;
    out.SetDataCallback(&fill, &m_source);
    ASSERT_TRUE(out.Start());
    play(m_clock.get(), 300);
    auto played = vsound::fake::played();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].tickMs, 0);
    EXPECT_EQ(played[1].tickMs, 46);  // 2000 bytes at 44100 bytes a second
    // 2000 bytes last 45.35 ms, counted as 46 for each buffer, so the third starts at 2 * 46 = 92
    // and not at 91.
    EXPECT_EQ(played[2].tickMs, 92);
}

TEST_F(SoundOutTest, StopLetsAtMostThreeBuffersPlay) {
    // About 4.5 seconds of sound, so the source cannot run out before Stop.
    m_source.data.resize(200000);
    CSoundOut out;
    out.SetDataCallback(&fill, &m_source);
    ASSERT_TRUE(out.Start());
    play(m_clock.get(), 100);
    size_t before = vsound::fake::played().size();
    out.Stop();
    play(m_clock.get(), 500);
    // Buffers already queued may still play. Without the stop, 500 ms would be time for about ten.
    EXPECT_LE(vsound::fake::played().size(), before + 3);
    EXPECT_FALSE(out.IsOpen());
}

TEST_F(SoundOutTest, StartRefusesWithoutCallbackOrWhileRunning) {
    CSoundOut out;
    EXPECT_FALSE(out.Start());
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
    out.SetDataCallback(&fill, &m_source);
    ASSERT_TRUE(out.Start());
    EXPECT_FALSE(out.Start());
    EXPECT_EQ(vsound::fake::devicesOpened(), 1);
    // Lets the 5000 bytes, about 113 ms, play out before the player is destroyed.
    play(m_clock.get(), 300);
}

TEST_F(SoundOutTest, RefusedFormatOpensNothing) {
    // The block size of 3 contradicts one channel of 16 bits, which needs 2. The callback must not
    // even be asked for data.
    WAVEFORMATEX bad{WAVE_FORMAT_PCM, 1, 22050, 44100, 3, 16, 0};
    CSoundOut out;
    out.SetDataCallback(&fill, &m_source);
    EXPECT_FALSE(out.Start(&bad));
    EXPECT_EQ(m_source.fills, 0);
}

TEST_F(SoundOutTest, DestroyingWhilePlayingWaitsForTheBuffers) {
    m_source.data.resize(200000);
    // With the device stalled the queued buffers do not finish by themselves, so the destructor
    // has to cope with them.
    vsound::fake::setStalled(true);
    {
        CSoundOut out;
        out.SetDataCallback(&fill, &m_source);
        ASSERT_TRUE(out.Start());
        play(m_clock.get(), 50);
    }
    EXPECT_TRUE(vsound::fake::settle());
    EXPECT_EQ(vsound::fake::openDevices(), 0);
}

struct OutFault {
    const char* name;
    vsound::fake::Op op;
    int count;
    int skip;
    bool starts;
};

class SoundOutFaultTest : public SoundOutTest, public ::testing::WithParamInterface<OutFault> {};

TEST_P(SoundOutFaultTest, EndsIdleAndClosed) {
    const OutFault& f = GetParam();
    // Ten buffers, about 460 ms, fit into the 600 ms played below, so an undisturbed run also ends
    // without Stop.
    m_source.data.resize(20000);
    vsound::fake::failCall(f.op, f.count, f.skip);
    CSoundOut out;
    out.SetDataCallback(&fill, &m_source);
    EXPECT_EQ(out.Start(), f.starts);
    play(m_clock.get(), 600);
    EXPECT_FALSE(out.IsRunning());
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.QueuedBuffers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SoundOutFaultTest,
    ::testing::Values(OutFault{"Open", vsound::fake::Op::Open, 1, 0, false},
                      OutFault{"EveryPrepare", vsound::fake::Op::Prepare, 1000, 0, false},
                      OutFault{"EveryWrite", vsound::fake::Op::Write, 1000, 0, false},
                      OutFault{"SecondWrite", vsound::fake::Op::Write, 1, 1, true},
                      OutFault{"RequeueWrite", vsound::fake::Op::Write, 1000, 3, true},
                      OutFault{"Unprepare", vsound::fake::Op::Unprepare, 3, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
