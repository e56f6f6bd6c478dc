// The client program on a display of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "platform/win32/Gbk.h"
#include "tests/client/velmora/ProgramFolder.h"
#include "tests/client/velmora/XLook.h"
#include "tests/platform/display/XServer.h"

namespace {

using velmoratest::ProgramFolder;

// This test's children may reach a display: its own.
class DisplayClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_x.start());
        if (const char* h = std::getenv("VELMORA_HEADLESS"))
            m_headless = h;
        ::unsetenv("VELMORA_HEADLESS");
        m_folder.writeConfig();
        m_folder.writeAccount();
    }
    void TearDown() override {
        if (!m_headless.empty())
            ::setenv("VELMORA_HEADLESS", m_headless.c_str(), 1);
    }
    pid_t startClient(const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{"DISPLAY=" + m_x.display()};
        all.insert(all.end(), env.begin(), env.end());
        return m_folder.start({}, "client.log", all);
    }
    // Waits until the client's main window is on the display.
    velmoratest::ShownWindow mainWindow(pid_t pid) {
        velmoratest::ShownWindow w;
        for (int i = 0; i < 2000 && w.width < 400; ++i) {
            w = velmoratest::biggestWindowOf(m_x.display(), pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return w;
    }
    displaytest::XServer m_x;
    ProgramFolder m_folder;
    std::string m_headless;
};

TEST_F(DisplayClientTest, MainWindowShowsOnTheDisplayAsItsPicture) {
    const std::string png = m_folder.file("main.png");
    const pid_t pid = startClient({"VELMORA_DEMO_SECONDS=2", "VELMORA_DEMO_PNG=" + png});
    ASSERT_GT(pid, 0);
    const velmoratest::ShownWindow w = mainWindow(pid);
    ASSERT_NE(w.xid, 0u) << m_folder.log("client.log");
    EXPECT_EQ(w.titleUtf8.find(vplat::gbkToUtf8("Velmora测试")) != std::string::npos, true)
        << w.titleUtf8;
    // The looks at the screen until the client ends, each change kept (the
    // last few): its picture was taken of one of them, though the client may
    // paint again before the next look.
    std::deque<displaytest::Screenshot> shots;
    int status = -1;
    for (int i = 0; i < 2000; ++i) {
        displaytest::Screenshot now;
        if (displaytest::screenshot(m_x.display(), w.xid, &now) &&
            (shots.empty() || now.pixels != shots.back().pixels)) {
            shots.push_back(std::move(now));
            if (shots.size() > 40)
                shots.pop_front();
        }
        if (::waitpid(pid, &status, WNOHANG) == pid)
            break;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << m_folder.log("client.log");
    ASSERT_FALSE(shots.empty());
    std::string dump;
    ASSERT_EQ(displaytest::run({"convert", png, "-depth", "8", "rgba:-"}, {}, &dump), 0);
    // The frame may still take its saved placement after it first shows, so
    // only looks of the picture's size count.
    size_t best = 0, pixels = 0;
    for (const displaytest::Screenshot& shot : shots) {
        if (dump.size() != size_t(shot.width) * shot.height * 4)
            continue;
        size_t same = 0;
        for (size_t i = 0; i < shot.pixels.size(); ++i) {
            const uint32_t p = (uint32_t(uint8_t(dump[i * 4])) << 16) |
                               (uint32_t(uint8_t(dump[i * 4 + 1])) << 8) | uint8_t(dump[i * 4 + 2]);
            same += p == shot.pixels[i];
        }
        if (same >= best) {
            best = same;
            pixels = shot.pixels.size();
        }
    }
    ASSERT_GT(pixels, 0u) << "no look at the screen had the picture's size";
    // A pane repainted between two looks (a status text) may differ.
    EXPECT_GE(best, pixels - pixels / 100) << best << " of " << pixels;
}

TEST_F(DisplayClientTest, DisplayKilledUnderTheClientEndsItCleanly) {
    const pid_t pid = startClient();
    ASSERT_GT(pid, 0);
    ASSERT_NE(mainWindow(pid).xid, 0u) << m_folder.log("client.log");
    const std::string before = m_folder.dir().read("account.xml");
    m_x.kill();
    EXPECT_EQ(ProgramFolder::wait(pid), 0) << m_folder.log("client.log");
    const std::string after = m_folder.dir().read("account.xml");
    EXPECT_EQ(after, before);
    EXPECT_NE(after.find("FaxUser=\"demo\""), std::string::npos);
    EXPECT_NE(m_folder.log("client.log").find("display connection is lost"), std::string::npos);
}

}  // namespace
