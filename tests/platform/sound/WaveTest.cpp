/*
 * Drives the wave output and input calls against a fake sound backend and a clock that the tests
 * move by hand. Each open passes onWave and, where it should succeed, a Seen record that collects
 * the messages. After writing, resetting or advancing the clock, a test calls settle before it
 * reads that record. Every device opened must be closed again, which TearDown checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/sound/FakeSound.h"
#include "platform/sound/SoundBackend.h"
#include "platform/sound/Wave.h"
#include "platform/win32/Clock.h"

namespace {

struct Seen {
    std::vector<UINT> messages;
    std::atomic<int> done{0};
};

void onWave(WaveDevice*, UINT msg, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    // The instance value given at open comes back here and is written through, so an open without
    // it must fail before the first message.
    auto* seen = reinterpret_cast<Seen*>(instance);
    seen->messages.push_back(msg);
    if (msg == WIM_DATA || msg == WOM_DONE)
        ++seen->done;
}

class WaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vsound::setBackend(vsound::Backend::Fake);
        vsound::fake::reset();
    }
    void TearDown() override {
        EXPECT_TRUE(vsound::fake::settle());
        EXPECT_EQ(vsound::fake::openDevices(), 0);
    }
    MMRESULT openOut(HWAVEOUT* out) {
        return waveOutOpen(out, WAVE_MAPPER, &m_format, reinterpret_cast<DWORD_PTR>(&onWave),
                           reinterpret_cast<DWORD_PTR>(&m_seen), CALLBACK_FUNCTION);
    }

    vplat::ScopedManualClock m_clock;
    // Mono 16-bit samples: 2 bytes a frame, 22050 * 2 = 44100 bytes a second.
    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    Seen m_seen;
    char m_block[2000] = {};
};

TEST_F(WaveTest, HeadersMustBePreparedAndBackBeforeUnprepareOrClose) {
    HWAVEOUT out = nullptr;
    ASSERT_EQ(openOut(&out), MMSYSERR_NOERROR);
    // The stalled device holds on to the buffer, so the still-playing answers below do not depend
    // on timing.
    vsound::fake::setStalled(true);
    WAVEHDR h{};
    h.lpData = m_block;
    h.dwBufferLength = sizeof m_block;
    EXPECT_EQ(waveOutWrite(out, &h, sizeof h), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(out, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutUnprepareHeader(out, &h, sizeof h), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(out), WAVERR_STILLPLAYING);
    // Reset hands the buffer back marked done, which is what lets unprepare and close succeed
    // afterwards.
    ASSERT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
    ASSERT_TRUE(vsound::fake::settle());
    EXPECT_EQ(m_seen.done, 1);
    EXPECT_TRUE(h.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(out, &h, sizeof h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
    EXPECT_EQ(m_seen.messages, (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
    EXPECT_EQ(waveOutReset(out), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveTest, RefusesFormatsAndCallsWithoutCallback) {
    HWAVEOUT out = nullptr;
    // One channel of 16 bits needs an alignment of 2, so 4 contradicts the rest of the format.
    WAVEFORMATEX wrongAlign = m_format;
    wrongAlign.nBlockAlign = 4;
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &wrongAlign, reinterpret_cast<DWORD_PTR>(&onWave), 0,
                          CALLBACK_FUNCTION),
              WAVERR_BADFORMAT);
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &m_format, 0, 0, CALLBACK_FUNCTION),
              MMSYSERR_INVALPARAM);
    // Both refusals come before the backend is asked for a device.
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
}

TEST_F(WaveTest, CaptureWaitsForStartAndTheClock) {
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, WAVE_MAPPER, &m_format, reinterpret_cast<DWORD_PTR>(&onWave),
                         reinterpret_cast<DWORD_PTR>(&m_seen), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    WAVEHDR h{};
    h.lpData = m_block;
    h.dwBufferLength = sizeof m_block;
    ASSERT_EQ(waveInPrepareHeader(in, &h, sizeof h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(in, &h, sizeof h), MMSYSERR_NOERROR);
    m_clock->advance(100);
    ASSERT_TRUE(vsound::fake::settle());
    EXPECT_EQ(m_seen.done, 0);  // not started
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    // 45 ms are about 1984 bytes, just short of the 2000 the buffer needs; 46 ms are about 2028.
    m_clock->advance(45);
    ASSERT_TRUE(vsound::fake::settle());
    EXPECT_EQ(m_seen.done, 0);  // 2000 bytes take 45.4 ms
    m_clock->advance(1);
    ASSERT_TRUE(vsound::fake::settle());
    EXPECT_EQ(m_seen.done, 1);
    EXPECT_EQ(h.dwBytesRecorded, 2000u);
    // The last byte is number 1999 of the signal, so the 100 ms before the start used up none of
    // it.
    EXPECT_EQ(uint8_t(m_block[1999]), vsound::fake::fakeSignal(1999));
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

}  // namespace
