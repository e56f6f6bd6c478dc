// The client program on a display of the test's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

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
        // A client the test left stopped or running does not outlive it.
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_headless.empty())
            ::setenv("VELMORA_HEADLESS", m_headless.c_str(), 1);
    }
    pid_t startClient(const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{"DISPLAY=" + m_x.display()};
        all.insert(all.end(), env.begin(), env.end());
        return m_pid = m_folder.start({}, "client.log", all);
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
    // Waits (long, for a loaded machine) until the client stops itself;
    // false when it ends or does not stop.
    static bool awaitStop(pid_t pid) {
        for (int i = 0; i < 12000; ++i) {
            int status = 0;
            const pid_t got = ::waitpid(pid, &status, WNOHANG | WUNTRACED);
            if (got == pid)
                return WIFSTOPPED(status);
            if (got < 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    displaytest::XServer m_x;
    ProgramFolder m_folder;
    std::string m_headless;
    pid_t m_pid = -1;
};

TEST_F(DisplayClientTest, MainWindowShowsOnTheDisplayAsItsPicture) {
    const std::string png = m_folder.file("main.png");
    // The client stops itself once its picture is written and the screen
    // shows what it composed: the look at the screen then sees that moment,
    // however late it comes on a loaded machine.
    const pid_t pid =
        startClient({"VELMORA_DEMO_SECONDS=2", "VELMORA_DEMO_PNG=" + png, "VELMORA_DEMO_STOP=1"});
    ASSERT_GT(pid, 0);
    const velmoratest::ShownWindow w = mainWindow(pid);
    ASSERT_NE(w.xid, 0u) << m_folder.log("client.log");
    EXPECT_NE(w.titleUtf8.find(vplat::gbkToUtf8("Velmora测试")), std::string::npos) << w.titleUtf8;
    ASSERT_TRUE(awaitStop(pid)) << m_folder.log("client.log");
    displaytest::Screenshot shot;
    const bool looked = displaytest::screenshot(m_x.display(), w.xid, &shot);
    ::kill(pid, SIGCONT);
    EXPECT_EQ(ProgramFolder::wait(pid), 0) << m_folder.log("client.log");
    ASSERT_TRUE(looked);
    std::string dump;
    ASSERT_EQ(displaytest::run({"convert", png, "-depth", "8", "rgba:-"}, {}, &dump), 0);
    ASSERT_EQ(dump.size(), size_t(shot.width) * shot.height * 4);
    size_t same = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        const uint32_t p = (uint32_t(uint8_t(dump[i * 4])) << 16) |
                           (uint32_t(uint8_t(dump[i * 4 + 1])) << 8) | uint8_t(dump[i * 4 + 2]);
        same += p == shot.pixels[i];
    }
    EXPECT_EQ(same, shot.pixels.size());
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
