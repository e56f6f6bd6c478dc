// The session's timeline: when it starts, connects, logs in, gives up and
// starts again, read from the log on the manual clock.
#include "tests/client/shell/session/SessionFixture.h"

namespace {

using sessiontest::SessionTest;

// Steps of the clock in these tests; an event is seen at the first step at
// or after its time.
constexpr int64_t kStep = 250;

// Each tick lies within two steps after its expected time: a connect waits
// on the clock too, so its line may come a step late.
void expectTicks(const std::vector<int64_t>& ticks, const std::vector<int64_t>& expected,
                 const char* what) {
    std::string seen;
    for (int64_t t : ticks) seen += " " + std::to_string(t);
    ASSERT_EQ(ticks.size(), expected.size()) << what << ":" << seen;
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(std::string(what) + ":" + seen);
        EXPECT_GE(ticks[i], expected[i]) << what << " #" << i;
        EXPECT_LE(ticks[i], expected[i] + 2 * kStep + 50) << what << " #" << i;
    }
}

// Successive ticks lie period apart, each at most two steps late.
void expectCadence(const std::vector<int64_t>& ticks, size_t count, int64_t period,
                   const char* what) {
    std::string seen;
    for (int64_t t : ticks) seen += " " + std::to_string(t);
    ASSERT_EQ(ticks.size(), count) << what << ":" << seen;
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i] - ticks[i - 1], period) << what << ":" << seen;
        EXPECT_LE(ticks[i] - ticks[i - 1], period + 2 * kStep + 50) << what << ":" << seen;
    }
}

class SessionTimeline : public SessionTest {};

TEST_F(SessionTimeline, WithoutServerRetriesEvery15sGivesUpAt90sAndStartsAgain300sLater) {
    useServer(closedPort());
    openFrame();
    runFor(480000 + 2 * kStep, kStep);
    expectTicks(when("OnTimer 3000..."), {2000, 2000}, "session start");
    // Attempts at 2 s plus the timer's first 50 ms, then every 15 s; none
    // after the 90-s limit until timer 4000 restarts them 300 s later.
    const std::vector<int64_t> attempts = when("openServer Failed");
    ASSERT_EQ(attempts.size(), 12u);
    const std::vector<int64_t> before(attempts.begin(), attempts.begin() + 6);
    const std::vector<int64_t> after(attempts.begin() + 6, attempts.end());
    expectCadence(before, 6, 15000, "attempts");
    // The session thread's first turn also opens the address book's store.
    EXPECT_GE(before[0], 2050);
    EXPECT_LE(before[0], 4050);
    EXPECT_LT(before.back(), 90000);
    // Nothing between the end at 90 s and the restart 300 s later.
    expectTicks({after[0]}, {when("OnTimer 2000...").at(0) + 300000 + 100}, "restart");
    expectCadence(after, 6, 15000, "attempts after the restart");
    expectTicks(when("OnTimer 2000..."), {90000, 480000}, "attempts end");
    EXPECT_EQ(logged("notice <连接传真服务器超时。>"), 2);
    EXPECT_EQ(frame->GetOnlineState(), 0);
}

TEST_F(SessionTimeline, UnansweredLoginClosesAfter15sAndReconnects3sLater) {
    account.setLogin(faxsrv::FaxAccount::Login::Silent);
    openFrame();
    ASSERT_TRUE(
        runUntil([&] { return logged("loginFaxServer Invoke Success!") == 1; }, 10000, kStep));
    ASSERT_TRUE(runUntil([&] { return logged("onDisconnect") == 3; }, 2 * 18000 + 20000, kStep));
    const std::vector<int64_t> logins = when("loginFaxServer Invoke Success!");
    const std::vector<int64_t> closes = when("onDisconnect");
    ASSERT_EQ(logins.size(), 3u);
    ASSERT_EQ(closes.size(), 3u);
    EXPECT_GE(logins[0], 2050);
    for (size_t i = 0; i < 3; ++i) {
        expectTicks({closes[i]}, {logins[i] + 15000}, "closed 15 s after the login");
        if (i + 1 < logins.size())
            expectTicks({logins[i + 1]}, {closes[i] + 3000}, "connected again 3 s later");
    }
    // Every close restarts the 90-s limit: it never ends these attempts.
    EXPECT_EQ(logged("OnTimer 2000..."), 0);
    EXPECT_EQ(server.connectionCount() > 0, true);
}

