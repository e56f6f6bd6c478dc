// The account's receive and reply sounds, played through the frame's pipe.
#include <cstring>

#include "platform/sound/FakeSound.h"
#include "platform/sound/SoundBackend.h"
#include "tests/client/shell/session/SessionFixture.h"

namespace {

using sessiontest::kUser;
using sessiontest::SessionTest;

// A mono 8 kHz 8-bit WAV whose samples all hold `sample`.
std::string wav(char sample, size_t samples) {
    // Writes the low byte first, as WAV fields need: le(8000, 4) gives 40 1F 00 00 in hex.
    const auto le = [](uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
        return out;
    };
    const std::string data(samples, sample);
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36, plus the samples. 900 samples give 936. At one byte per sample, the
    // byte rate equals the sample rate.
    return "RIFF" + le(uint32_t(36 + data.size()), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
           le(1, 2) + le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2) + "data" +
           le(uint32_t(data.size()), 4) + data;
}

class SessionSound : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // The fake has to be in place before a test opens the frame, and the reset drops what an
        // earlier test played.
        vsound::setBackend(vsound::Backend::Fake);
        vsound::fake::reset();
    }
    void TearDown() override {
        // The session ends first, while the fake is still the backend; only then does the real one
        // come back.
        SessionTest::TearDown();
        vsound::fake::reset();
        vsound::setBackend(vsound::Backend::Alsa);
    }
    // Every byte the fake device was given, in order.
    static std::string playedBytes() {
        // Joined together, the bytes do not depend on how the player split a sound into buffers.
        std::string all;
        for (const vsound::fake::Played& p : vsound::fake::played())
            all.append(p.bytes.begin(), p.bytes.end());
        return all;
    }
    // Runs the frame until the device holds `bytes` bytes.
    bool playedUpTo(size_t bytes) {
        return runUntil(
            [&] {
                // Lets the fake device catch up before its bytes are counted. Surplus bytes end
                // the wait too and then show up in the caller's comparison.
                vsound::fake::settle();
                return playedBytes().size() >= bytes;
            },
            5000);
    }
};

TEST_F(SessionSound, AnnouncedFaxesAndRepliesPlayTheAccountsSounds) {
    // Different letters and lengths tell the two sounds apart in the played bytes.
    world.folder.write("rcv.wav", wav('r', 900));
    world.folder.write("reply.wav", wav('p', 700));
    writeAccountFile(kUser, "RcvFaxNotifyFile=\"" + world.program +
                                "\\rcv.wav\" FaxReplyNotifyFile=\"" + world.program +
                                "\\reply.wav\"");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    // The result is ignored on purpose: this only gives the traffic after the login time to pass
    // before events are pushed.
    runUntil([&] { return sent("queryfaxlist") == 1; }, 1000);

    ASSERT_TRUE(server.pushEvent("event=faxreceived|faxid=s1|faxtype=30|attachfilecount=0|"));
    ASSERT_TRUE(playedUpTo(900));
    EXPECT_EQ(playedBytes(), std::string(900, 'r'));
    // The line before and the line after.
    EXPECT_EQ(logged("rcvfax play.."), 2);
    // The log is searched for part of a line, so the end line also matches the shorter text above:
    // one start and one end make 2 there and 1 here.
    EXPECT_EQ(logged("rcvfax play..end"), 1);

    // The device closes once its last buffer has played.
    ASSERT_TRUE(runUntil(
        [] {
            vsound::fake::settle();
            return vsound::fake::openDevices() == 0;
        },
        5000));
    ASSERT_TRUE(server.pushEvent(
        "event=faxreply-accept|faxid=r7|called=0201111|sendfaxflag=1|createtime=x|"));
    // The fake keeps what it played before, so the target is 900 + 700 bytes.
    ASSERT_TRUE(playedUpTo(1600));
    EXPECT_EQ(playedBytes(), std::string(900, 'r') + std::string(700, 'p'));
    EXPECT_EQ(logged("faxreply play.."), 2);
}

TEST_F(SessionSound, WithoutASoundOrWithABrokenFileNothingPlays) {
    world.folder.write("broken.wav", "RIFF\x10\0\0\0WAVEjunk");
    // Only the reply sound is set, and its file is no playable WAV; the received fax has no sound
    // at all.
    writeAccountFile(kUser, "FaxReplyNotifyFile=\"" + world.program + "\\broken.wav\"");
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000));
    ASSERT_TRUE(server.pushEvent("event=faxreceived|faxid=s2|faxtype=30|attachfilecount=0|"));
    ASSERT_TRUE(server.pushEvent(
        "event=faxreply-accept|faxid=r8|called=0201111|sendfaxflag=1|createtime=y|"));
    // The reply is pushed last and logs its end even when its file cannot be played. Waiting for
    // that line gives the zero counts below a meaning.
    ASSERT_TRUE(runUntil([&] { return logged("faxreply play..end") == 1; }, 5000));
    vsound::fake::settle();
    EXPECT_EQ(logged("rcvfax play.."), 0);
    EXPECT_EQ(vsound::fake::devicesOpened(), 0);
}

}  // namespace
