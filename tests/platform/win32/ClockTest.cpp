/*
 * Checks the conversion between Unix milliseconds and calendar fields, and the clocks behind the
 * system's time calls. With a ScopedManualClock in scope, GetLocalTime, GetTickCount and Sleep
 * follow the time the test sets, so a sleep of 90 s ends in a few real milliseconds. The system
 * clock is tested against its own tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/win32/Clock.h"

namespace {

TEST(ClockTest, CivilConversionRoundTrips) {
    struct Case {
        int64_t ms;
        int y, mo, d, h, mi, s, dow;
    };
    // The last case needs rounding down: -1000 ms is one second before 1970, so it falls on the
    // previous day, a Wednesday (3).
    const Case cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4},
        {1706951107000, 2024, 2, 3, 9, 5, 7, 6},
        {951782400000, 2000, 2, 29, 0, 0, 0, 2},
        {-1000, 1969, 12, 31, 23, 59, 59, 3},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st = vplat::systemTimeFromUnixMs(c.ms);
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
        EXPECT_EQ(st.wMinute, c.mi);
        EXPECT_EQ(st.wSecond, c.s);
        EXPECT_EQ(st.wDayOfWeek, c.dow) << c.ms;
        EXPECT_EQ(vplat::unixMsFromSystemTime(st), c.ms);
    }
}

TEST(ClockTest, ManualClockDrivesTickLocalTimeAndSleep) {
    vplat::ScopedManualClock clock;
    clock->setLocal(2024, 2, 3, 9, 5, 7, 250);
    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMilliseconds, 250);

    const DWORD before = GetTickCount();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        Sleep(90000);
        woke = true;
    });
    // The sleeper must be waiting before time moves; if it began after the advance, its end would
    // lie later and join would hang.
    ASSERT_TRUE(clock->awaitWaiters(1));
    clock->advance(89999);
    // Real time, so that a thread woken one millisecond early could set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(woke);
    clock->advance(1);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(GetTickCount() - before, 90000u);
}

TEST(ClockTest, SystemSleepLastsUntilItsTickIsReached) {
    vplat::SystemClock clock;
    for (const int64_t ms : {int64_t{-5}, int64_t{0}, int64_t{1}, int64_t{3}}) {
        const int64_t before = clock.tickMs();
        clock.sleepMs(ms);
        EXPECT_GE(clock.tickMs(), before + std::max<int64_t>(ms, 0)) << ms;
    }
}

TEST(ClockTest, SettingWallBackwardsLeavesTickAlone) {
    vplat::ScopedManualClock clock;
    clock->advance(500);
    const int64_t tick = clock->tickMs();
    clock->setWallMs(clock->wallMs() - 3600000);
    EXPECT_EQ(clock->tickMs(), tick);
}

}  // namespace
