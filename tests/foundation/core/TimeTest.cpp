/*
 * Checks a millisecond timer and local-time snapshots against a clock that the tests move by hand,
 * so limits are tried to the exact millisecond without sleeping. Every test sets up its manual
 * clock before it starts a timer or takes a time, because both read the clock at that moment. The
 * test then moves the clock and looks at the result.
 */
#include <gtest/gtest.h>

#include "foundation/core/LocalTime.h"
#include "foundation/core/Timer.h"
#include "platform/win32/Clock.h"

namespace {

TEST(TimerTest, NeverStartedOrResetIsNeverExpired) {
    vplat::ScopedManualClock clock;
    Timer t;
    EXPECT_FALSE(t.isExpired());
    clock->advance(100000);
    EXPECT_FALSE(t.isExpired());
    EXPECT_EQ(t.start(10), 1);
    clock->advance(10);
    EXPECT_TRUE(t.isExpired());
    EXPECT_EQ(t.reset(), 1);
    EXPECT_FALSE(t.isExpired());
}

TEST(TimerTest, ExpiresWhenTheTimeOutHasPassed) {
    vplat::ScopedManualClock clock;
    Timer zero;
    zero.start(0);
    EXPECT_TRUE(zero.isExpired());

    Timer t;
    t.start(15000);
    clock->advance(14999);
    EXPECT_FALSE(t.isExpired());
    clock->advance(1);
    EXPECT_TRUE(t.isExpired());
    t.start(50);  // a restart counts from now
    EXPECT_FALSE(t.isExpired());
    clock->advance(50);
    EXPECT_TRUE(t.isExpired());
}

TEST(TimerTest, ElapsedTimeWrapsIn32Bits) {
    // 100 ms before the 32-bit millisecond count wraps.
    const int64_t beforeWrap = (int64_t{0x190} << 32) - 100;
    // Cut to 32 bits, the clock starts at 4294967196; 499 ms later it reads 399, and the unsigned
    // difference is still 499.
    vplat::ScopedManualClock clock(beforeWrap);
    Timer t;
    t.start(500);
    clock->advance(499);
    EXPECT_FALSE(t.isExpired());
    clock->advance(1);
    EXPECT_TRUE(t.isExpired());
    // A whole turn of the 32-bit count looks like no time at all.
    t.start(500);
    clock->advance(int64_t{1} << 32);
    EXPECT_FALSE(t.isExpired());
}

TEST(TimerTest, ClockSetBackwardsCountsAsElapsed) {
    vplat::ScopedManualClock clock;
    Timer t;
    t.start(500);
    // A step back of 499 ms counts as 499 ms gone by, so one more millisecond reaches the time-out
    // of 500.
    clock->setWallMs(clock->wallMs() - 499);
    EXPECT_FALSE(t.isExpired());
    clock->setWallMs(clock->wallMs() - 1);
    EXPECT_TRUE(t.isExpired());
}

TEST(LocalTimeTest, SnapshotFieldsAndText) {
    vplat::ScopedManualClock clock;
    clock->setLocalOffsetMinutes(480);
    clock->setLocal(2024, 2, 3, 9, 5, 7, 321);
    gtTime g;  // the snapshot is taken here
    clock->advance(3600000);
    EXPECT_STREQ(g.toString(), "2024-02-03 09:05:07");
    EXPECT_EQ(g.getMillisecond(), 321);
    g.now();
    EXPECT_STREQ(g.toString(), "2024-02-03 10:05:07");

    CUTime c;
    c.now();
    EXPECT_EQ(c.getYear(), 2024);
    EXPECT_EQ(c.getMonth(), 2);
    EXPECT_EQ(c.getDay(), 3);
    EXPECT_EQ(c.getHour(), 10);
    EXPECT_EQ(c.getMinute(), 5);
    EXPECT_EQ(c.getSecond(), 7);
}

TEST(LocalTimeTest, SecondsAreUtcAndReadNow) {
    // One millisecond short of the next full second: seconds are cut, not rounded, and the offset
    // of 480 minutes does not enter.
    vplat::ScopedManualClock clock(1706951107999);
    clock->setLocalOffsetMinutes(480);
    gtTime g;
    EXPECT_EQ(g.seconds(), 1706951107);
    clock->advance(1);
    EXPECT_EQ(gtTime::seconds(), 1706951108);
}

}  // namespace
