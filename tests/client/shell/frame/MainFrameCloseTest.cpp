// Closing the main window while its session is online: the logout reaches
// the fax server, the session thread and the window threads end, and no
// window of the frame is left.
#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/link/AgentHelp.h"
#include "tests/client/shell/frame/FrameFixture.h"
#include "tools/faxserver/FaxAccount.h"
#include "tools/faxserver/FaxServer.h"

namespace {

using frametest::Config;
using frametest::FrameFixture;

class CloseWithSessionTest : public FrameFixture {
  protected:
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(server.start(0));
        account = std::make_unique<faxsrv::FaxAccount>(server);
    }
    void TearDown() override {
        FrameFixture::TearDown();
        server.stop();
        account.reset();
    }
    // Moves the clock in small steps, as the session's waits need, until
    // done() holds; false after maxSteps.
    bool runUntil(const std::function<bool()>& done, int maxSteps = 3000) {
        for (int i = 0; i < maxSteps; ++i) {
            if (done())
                return true;
            driver->advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    faxsrv::FaxServer server;
    std::unique_ptr<faxsrv::FaxAccount> account;
};

TEST_F(CloseWithSessionTest, LogoutReachesTheServerAndEveryThreadEnds) {
    Config c;
    c.serverPort = std::to_string(server.port());
    ASSERT_NE(openFrame(c), nullptr);
    ASSERT_TRUE(runUntil([] { return theApp.isOnline() != 0; }));
    frame->SendMessage(WM_COMMAND, ID_COMPOSE_FAX, 0);
    ASSERT_TRUE(driver->pumpUntil([] { return ::FindWindowA(nullptr, "撰写传真") != nullptr; }));
    const HWND main = frame->GetSafeHwnd();
    // The link's and the session's threads wait on the clock while the
    // window thread waits for them: the clock moves on beside the close.
    std::atomic<bool> closed{false};
    std::thread ticker([&] {
        while (!closed) {
            driver->clock().advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    frame->SendMessage(WM_CLOSE, 0, 0);
    closed = true;
    ticker.join();
    frame = nullptr;
    EXPECT_FALSE(::IsWindow(main));
    EXPECT_EQ(::FindWindowA(nullptr, "撰写传真"), nullptr);
    EXPECT_FALSE(AgentHelp::getInstance()->isRunning());
    EXPECT_TRUE(server.waitForCommand("logout", 1, 5000));
}

}  // namespace
