/*
 * Records from the fake sound device through CSoundIn while the test moves a manual clock. The
 * callback gathers the delivered bytes in a Recorded, which the tests compare with the known
 * signal and with the byte rate of 44100 a second. Other tests make device calls fail or stall the
 * device, and then check that stopping or destroying the recorder leaves it closed.
 */
#include "VoiceFixture.h"
#include "client/addressbook/voice/SoundIn.h"

namespace {

struct Recorded {
    int buffers = 0;
    std::vector<uint8_t> bytes;
};

// Runs for each delivered buffer; the context must be the Recorded given to SetDataCallback and
// must outlive the recording.
void collect(CBuffer* buffer, void* context) {
    auto* r = static_cast<Recorded*>(context);
    ++r->buffers;
    auto* p = static_cast<uint8_t*>(buffer->ptr);
    r->bytes.insert(r->bytes.end(), p, p + buffer->ByteLen);
}

class SoundInTest : public VoiceFixture {
  protected:
    Recorded m_recorded;
};

TEST_F(SoundInTest, OneSecondGivesTwentyTwoWholeBuffersOfTheSignal) {
    CSoundIn in;
    in.SetDataCallback(&collect, &m_recorded);
    ASSERT_TRUE(in.Start());
    play(m_clock.get(), 1000);
    in.Stop();
    // One second is 44100 bytes, which is 22 buffers of 2000; the remaining 100 bytes never fill a
    // buffer and are not delivered.
    EXPECT_EQ(m_recorded.buffers, 22);
    ASSERT_EQ(m_recorded.bytes.size(), 44000u);
    // Comparing by position over the whole recording also catches a buffer that is lost, repeated
    // or out of order.
    for (size_t i = 0; i < m_recorded.bytes.size(); ++i)
        ASSERT_EQ(m_recorded.bytes[i], vsound::fake::fakeSignal(i)) << i;
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.QueuedBuffers(), 0);
}

TEST_F(SoundInTest, StartRefusesWithoutCallbackOrWhileRunning) {
    CSoundIn in;
    EXPECT_FALSE(in.Start());
    // A callback with a null context is refused as well.
    in.SetDataCallback(&collect, nullptr);
    EXPECT_FALSE(in.Start());
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
    in.SetDataCallback(&collect, &m_recorded);
    ASSERT_TRUE(in.Start());
    EXPECT_FALSE(in.Start());
    EXPECT_EQ(vsound::fake::devicesOpened(), 1);
    in.Stop();
}

TEST_F(SoundInTest, DestroyingWhileRecordingClosesTheDevice) {
    {
        CSoundIn in;
        in.SetDataCallback(&collect, &m_recorded);
        ASSERT_TRUE(in.Start());
        play(m_clock.get(), 100);
    }
    // 100 ms is 4410 bytes, so two buffers are full and the third is still being filled when the
    // recorder is destroyed.
    EXPECT_EQ(m_recorded.buffers, 2);
    EXPECT_EQ(vsound::fake::openDevices(), 0);
}

// count is how many calls of op fail and skip how many succeed before that; starts is what Start
// must return.
struct InFault {
    const char* name;
    vsound::fake::Op op;
    int count;
    int skip;
    bool starts;
};

class SoundInFaultTest : public SoundInTest, public ::testing::WithParamInterface<InFault> {};

TEST_P(SoundInFaultTest, EndsIdleAndClosed) {
    const InFault& f = GetParam();
    vsound::fake::failCall(f.op, f.count, f.skip);
    CSoundIn in;
    in.SetDataCallback(&collect, &m_recorded);
    EXPECT_EQ(in.Start(), f.starts);
    play(m_clock.get(), 200);
    in.Stop();
    EXPECT_FALSE(in.IsRunning());
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.QueuedBuffers(), 0);
    // Whatever fails, the callback gets whole buffers; none at all also passes.
    EXPECT_EQ(m_recorded.bytes.size() % 2000, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SoundInFaultTest,
    ::testing::Values(InFault{"Open", vsound::fake::Op::Open, 1, 0, false},
                      InFault{"FirstPrepare", vsound::fake::Op::Prepare, 1, 0, true},
                      InFault{"EveryAdd", vsound::fake::Op::Add, 1000, 0, true},
                      InFault{"RequeueAdd", vsound::fake::Op::Add, 1000, 3, true},
                      InFault{"Unprepare", vsound::fake::Op::Unprepare, 2, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundInTest, StalledDeviceStillStopsAndCloses) {
    // A stalled device delivers nothing, yet Stop must return and close it.
    vsound::fake::setStalled(true);
    CSoundIn in;
    in.SetDataCallback(&collect, &m_recorded);
    ASSERT_TRUE(in.Start());
    play(m_clock.get(), 200);
    in.Stop();
    EXPECT_EQ(m_recorded.buffers, 0);
    EXPECT_FALSE(in.IsOpen());
}

}  // namespace
