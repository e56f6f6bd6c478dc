// A fake sound device on a manual clock and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound/FakeSound.h"
#include "platform/sound/SoundBackend.h"
#include "platform/win32/Clock.h"

// Gives each test a freshly reset fake device and a folder of its own, and fails the test at the
// end if a device is still open. A class that overrides SetUp must call this one first.
class VoiceFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        vsound::setBackend(vsound::Backend::Fake);
        vsound::fake::reset();
        // mkdtemp writes the real name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/voice-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        // The fake settles first, so that a close still under way is not counted as an open
        // device.
        EXPECT_TRUE(vsound::fake::settle());
        EXPECT_EQ(vsound::fake::openDevices(), 0);
        vsound::fake::reset();
        std::filesystem::remove_all(m_dir);
    }

    std::string path(const std::string& name) const { return m_dir + "/" + name; }
    static std::string data(const std::string& name) {
        return std::string(VOICE_TEST_DATA) + "/" + name;
    }

    // A file that cannot be opened gives an empty vector, not an error.
    static std::vector<uint8_t> readAll(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeAll(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The data chunk's bytes, found by walking the chunks.
    static std::vector<uint8_t> dataBytes(const std::vector<uint8_t>& wav) {
        size_t at = 12;
        while (at + 8 <= wav.size()) {
            uint32_t size = wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16) |
                            (uint32_t(wav[at + 7]) << 24);
            if (std::string(wav.begin() + long(at), wav.begin() + long(at) + 4) == "data")
                return {wav.begin() + long(at) + 8, wav.begin() + long(at) + 8 + size};
            // Chunks start at even offsets: one of 3 bytes takes 8 + 3 + 1 = 12.
            at += 8 + size + (size & 1);
        }
        return {};
    }
    // Moves the clock in steps of a buffer's time, letting the devices catch up.
    void play(vplat::ManualClock& clock, int64_t ms) {
        // 20 ms is less than the 45 ms of a 2000-byte buffer, so no step jumps over a whole one.
        // The last step is cut to fit: 50 ms goes as 20, 20 and 10.
        for (int64_t done = 0; done < ms; done += 20) {
            ASSERT_TRUE(vsound::fake::settle());
            clock.advance(std::min<int64_t>(20, ms - done));
        }
        // Finishes the work set off by the last step before the caller looks at results.
        ASSERT_TRUE(vsound::fake::settle());
    }
    // Returns what the command prints to standard output, or an empty string if it cannot be
    // started.
    static std::string run(const std::string& command) {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        char buf[256];
        while (p != nullptr && fgets(buf, sizeof buf, p) != nullptr) out += buf;
        if (p != nullptr)
            pclose(p);
        return out;
    }

    vplat::ScopedManualClock m_clock;
    std::string m_dir;
};