TEST_F(SessionTimeline, RefusedLoginShowsTheCauseAndIsTriedAgainEvery18s) {
    account.setLogin(faxsrv::FaxAccount::Login::Refuse, "密码错误");
    openFrame();
    ASSERT_TRUE(
        runUntil([&] { return logged("loginFaxServer Invoke Success!") == 1; }, 10000, kStep));
    ASSERT_TRUE(runUntil([&] { return logged("loginFaxServer Invoke Success!") == 3; },
                         2 * 18000 + 5000, kStep));
    const std::vector<int64_t> logins = when("loginFaxServer Invoke Success!");
    expectCadence(logins, 3, 18000, "logins");
    EXPECT_TRUE(
        runUntil([&] { return logged("notice <登入网络传真服务失败：密码错误!>") == 3; }, 2000));
    EXPECT_FALSE(online());
    EXPECT_EQ(theApp.isOnline(), 0);
}

TEST_F(SessionTimeline, LoginStopsTheLimitAndALostLinkIsTakenUpAgain) {
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000, kStep));
    const int64_t loggedIn = elapsed();
    runFor(95000, kStep);
    EXPECT_EQ(logged("OnTimer 2000..."), 0);  // the login killed it
    EXPECT_TRUE(online());

    server.cutConnection();
    ASSERT_TRUE(runUntil([&] { return logged("onDisconnect") == 1; }, 2000, 10));
    const int64_t lost = when("onDisconnect").at(0);
    EXPECT_FALSE(theApp.isOnline());
    // The next turn of the 15-s timer connects and logs in again.
    ASSERT_TRUE(runUntil([&] { return online(); }, 17000, kStep));
    const std::vector<int64_t> logins = when("loginFaxServer Invoke Success!");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_LE(logins[1] - lost, 15000 + 3 * kStep);
    EXPECT_GT(loggedIn, 0);
    EXPECT_EQ(server.connectionCount() >= 2, true);
}

TEST_F(SessionTimeline, ALinkTheServerEndedWithoutAWordIsTakenUpAgain) {
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000, kStep));
    // A session close request: the link closes and tells no listener.
    ASSERT_TRUE(server.requestClose());
    ASSERT_TRUE(runUntil([&] { return !online(); }, 2000, 10));
    EXPECT_FALSE(theApp.isOnline());
    ASSERT_TRUE(runUntil([&] { return online(); }, 17000, kStep));
    EXPECT_EQ(sent("login"), 2);
}

TEST_F(SessionTimeline, AfterShutdownOnlyTheReconnectCommandStartsAgain) {
    openFrame();
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000, kStep));
    ASSERT_TRUE(account.pushShutdown());
    ASSERT_TRUE(runUntil([&] { return frame->IsTakenOver() != 0; }, 2000, 10));
    EXPECT_EQ(frame->GetOnlineState(), 2);
    EXPECT_EQ(logged("notice <您的帐号已经在另一台机器登入！>"), 1);
    // A loss now is not taken up.
    server.cutConnection();
    runFor(60000, kStep);
    EXPECT_EQ(sent("login"), 1);
    EXPECT_FALSE(online());

    frame->SendMessage(WM_COMMAND, ID_ONLINE, 0);
    ASSERT_TRUE(runUntil([&] { return online(); }, 3000, 10));
    EXPECT_EQ(sent("login"), 2);
    // Losses count again after the user's reconnect.
    server.cutConnection();
    ASSERT_TRUE(runUntil([&] { return !online(); }, 2000, 10));
    ASSERT_TRUE(runUntil([&] { return online(); }, 17000, kStep));
    EXPECT_EQ(sent("login"), 3);
}

TEST_F(SessionTimeline, WebModeStartsOneSecondAfterTheSuccessPage) {
    writeConfig(
        std::string(kSoapConfig).replace(std::string(kSoapConfig).find("soap</"), 4, "web"));
    openFrame();
    runFor(5000, kStep);
    EXPECT_EQ(logged("OnTimer 3000..."), 0);  // no timer at creation in this mode
    const int64_t page = elapsed();
    ::SendMessage(
        frame->GetSafeHwnd(),
        theApp.getRegisteredMessage() ? theApp.getRegisteredMessage() : frame->m_hBroadCastHandle,
        3, 0);
    ASSERT_TRUE(runUntil([&] { return online(); }, 5000, kStep));
    expectTicks({when("OnTimer 3000...").at(0)}, {page + 1000}, "web start");
    // The success page again while online changes nothing.
    ::SendMessage(frame->GetSafeHwnd(), frame->m_hBroadCastHandle, 3, 0);
    runFor(3000, kStep);
    EXPECT_EQ(logged("OnTimer 3000..."), 2);
    EXPECT_EQ(sent("login"), 1);
    EXPECT_TRUE(online());
}

}  // namespace
